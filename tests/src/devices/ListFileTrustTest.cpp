// SPDX-License-Identifier: GPL-3.0-or-later
// The list file code trusts only the user and the superuser: a link another user planted is not
// followed, a folder others can change and a file of another user are not written into, and the
// files the save makes (temporary files, copies beside the list) are made at names no one could
// take ahead, so links planted at the names a save once used, before or during the save, lead
// nowhere. In each case the user's other files keep their bytes and nothing is made outside the
// list's folder. The other users are ids no account has, unique to the test process; giving files
// to them takes the superuser, so without it the tests say so and are skipped.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ListFiles.h"
#include "TemporaryFolder.h"
#include "devices/ListFileLocation.h"
#include "platform/FileCalls.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const Entries kOld = {"Office| 00:1a:2b:3c:4d:5e"};
const Entries kNew = {"Lamp| 00:11:22:33:44:55", "Printer| 00:00:5e:00:53:01"};
const std::string kAliases = "alias ls='ls --color'\n";

// Another user: an id no account has, unique to this test process.
uid_t Stranger() {
    return static_cast<uid_t>(300000 + ::getpid() % 100000);
}

#define NEEDS_ROOT()                                                              \
    if (::geteuid() != 0) {                                                       \
        GTEST_SKIP() << "only the superuser can make files of another user here"; \
    }

void GiveAway(const fs::path& path) {
    ASSERT_EQ(::lchown(path.c_str(), Stranger(), Stranger()), 0) << path;
}

// A program folder's bin/ and, beside it, the user's home with its own files.
struct Setting {
    TemporaryFolder root;
    fs::path bin = root / "bin";
    fs::path home = root / "home";
    fs::path list = bin / "devlist";
    Setting() {
        fs::create_directory(bin);
        fs::create_directory(home);
        WriteBytes(home / "notes.txt", "my notes\n");
    }
};

ListFileWriteResult SaveRuns(const fs::path& path, const Entries& entries) {
    const std::string bytes = BytesOf(entries);
    return WriteListFile(
        path, entries.size(),
        [&](std::size_t first, std::size_t& count) -> std::string_view {
            count = entries.size() - first;
            return bytes;
        },
        platform::DefaultFileCalls());
}

}  // namespace

struct RefusalCase {
    const char* label;
    std::function<void(Setting&)> plant;
    const char* told;  // what the reason says
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.label; }
};

class Refused : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refused, NothingIsWrittenAndTheReasonIsTold) {
    NEEDS_ROOT();
    const RefusalCase& c = GetParam();
    Setting s;
    c.plant(s);
    const std::set<std::string> binBefore = NamesIn(s.bin);

    const ListFileWriteResult result = Save(s.list, kNew, platform::DefaultFileCalls());

    EXPECT_EQ(result.failedStep, ListFileSaveStep::Refused);
    EXPECT_NE(result.reason.english().find(c.told), std::string::npos) << result.reason.english();
    EXPECT_EQ(NamesIn(s.bin), binBefore);
    EXPECT_EQ(NamesIn(s.home), std::set<std::string>({"notes.txt"}));
    EXPECT_EQ(ReadBytes(s.home / "notes.txt"), "my notes\n");
    // Nor would the check alone let it through.
    EXPECT_EQ(CheckListFileReplaceable(s.list, platform::DefaultFileCalls()).failedStep,
              ListFileSaveStep::Refused);
}

