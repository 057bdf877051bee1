// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the list file. A save that fails at any point leaves the old list file whole, byte for
// byte, and says what failed; one that gets past the rename leaves the new one whole. Nothing
// else is ever on disk. Links, permissions and the owner stay; leftovers of ended saves go.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "FaultyFileCalls.h"
#include "ListFiles.h"
#include "TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

const Entries kOld = {"Office| 00:1a:2b:3c:4d:5e", "Lamp| 00:11:22:33:44:55", "Caf\xc3\xa9|"};
const Entries kNew = {"Lamp| 00:11:22:33:44:55", "Printer| 00:00:5e:00:53:01"};

// An id no process has: that of a child that has ended and been waited for.
pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

struct WriteFault {
    const char* label;
    int error;  // 0: the write returns 0, which the save takes for a full disk
    int reported;
    friend void PrintTo(const WriteFault& fault, std::ostream* out) { *out << fault.label; }
};

class WriteFailsAtEveryByte : public testing::TestWithParam<WriteFault> {};

TEST_P(WriteFailsAtEveryByte, OldFileStaysWholeAndTheResultSaysSo) {
    const WriteFault& fault = GetParam();
    const std::string newBytes = BytesOf(kNew);
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    FaultyFileCalls files;
    for (std::size_t cut = 0; cut < newBytes.size(); ++cut) {
        SCOPED_TRACE("writes stop after " + std::to_string(cut) + " bytes");
        WriteBytes(list, BytesOf(kOld));
        files.failWritesAfter(cut, fault.error);

        const ListFileWriteResult result = Save(list, kNew, files);

        EXPECT_EQ(result.failedStep, ListFileSaveStep::Write);
        EXPECT_EQ(result.error, fault.reported);
        EXPECT_NE(result.reason.english().find(list.string()), std::string::npos)
            << result.reason.english();
        EXPECT_NE(result.reason.english().find(std::strerror(fault.reported)), std::string::npos);
        EXPECT_EQ(ReadBytes(list), BytesOf(kOld));
        EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"devlist"});
    }
    // With room for every byte, the same save goes through.
    files.failWritesAfter(newBytes.size(), fault.error);
    EXPECT_TRUE(Save(list, kNew, files).ok());
    EXPECT_EQ(ReadBytes(list), newBytes);
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFailsAtEveryByte,
                         testing::Values(WriteFault{"DiskFull", ENOSPC, ENOSPC},
                                         WriteFault{"IoError", EIO, EIO},
                                         WriteFault{"QuotaExceeded", EDQUOT, EDQUOT},
                                         WriteFault{"NoProgress", 0, ENOSPC}),
                         [](const auto& info) { return std::string(info.param.label); });

// An entry longer than the save's write buffer goes out in a write of its own: the cuts around
// the buffer's size.
TEST(WriteFails, AroundAnEntryLongerThanTheWriteBuffer) {
    constexpr std::size_t kBuffer = std::size_t{1} << 20;
    const Entries longList = {"A| 00:11:22:33:44:55", std::string(kBuffer + 10, 'x'), "B|"};
    const std::string newBytes = BytesOf(longList);
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    FaultyFileCalls files;
    for (const std::size_t cut : {std::size_t{0}, std::size_t{21}, std::size_t{22}, kBuffer - 1,
                                  kBuffer, kBuffer + 1, kBuffer + 31, newBytes.size() - 1}) {
        SCOPED_TRACE("writes stop after " + std::to_string(cut) + " bytes");
        WriteBytes(list, BytesOf(kOld));
        files.failWritesAfter(cut, ENOSPC);
        EXPECT_EQ(Save(list, longList, files).failedStep, ListFileSaveStep::Write);
        EXPECT_EQ(ReadBytes(list), BytesOf(kOld));
        EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"devlist"});
    }
    files.heal();
    ASSERT_TRUE(Save(list, longList, files).ok());
    EXPECT_EQ(ReadBytes(list), newBytes);
}

struct StepFault {
    const char* label;
    FileCall call;
    int error;
    ListFileSaveStep step;
    bool halfWay = false;  // the writes stop half way through the new file
    friend void PrintTo(const StepFault& fault, std::ostream* out) { *out << fault.label; }
};

class StepFails : public testing::TestWithParam<StepFault> {};