INSTANTIATE_TEST_SUITE_P(
    ForeignFiles, Refused,
    testing::Values(RefusalCase{"LinkToAFileNotThereYet",
                                [](Setting& s) {
                                    fs::create_symlink(s.home / ".bash_aliases", s.list);
                                    GiveAway(s.list);
                                },
                                "the link belongs to another user"},
                    RefusalCase{"LinkToTheUsersFile",
                                [](Setting& s) {
                                    fs::create_symlink(s.home / "notes.txt", s.list);
                                    GiveAway(s.list);
                                },
                                "the link belongs to another user"},
                    RefusalCase{"SecondLinkOfAnotherUser",
                                [](Setting& s) {
                                    fs::create_symlink("devlist.link", s.list);
                                    fs::create_symlink(s.home / "notes.txt",
                                                       s.bin / "devlist.link");
                                    GiveAway(s.bin / "devlist.link");
                                },
                                "devlist.link: the link belongs to another user"},
                    RefusalCase{
                        "UsersOwnLinkLeadingNowhere",
                        [](Setting& s) { fs::create_symlink(s.home / ".bash_aliases", s.list); },
                        "the link leads to no file"},
                    RefusalCase{"FileOfAnotherUser",
                                [](Setting& s) {
                                    WriteBytes(s.list, BytesOf(kOld));
                                    GiveAway(s.list);
                                },
                                "the file belongs to another user"},
                    RefusalCase{"FolderOfAnotherGroup",
                                [](Setting& s) {
                                    WriteBytes(s.list, BytesOf(kOld));
                                    ASSERT_EQ(::chown(s.bin.c_str(), 0, Stranger()), 0);
                                    ASSERT_EQ(::chmod(s.bin.c_str(), 0775), 0);
                                },
                                "other users can change files in that folder"},
                    RefusalCase{"FolderAllCanWrite",
                                [](Setting& s) { ASSERT_EQ(::chmod(s.bin.c_str(), 0777), 0); },
                                "other users can change files in that folder"},
                    RefusalCase{"FolderOfAnotherUser", [](Setting& s) { GiveAway(s.bin); },
                                "the folder belongs to another user"}),
    [](const auto& info) { return std::string(info.param.label); });

// A shared folder with the sticky bit keeps others from renaming or removing what is not theirs:
// the user's own list there is saved, and the other user's files there stay as they are.
TEST(StickySharedFolder, TheUsersOwnListIsSaved) {
    NEEDS_ROOT();
    Setting s;
    ASSERT_EQ(::chmod(s.bin.c_str(), 01777), 0);
    WriteBytes(s.list, BytesOf(kOld));
    WriteBytes(s.bin / "theirs", "their file\n");
    GiveAway(s.bin / "theirs");
    ASSERT_TRUE(Save(s.list, kNew, platform::DefaultFileCalls()).ok());
    EXPECT_EQ(ReadBytes(s.list), BytesOf(kNew));
    EXPECT_EQ(ReadBytes(s.bin / "theirs"), "their file\n");
}