TEST_P(StepFails, OldFileStaysWholeAndTheResultSaysSo) {
    const StepFault& fault = GetParam();
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    WriteBytes(list, BytesOf(kOld));
    const Entries newList = NumberedEntries(40'000);  // more than one write buffer
    FaultyFileCalls files;
    if (fault.halfWay) {
        files.failWritesAfter(BytesOf(newList).size() / 2, fault.error);
    } else {
        files.failCall(fault.call, fault.error);
    }

    const ListFileWriteResult result = Save(list, newList, files);

    EXPECT_EQ(result.failedStep, fault.step);
    EXPECT_EQ(result.error, fault.error);
    // A temporary file that cannot be made is a matter of the folder.
    const fs::path named = fault.step == ListFileSaveStep::Create ? folder.path() : list;
    EXPECT_NE(result.reason.english().find(named.string()), std::string::npos)
        << result.reason.english();
    EXPECT_EQ(ReadBytes(list), BytesOf(kOld));
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"devlist"});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StepFails,
    testing::Values(
        // As root the kernel lets every write through; these are what a user meets.
        StepFault{"FolderNotWritable", FileCall::Create, EACCES, ListFileSaveStep::Create},
        StepFault{"FolderReadOnlyFileSystem", FileCall::Create, EROFS, ListFileSaveStep::Create},
        StepFault{"FolderFull", FileCall::Create, ENOSPC, ListFileSaveStep::Create},
        StepFault{"TooManyOpenFiles", FileCall::Create, EMFILE, ListFileSaveStep::Create},
        StepFault{"PermissionsRefused", FileCall::Fchmod, EPERM, ListFileSaveStep::Permissions},
        StepFault{"DiskFullAtOnce", FileCall::Write, ENOSPC, ListFileSaveStep::Write},
        StepFault{"DiskFullHalfWay", FileCall::Write, ENOSPC, ListFileSaveStep::Write, true},
        StepFault{"IoErrorHalfWay", FileCall::Write, EIO, ListFileSaveStep::Write, true},
        StepFault{"SyncIoError", FileCall::Fsync, EIO, ListFileSaveStep::Sync},
        StepFault{"SyncDiskFull", FileCall::Fsync, ENOSPC, ListFileSaveStep::Sync},
        StepFault{"CloseIoError", FileCall::Close, EIO, ListFileSaveStep::Close},
        StepFault{"RenameIoError", FileCall::Rename, EIO, ListFileSaveStep::Rename},
        StepFault{"RenameAcrossDevices", FileCall::Rename, EXDEV, ListFileSaveStep::Rename},
        StepFault{"RenameRefused", FileCall::Rename, EACCES, ListFileSaveStep::Rename},
        StepFault{"RenameReadOnlyFileSystem", FileCall::Rename, EROFS, ListFileSaveStep::Rename},
        StepFault{"LookUpFails", FileCall::Lstat, EIO, ListFileSaveStep::Resolve}),
    [](const auto& info) { return std::string(info.param.label); });

// Interrupted calls are made again, and the save goes through.
struct Interruption {
    const char* label;
    std::function<void(FaultyFileCalls&)> make;
    friend void PrintTo(const Interruption& c, std::ostream* out) { *out << c.label; }
};

class InterruptedCall : public testing::TestWithParam<Interruption> {};

TEST_P(InterruptedCall, IsRepeated) {
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    WriteBytes(list, BytesOf(kOld));
    const Entries newList = NumberedEntries(40'000);
    FaultyFileCalls files;
    GetParam().make(files);

    const ListFileWriteResult result = Save(list, newList, files);

    ASSERT_TRUE(result.ok()) << result.reason.english();
    EXPECT_TRUE(ReadBytes(list) == BytesOf(newList));
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"devlist"});
}