// Another user plants links at every name a save used to make, and keeps doing so while the
// saves run, in a shared folder with the sticky bit: each points at the user's notes. Every save
// and every copy beside the list goes through, and the notes keep their bytes.
TEST(PlantedLinks, BeforeAndDuringTheSavesLeadNowhere) {
    NEEDS_ROOT();
    Setting s;
    ASSERT_EQ(::chmod(s.bin.c_str(), 01777), 0);
    WriteBytes(s.list, BytesOf(kOld));
    const pid_t victim = ::getpid();

    // The names a save made before: ".devlist.<pid>.tmp", and beside copies named by the
    // second, with "-2" to "-100" after them.
    const auto plantAll = [&] {
        std::vector<std::string> names = {".devlist." + std::to_string(victim) + ".tmp"};
        const std::time_t now = std::time(nullptr);
        for (std::time_t t = now - 1; t <= now + 2; ++t) {
            std::tm local{};
            ::localtime_r(&t, &local);
            char when[32];
            std::strftime(when, sizeof when, "%Y-%m-%dT%H-%M-%S", &local);
            for (const char* what : {"this-run", "replaced", "unreadable"}) {
                const std::string stem = std::string("devlist.") + what + "." + when;
                names.push_back(stem);
                for (int n = 2; n <= 100; n += 7) {
                    names.push_back(stem + "-" + std::to_string(n));
                }
            }
        }
        for (const std::string& name : names) {
            ::symlink((s.home / "notes.txt").c_str(), (s.bin / name).c_str());
        }
    };
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t planter = ::fork();
    ASSERT_GE(planter, 0);
    if (planter == 0) {
        if (::setresgid(Stranger(), Stranger(), Stranger()) != 0 ||
            ::setresuid(Stranger(), Stranger(), Stranger()) != 0) {
            ::_exit(3);
        }
        plantAll();
        (void)::write(ready[1], "r", 1);
        for (;;) {  // until killed: again and again, as the saves run
            plantAll();
        }
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(Save(s.list, kNew, platform::DefaultFileCalls()).ok());
        fs::path kept;
        ASSERT_EQ(KeepListFileAs(s.list, "replaced", platform::DefaultFileCalls(), kept), 0);
        EXPECT_FALSE(fs::is_symlink(kept));
        const ListFileWriteResult beside = SaveRuns(s.list, kNew);
        ASSERT_TRUE(beside.ok()) << beside.reason.english();
        const ListFileWriteResult copy = WriteListFileBeside(
            s.list, "this-run", kNew.size(),
            [&](std::size_t, std::size_t& count) -> std::string_view {
                static const std::string bytes = BytesOf(kNew);
                count = kNew.size();
                return bytes;
            },
            platform::DefaultFileCalls());
        ASSERT_TRUE(copy.ok()) << copy.reason.english();
        EXPECT_EQ(copy.file.parent_path(), s.bin);
        EXPECT_FALSE(fs::is_symlink(copy.file));
        EXPECT_EQ(ReadBytes(copy.file), BytesOf(kNew));
        EXPECT_EQ(StatOf(copy.file).st_mode & 07777, 0600u);
        EXPECT_EQ(StatOf(copy.file).st_uid, ::geteuid());
    }
    ::kill(planter, SIGKILL);
    int status = 0;
    ::waitpid(planter, &status, 0);
    EXPECT_EQ(ReadBytes(s.list), BytesOf(kNew));
    EXPECT_EQ(ReadBytes(s.home / "notes.txt"), "my notes\n");
    EXPECT_EQ(NamesIn(s.home), std::set<std::string>({"notes.txt"}));
}

// A file another user made at the old, guessable temporary name does not stop the save, and
// stays theirs.
TEST(PlantedTemporary, DoesNotStopTheSave) {
    NEEDS_ROOT();
    Setting s;
    ASSERT_EQ(::chmod(s.bin.c_str(), 01777), 0);
    WriteBytes(s.list, BytesOf(kOld));
    const fs::path planted = s.bin / (".devlist." + std::to_string(::getpid()) + ".tmp");
    WriteBytes(planted, "theirs\n");
    GiveAway(planted);
    ASSERT_TRUE(Save(s.list, kNew, platform::DefaultFileCalls()).ok());
    EXPECT_EQ(ReadBytes(s.list), BytesOf(kNew));
    EXPECT_EQ(ReadBytes(planted), "theirs\n");
}

// The folder of the user's own list in the data folder is used only when it is the user's
// alone: read, nothing is taken from it, and the reason says why.
TEST(UserListFolder, OfAnotherUserOrSharedIsRefused) {
    NEEDS_ROOT();
    struct Case {
        const char* label;
        bool stranger;
        mode_t mode;
        const char* told;  // empty: used
    };
    const Case cases[] = {
        {"the user's, made by the program", false, 0700, ""},
        {"another user's", true, 0777, "the folder belongs to another user"},
        {"another user's, private", true, 0700, "the folder belongs to another user"},
        {"the user's, others can write", false, 0777, "other users can change files"},
        {"the user's, sticky", false, 01777, "other users can change files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TemporaryFolder data;
        ASSERT_EQ(::chmod(data.path().c_str(), 01777), 0);  // a shared parent, as /tmp
        const fs::path folder = data / "dorvale";
        fs::create_directory(folder);
        WriteBytes(folder / "devlist", "Planted| 00:00:5e:00:53:66\n");
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.stranger) {
            GiveAway(folder);
        }
        const ListFileLocation location{
            .file = folder / "devlist", .startingList = {}, .userFolder = true};
        const ListFileReason refusal =
            UserListFolderRefusal(location, platform::DefaultFileCalls());
        if (*c.told == '\0') {
            EXPECT_TRUE(refusal.empty()) << refusal.english();
            continue;
        }
        EXPECT_NE(refusal.english().find(folder.string() + ": " + c.told), std::string::npos)
            << refusal.english();
    }
}