INSTANTIATE_TEST_SUITE_P(
    Interruptions, InterruptedCall,
    testing::Values(
        Interruption{"Create",
                     [](FaultyFileCalls& f) { f.failCall(FileCall::Create, EINTR, 0, 1); }},
        Interruption{"Write", [](FaultyFileCalls& f) { f.failCall(FileCall::Write, EINTR, 0, 2); }},
        Interruption{"WriteCutShort",
                     [](FaultyFileCalls& f) { f.failWritesAfter(1000, EINTR, 1); }},
        Interruption{"Fsync",
                     [](FaultyFileCalls& f) { f.failCall(FileCall::Fsync, EINTR, 0, 1); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ShortWrites, AreContinued) {
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    const Entries entries = NumberedEntries(200);
    FaultyFileCalls files;
    files.shortenWritesTo(7);
    ASSERT_TRUE(Save(list, entries, files).ok());
    EXPECT_EQ(ReadBytes(list), BytesOf(entries));
}

TEST(FolderFlushFails, IsReportedAfterReplacing) {
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    WriteBytes(list, BytesOf(kOld));
    const Entries newList = {"New| 00:00:00:00:00:01"};
    FaultyFileCalls files;
    files.failCall(FileCall::Fsync, EIO, 1);

    const ListFileWriteResult result = Save(list, newList, files);

    EXPECT_EQ(result.failedStep, ListFileSaveStep::SyncDirectory);
    EXPECT_EQ(result.error, EIO);
    EXPECT_EQ(ReadBytes(list), BytesOf(newList));
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"devlist"});
}

TEST(MissingFolder, IsNotCreated) {
    TemporaryFolder folder;
    const fs::path bin = folder / "bin";

    const ListFileWriteResult result = Save(bin / "devlist", kOld, platform::DefaultFileCalls());

    EXPECT_EQ(result.failedStep, ListFileSaveStep::Create);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_NE(result.reason.english().find(bin.string()), std::string::npos)
        << result.reason.english();
    EXPECT_FALSE(fs::exists(bin));
}

// Each call of a save in turn fails once, with each of several errors: whatever the save did
// next, the list file is the old one or the new one, whole; the new one whenever the save says
// it saved; the old one whenever it stopped before the rename. Its own temporary file never
// stays, and one left by an ended process goes whenever the save could look for it.
TEST(FaultAtEveryCall, ListIsOldOrNewAndNothingIsLeftOver) {
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    const std::string stale = ".devlist." + std::to_string(EndedProcessId()) + ".tmp";
    FaultyFileCalls files;
    const auto prepare = [&] {
        WriteBytes(list, BytesOf(kOld));
        ::chmod(list.c_str(), 0640);
        WriteBytes(folder / stale, "half a list");
    };
    prepare();
    files.heal();
    ASSERT_TRUE(Save(list, kNew, files).ok());
    const std::vector<FileCall> clean = files.calls();
    ASSERT_GE(clean.size(), 10u);
    const auto rename = std::find(clean.begin(), clean.end(), FileCall::Rename);
    ASSERT_NE(rename, clean.end());
    const auto renameAt = static_cast<std::size_t>(rename - clean.begin());

    std::size_t failures = 0;
    for (const int error : {EIO, ENOSPC, EACCES, EINTR, ENOMEM}) {
        for (std::size_t n = 0; n < clean.size(); ++n) {
            SCOPED_TRACE(std::string("call ") + std::to_string(n) + " (" + CallName(clean[n]) +
                         ") fails with " + std::strerror(error));
            prepare();
            files.failNthCall(static_cast<int>(n), error);

            const ListFileWriteResult result = Save(list, kNew, files);

            ASSERT_EQ(files.failed(), clean[n]);
            const std::string bytes = ReadBytes(list);
            if (result.ok() || result.failedStep == ListFileSaveStep::SyncDirectory) {
                EXPECT_EQ(bytes, BytesOf(kNew));
                EXPECT_EQ(StatOf(list).st_mode & 07777, 0640u);
            } else {
                EXPECT_EQ(bytes, BytesOf(kOld));
                EXPECT_EQ(result.error, error);
                EXPECT_FALSE(result.reason.empty());
                ++failures;
            }
            // Up to the rename no failure goes unreported, but for an interrupted call, which is
            // made again, and a refused change of owner, which only the superuser may make.
            if (n <= renameAt && error != EINTR && clean[n] != FileCall::Fchown) {
                EXPECT_FALSE(result.ok());
            }
            const std::set<std::string> names = NamesIn(folder.path());
            EXPECT_TRUE(names.contains("devlist"));
            const bool lookedForStale = result.ok() && clean[n] != FileCall::ListDirectory &&
                                        clean[n] != FileCall::Kill &&
                                        clean[n] != FileCall::Unlink && clean[n] != FileCall::Lstat;
            if (lookedForStale) {
                EXPECT_EQ(names, std::set<std::string>{"devlist"});
            } else {
                EXPECT_TRUE(names == std::set<std::string>({"devlist"}) ||
                            names == std::set<std::string>({"devlist", stale}))
                    << testing::PrintToString(names);
            }
        }
    }
    EXPECT_GT(failures, 0u);
}

// Permissions of the list survive a save, which replaces the file by a new one.
class ModeKept : public testing::TestWithParam<mode_t> {};

TEST_P(ModeKept, AcrossASave) {
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    WriteBytes(list, BytesOf(kOld));
    ASSERT_EQ(::chmod(list.c_str(), GetParam()), 0);
    ASSERT_TRUE(Save(list, kNew, platform::DefaultFileCalls()).ok());
    EXPECT_EQ(ReadBytes(list), BytesOf(kNew));
    EXPECT_EQ(StatOf(list).st_mode & 07777, GetParam());
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"devlist"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeKept, testing::Values(0600, 0640, 0644, 0604, 0664, 0755),
                         [](const auto& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Mode%04o", info.param);
                             return std::string(name);
                         });

TEST(NewFile, FollowsTheUmask) {
    TemporaryFolder folder;
    const mode_t previous = ::umask(027);
    const ListFileWriteResult result = Save(folder / "devlist", kOld, platform::DefaultFileCalls());
    ::umask(previous);
    ASSERT_TRUE(result.ok()) << result.reason.english();
    EXPECT_EQ(StatOf(folder / "devlist").st_mode & 07777, 0640u);
}

// A list file without write permission is protected on purpose: the save does not put a new
// file in its place behind that protection, and says why.
class WriteProtected : public testing::TestWithParam<mode_t> {};

TEST_P(WriteProtected, IsNotReplaced) {
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    WriteBytes(list, BytesOf(kOld));
    ASSERT_EQ(::chmod(list.c_str(), GetParam()), 0);
    const ListFileWriteResult result = Save(list, kNew, platform::DefaultFileCalls());
    EXPECT_EQ(result.failedStep, ListFileSaveStep::Refused);
    EXPECT_NE(result.reason.english().find("write-protected"), std::string::npos)
        << result.reason.english();
    EXPECT_EQ(ReadBytes(list), BytesOf(kOld));
    EXPECT_EQ(StatOf(list).st_mode & 07777, GetParam());
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"devlist"});
}

INSTANTIATE_TEST_SUITE_P(Modes, WriteProtected, testing::Values(0444, 0400, 0440),
                         [](const auto& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Mode%04o", info.param);
                             return std::string(name);
                         });

// The group of the list survives a save by the superuser.
TEST(GroupKept, WhenTheSuperuserSaves) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a file to another group";
    }
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    WriteBytes(list, BytesOf(kOld));
    ASSERT_EQ(::chown(list.c_str(), 0, 8765), 0);
    ASSERT_EQ(::chmod(list.c_str(), 0640), 0);
    ASSERT_TRUE(Save(list, kNew, platform::DefaultFileCalls()).ok());
    const struct stat info = StatOf(list);
    EXPECT_EQ(info.st_gid, 8765u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(list), BytesOf(kNew));
}

struct LinkCase {
    const char* label;
    // Links made in order, each from a name in the folder to what it points at (a leading "/"
    // stands for the folder's absolute path); the list is saved through the first one.
    std::vector<std::pair<std::string, std::string>> links;
    std::string target;  // the file the links lead to, relative to the folder
    bool targetExists;
    friend void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.label; }
};

class LinkKept : public testing::TestWithParam<LinkCase> {};

// The list's path is a link to a file elsewhere: every link stays a link with the same text, the
// file they lead to gets the new list (and keeps its mode), and no folder has anything left over.
TEST_P(LinkKept, AndItsTargetReplaced) {
    const LinkCase& c = GetParam();
    TemporaryFolder folder;
    fs::create_directories(folder / "bin");
    fs::create_directories(folder / "store");
    const fs::path target = folder / c.target;
    if (c.targetExists) {
        WriteBytes(target, BytesOf(kOld));
        ::chmod(target.c_str(), 0600);
    }
    for (const auto& [link, to] : c.links) {
        const std::string resolved =
            to.starts_with("/") ? (folder.path() / to.substr(1)).string() : to;
        fs::create_symlink(resolved, folder / link);
    }
    std::map<std::string, std::string> texts;
    for (const auto& [link, to] : c.links) {
        texts[link] = fs::read_symlink(folder / link).string();
    }
    // Afterwards the target's folder holds what it held and the target; bin/ what it held.
    std::set<std::string> targetFolderAfter = NamesIn(target.parent_path());
    targetFolderAfter.insert(target.filename().string());
    const std::set<std::string> binBefore = NamesIn(folder / "bin");

    const ListFileWriteResult result =
        Save(folder / c.links.front().first, kNew, platform::DefaultFileCalls());

    ASSERT_TRUE(result.ok()) << result.reason.english();
    for (const auto& [link, text] : texts) {
        ASSERT_TRUE(fs::is_symlink(folder / link)) << link;
        EXPECT_EQ(fs::read_symlink(folder / link).string(), text);
    }
    EXPECT_EQ(ReadBytes(target), BytesOf(kNew));
    if (c.targetExists) {
        EXPECT_EQ(StatOf(target).st_mode & 07777, 0600u);
    }
    EXPECT_EQ(NamesIn(target.parent_path()), targetFolderAfter);
    if (target.parent_path() != folder / "bin") {
        EXPECT_EQ(NamesIn(folder / "bin"), binBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkKept,
    testing::Values(
        LinkCase{"Relative", {{"devlist", "store/real"}}, "store/real", true},
        LinkCase{"Absolute", {{"devlist", "/store/real"}}, "store/real", true},
        LinkCase{"Chain", {{"devlist", "second"}, {"second", "store/real"}}, "store/real", true},
        LinkCase{"RelativeToLinkFolder",
                 {{"devlist", "store/link"}, {"store/link", "real"}},
                 "store/real",
                 true},
        LinkCase{"OutOfTheProgramFolder", {{"bin/devlist", "../store/list"}}, "store/list", true},
        LinkCase{"ThroughTwoLinks",
                 {{"bin/devlist", "devlist.link"}, {"bin/devlist.link", "../store/l"}},
                 "store/l",
                 true}),
    [](const auto& info) { return std::string(info.param.label); });

// A link that leads to no file is not followed: the save never creates a file somewhere else.
TEST(DanglingLink, IsRefusedAndNothingIsCreated) {
    for (const char* to : {"store/new", "new-list", "/missing/folder/list"}) {
        SCOPED_TRACE(to);
        TemporaryFolder folder;
        fs::create_directories(folder / "store");
        fs::create_symlink(to, folder / "devlist");
        const ListFileWriteResult result =
            Save(folder / "devlist", kNew, platform::DefaultFileCalls());
        EXPECT_EQ(result.failedStep, ListFileSaveStep::Refused);
        EXPECT_NE(result.reason.english().find((folder / "devlist").string() +
                                               ": the link leads to no file"),
                  std::string::npos)
            << result.reason.english();
        EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>({"devlist", "store"}));
        EXPECT_EQ(NamesIn(folder / "store"), std::set<std::string>{});
        EXPECT_TRUE(fs::is_symlink(folder / "devlist"));
    }
}

TEST(LinkLoop, IsRefusedAndNothingChanges) {
    TemporaryFolder folder;
    fs::create_symlink("b", folder / "a");
    fs::create_symlink("a", folder / "b");
    const ListFileWriteResult result = Save(folder / "a", kNew, platform::DefaultFileCalls());
    EXPECT_EQ(result.failedStep, ListFileSaveStep::Resolve);
    EXPECT_EQ(result.error, ELOOP);
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>({"a", "b"}));
}