// A list larger than the memory the program may take fails as one that cannot be read, with a
// reason, at once; it does not end the program. The limit is the process's address space, set
// in a child of the test.
TEST(HugeList, UnderAMemoryLimitFailsAsUnreadable) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    WriteBytes(list, "");
    ASSERT_EQ(::truncate(list.c_str(), off_t{16} << 30), 0);  // 16 GiB, sparse
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{rlim_t{1} << 31, rlim_t{1} << 31};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(3);
        }
        EntryLines lines;
        const ListFileReadResult result = ReadListFile(list, lines, platform::DefaultFileCalls());
        const bool told =
            result.reason.english().find("larger than the memory") != std::string::npos &&
            result.reason.english().find(list.string()) != std::string::npos;
        ::_exit(result.status == ListFileReadStatus::Unreadable && result.error == ENOMEM &&
                        result.entries == 0 && lines.size() == 0 && told
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the read ended the process: signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// The same rules for a user who is not the superuser: the user's own links and root's are
// followed, another user's is not; the user's own folder is used.
TEST(OrdinaryUser, FollowsOnlyItsOwnAndRootsLinks) {
    NEEDS_ROOT();
    const uid_t user = Stranger() + 1;
    Setting s;
    WriteBytes(s.home / "list", BytesOf(kOld));
    fs::create_symlink(s.home / "list", s.bin / "mine");
    fs::create_symlink(s.home / "list", s.bin / "roots");
    fs::create_symlink(s.home / "list", s.bin / "theirs");
    for (const fs::path& path : {s.root.path(), s.bin, s.home, s.home / "list", s.bin / "mine"}) {
        ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
    }
    GiveAway(s.bin / "theirs");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0) {
            ::_exit(10);
        }
        const auto step = [](const fs::path& path) {
            return Save(path, kNew, platform::DefaultFileCalls()).failedStep;
        };
        int failures = 0;
        failures |= step(s.bin / "mine") == ListFileSaveStep::None ? 0 : 1;
        failures |= step(s.bin / "roots") == ListFileSaveStep::None ? 0 : 2;
        failures |= step(s.bin / "theirs") == ListFileSaveStep::Refused ? 0 : 4;
        failures |= step(s.bin / "devlist") == ListFileSaveStep::None ? 0 : 8;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: own link, 2: root's link, 4: another's link, "
                                         "8: own folder, 10: could not become the user";
    EXPECT_EQ(ReadBytes(s.home / "list"), BytesOf(kNew));
    EXPECT_EQ(StatOf(s.bin / "devlist").st_uid, user);
}

namespace {

// Runs a system command by its argument vector; true when it ended with status 0.
bool Run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two real accounts made for the test, each with a group of its own, both in a third group,
// named with the test's process id and removed again at the end.
class TwoUsers {
  public:
    TwoUsers()
        : suffix_(std::to_string(::getpid())),
          user_("dvu" + suffix_),
          other_("dvo" + suffix_),
          shared_("dvs" + suffix_) {
        made_ = Run({"groupadd", shared_}) &&
                Run({"useradd", "-M", "-U", "-s", "/usr/sbin/nologin", "-G", shared_, user_}) &&
                Run({"useradd", "-M", "-U", "-s", "/usr/sbin/nologin", "-G", shared_, other_});
    }
    TwoUsers(const TwoUsers&) = delete;
    TwoUsers& operator=(const TwoUsers&) = delete;
    ~TwoUsers() {
        Run({"userdel", user_});
        Run({"userdel", other_});
        Run({"groupdel", user_});  // where useradd's own group outlives its user
        Run({"groupdel", other_});
        Run({"groupdel", shared_});
    }
    bool made() const { return made_; }
    const std::string& user() const { return user_; }
    uid_t uid(const std::string& name) const { return ::getpwnam(name.c_str())->pw_uid; }
    gid_t ownGroup(const std::string& name) const { return ::getpwnam(name.c_str())->pw_gid; }
    gid_t sharedGroup() const { return ::getgrnam(shared_.c_str())->gr_gid; }
    const std::string& other() const { return other_; }

  private:
    std::string suffix_;
    std::string user_;
    std::string other_;
    std::string shared_;
    bool made_ = false;
};

}  // namespace

// With real accounts: a folder writable by the user's own group is the user's; one writable by
// a group the other user is in is not, and neither is a link the other user made in it.
TEST(RealUsers, AGroupTheOtherUserIsInCanChangeTheFolder) {
    NEEDS_ROOT();
    const TwoUsers users;
    if (!users.made()) {
        GTEST_SKIP() << "useradd and groupadd could not make the test's accounts here";
    }
    const uid_t user = users.uid(users.user());
    const gid_t own = users.ownGroup(users.user());
    struct Case {
        const char* label;
        gid_t folderGroup;
        bool otherUsersLink;
        ListFileSaveStep step;
        const char* told;
    };
    const Case cases[] = {
        {"the user's own group", own, false, ListFileSaveStep::None, ""},
        {"a group with the other user", users.sharedGroup(), false, ListFileSaveStep::Refused,
         "other users can change files in that folder"},
        {"the other user's link", own, true, ListFileSaveStep::Refused,
         "the link belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Setting s;
        WriteBytes(s.list, BytesOf(kOld));
        if (c.otherUsersLink) {
            fs::remove(s.list);
            fs::create_symlink(s.home / "notes.txt", s.list);
            ASSERT_EQ(::lchown(s.list.c_str(), users.uid(users.other()), 0), 0);
        } else {
            ASSERT_EQ(::chown(s.list.c_str(), user, own), 0);
        }
        ASSERT_EQ(::chown(s.root.path().c_str(), user, own), 0);
        ASSERT_EQ(::chown(s.home.c_str(), user, own), 0);
        ASSERT_EQ(::chown((s.home / "notes.txt").c_str(), user, own), 0);
        ASSERT_EQ(::chown(s.bin.c_str(), user, c.folderGroup), 0);
        ASSERT_EQ(::chmod(s.bin.c_str(), 0775), 0);
        int answer[2];
        ASSERT_EQ(::pipe(answer), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::initgroups(users.user().c_str(), own) != 0 || ::setresgid(own, own, own) != 0 ||
                ::setresuid(user, user, user) != 0) {
                ::_exit(10);
            }
            const ListFileWriteResult result = Save(s.list, kNew, platform::DefaultFileCalls());
            const std::string said =
                std::to_string(static_cast<int>(result.failedStep)) + " " + result.reason.english();
            (void)::write(answer[1], said.data(), said.size());
            ::_exit(0);
        }
        ::close(answer[1]);
        std::string said;
        char buffer[512];
        for (ssize_t got; (got = ::read(answer[0], buffer, sizeof buffer)) > 0;) {
            said.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(answer[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "could not become the user";
        EXPECT_TRUE(said.starts_with(std::to_string(static_cast<int>(c.step)) + " ")) << said;
        EXPECT_NE(said.find(c.told), std::string::npos) << said;
        EXPECT_EQ(ReadBytes(s.home / "notes.txt"), "my notes\n");
        if (c.step == ListFileSaveStep::None) {
            EXPECT_EQ(ReadBytes(s.list), BytesOf(kNew));
        }
    }
}