TEST(Leftovers, OfEndedProcessesOnlyAreRemoved) {
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    // No process can have the largest pid_t: the kernel's limit is far below it.
    const std::string ended = ".devlist.2147483647.tmp";
    const std::string running = ".devlist." + std::to_string(::getppid()) + ".tmp";
    const std::set<std::string> others = {running, ".other.2147483647.tmp", ".devlist.x.tmp",
                                          ".devlist.02147483647.tmp", "devlist.2147483647.tmp"};
    WriteBytes(folder / ended, "Half| 00:11");
    for (const std::string& name : others) {
        WriteBytes(folder / name, "");
    }
    ASSERT_EQ(::kill(2147483647, 0), -1);
    ASSERT_EQ(errno, ESRCH);

    ASSERT_TRUE(Save(list, kOld, platform::DefaultFileCalls()).ok());

    std::set<std::string> expected = others;
    expected.insert("devlist");
    EXPECT_EQ(NamesIn(folder.path()), expected);
}

// Left by an ended process that had the same id, in the old form and the new.
TEST(Leftovers, WithTheOwnProcessIdAreRemoved) {
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    WriteBytes(folder / (".devlist." + std::to_string(::getpid()) + ".tmp"), "stale");
    WriteBytes(folder / (".devlist." + std::to_string(::getpid()) + ".Ab3dEf9h.tmp"), "stale");

    ASSERT_TRUE(Save(list, kOld, platform::DefaultFileCalls()).ok());

    EXPECT_EQ(ReadBytes(list), BytesOf(kOld));
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"devlist"});
}

}  // namespace
