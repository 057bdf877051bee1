// A save that fails at any point leaves the old list file whole, byte for byte, and says what
// failed; one that gets past the rename leaves the new one whole. Nothing else is ever on disk.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "FaultTestSupport.h"
#include "FaultyFileCalls.h"

namespace faults {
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
    FaultyFileCalls files(platform::DefaultFileCalls());
    for (std::size_t cut = 0; cut < newBytes.size(); ++cut) {
        SCOPED_TRACE("writes stop after " + std::to_string(cut) + " bytes");
        WriteBytes(list, BytesOf(kOld));
        files.failWritesAfter(cut, fault.error);

        const ListFileWriteResult result = Save(list, kNew, files);

        EXPECT_EQ(result.failedStep, ListFileSaveStep::Write);
        EXPECT_EQ(result.error, fault.reported);
        EXPECT_NE(result.reason.find(list.string()), std::string::npos) << result.reason;
        EXPECT_NE(result.reason.find(std::strerror(fault.reported)), std::string::npos);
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
    FaultyFileCalls files(platform::DefaultFileCalls());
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
    Call call;
    int error;
    ListFileSaveStep step;
    friend void PrintTo(const StepFault& fault, std::ostream* out) { *out << fault.label; }
};

class StepFails : public testing::TestWithParam<StepFault> {};

TEST_P(StepFails, OldFileStaysWholeAndTheResultSaysSo) {
    const StepFault& fault = GetParam();
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    WriteBytes(list, BytesOf(kOld));
    FaultyFileCalls files(platform::DefaultFileCalls());
    files.failCall(fault.call, fault.error);

    const ListFileWriteResult result = Save(list, kNew, files);

    EXPECT_EQ(result.failedStep, fault.step);
    EXPECT_EQ(result.error, fault.error);
    // A temporary file that cannot be made is a matter of the folder.
    const fs::path named = fault.step == ListFileSaveStep::Create ? folder.path() : list;
    EXPECT_NE(result.reason.find(named.string()), std::string::npos) << result.reason;
    EXPECT_EQ(ReadBytes(list), BytesOf(kOld));
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"devlist"});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StepFails,
    testing::Values(
        // As root the kernel lets every write through; these are what a user meets.
        StepFault{"FolderNotWritable", Call::Create, EACCES, ListFileSaveStep::Create},
        StepFault{"FolderReadOnlyFileSystem", Call::Create, EROFS, ListFileSaveStep::Create},
        StepFault{"FolderFull", Call::Create, ENOSPC, ListFileSaveStep::Create},
        StepFault{"TooManyOpenFiles", Call::Create, EMFILE, ListFileSaveStep::Create},
        StepFault{"PermissionsRefused", Call::Fchmod, EPERM, ListFileSaveStep::Permissions},
        StepFault{"SyncIoError", Call::Fsync, EIO, ListFileSaveStep::Sync},
        StepFault{"SyncDiskFull", Call::Fsync, ENOSPC, ListFileSaveStep::Sync},
        StepFault{"CloseIoError", Call::Close, EIO, ListFileSaveStep::Close},
        StepFault{"RenameIoError", Call::Rename, EIO, ListFileSaveStep::Rename},
        StepFault{"RenameAcrossDevices", Call::Rename, EXDEV, ListFileSaveStep::Rename},
        StepFault{"RenameRefused", Call::Rename, EACCES, ListFileSaveStep::Rename},
        StepFault{"RenameReadOnlyFileSystem", Call::Rename, EROFS, ListFileSaveStep::Rename},
        StepFault{"LookUpFails", Call::Lstat, EIO, ListFileSaveStep::Resolve}),
    [](const auto& info) { return std::string(info.param.label); });

// Each call of a save in turn fails once, with each of several errors: whatever the save did
// next, the list file is the old one or the new one, whole; the new one whenever the save says
// it saved; the old one whenever it stopped before the rename. Its own temporary file never
// stays, and one left by an ended process goes whenever the save could look for it.
TEST(FaultAtEveryCall, ListIsOldOrNewAndNothingIsLeftOver) {
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    const std::string stale = ".devlist." + std::to_string(EndedProcessId()) + ".tmp";
    FaultyFileCalls files(platform::DefaultFileCalls());
    const auto prepare = [&] {
        WriteBytes(list, BytesOf(kOld));
        ::chmod(list.c_str(), 0640);
        WriteBytes(folder / stale, "half a list");
    };
    prepare();
    files.heal();
    ASSERT_TRUE(Save(list, kNew, files).ok());
    const std::vector<Call> clean = files.calls();
    ASSERT_GE(clean.size(), 10u);
    const auto rename = std::find(clean.begin(), clean.end(), Call::Rename);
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
            if (n <= renameAt && error != EINTR && clean[n] != Call::Fchown) {
                EXPECT_FALSE(result.ok());
            }
            const std::set<std::string> names = NamesIn(folder.path());
            EXPECT_TRUE(names.contains("devlist"));
            const bool lookedForStale = result.ok() && clean[n] != Call::ListDirectory &&
                                        clean[n] != Call::Kill && clean[n] != Call::Unlink;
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

// Permissions and owner of the list survive a save, which replaces the file by a new one. A file
// without write permission (0444) is saved too: its folder is the user's and the save does not
// write into the old file but renames a new one over it; the new file is given 0444 again, so
// the user's protection against changes by other programs stays as it was.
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

INSTANTIATE_TEST_SUITE_P(Modes, ModeKept, testing::Values(0600, 0640, 0444, 0400, 0664, 0755),
                         [](const auto& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Mode%04o", info.param);
                             return std::string(name);
                         });

TEST(OwnerKept, WhenTheFileBelongsToSomeoneElse) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a file to someone else";
    }
    TemporaryFolder folder;
    const fs::path list = folder / "devlist";
    WriteBytes(list, BytesOf(kOld));
    ASSERT_EQ(::chown(list.c_str(), 4321, 8765), 0);
    ASSERT_EQ(::chmod(list.c_str(), 0640), 0);
    ASSERT_TRUE(Save(list, kNew, platform::DefaultFileCalls()).ok());
    const struct stat info = StatOf(list);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(list), BytesOf(kNew));
}

struct LinkCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> links;  // link -> what it points at
    std::string target;                                      // the file, under data/
    friend void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.label; }
};

class LinkKept : public testing::TestWithParam<LinkCase> {};

// bin/devlist is a link to a file elsewhere: the link stays a link with the same text, the file
// it leads to gets the new list (and keeps its mode), and neither folder has anything left over.
TEST_P(LinkKept, AndItsTargetReplaced) {
    const LinkCase& c = GetParam();
    TemporaryFolder folder;
    fs::create_directories(folder / "bin");
    fs::create_directories(folder / "data");
    const fs::path target = folder / "data" / c.target;
    WriteBytes(target, BytesOf(kOld));
    ::chmod(target.c_str(), 0600);
    for (const auto& [link, to] : c.links) {
        fs::create_symlink(to, folder / link);
    }
    const fs::path list = folder / "bin" / "devlist";
    ASSERT_TRUE(Save(list, kNew, platform::DefaultFileCalls()).ok());
    for (const auto& [link, to] : c.links) {
        ASSERT_TRUE(fs::is_symlink(folder / link)) << link;
        EXPECT_EQ(fs::read_symlink(folder / link), fs::path(to));
    }
    EXPECT_EQ(ReadBytes(target), BytesOf(kNew));
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0600u);
    EXPECT_EQ(NamesIn(folder / "data"), std::set<std::string>{c.target});
    std::set<std::string> links;
    for (const auto& [link, to] : c.links) {
        if (link.starts_with("bin/")) {
            links.insert(link.substr(4));
        }
    }
    EXPECT_EQ(NamesIn(folder / "bin"), links);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkKept,
    testing::Values(LinkCase{"Relative", {{"bin/devlist", "../data/list"}}, "list"},
                    LinkCase{"ThroughTwoLinks",
                             {{"bin/devlist", "devlist.link"}, {"bin/devlist.link", "../data/l"}},
                             "l"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LinkKept, WhenItIsAbsolute) {
    TemporaryFolder folder;
    const fs::path target = folder / "elsewhere";
    WriteBytes(target, BytesOf(kOld));
    fs::create_directories(folder / "bin");
    fs::create_symlink(target, folder / "bin" / "devlist");
    ASSERT_TRUE(Save(folder / "bin" / "devlist", kNew, platform::DefaultFileCalls()).ok());
    EXPECT_EQ(fs::read_symlink(folder / "bin" / "devlist"), target);
    EXPECT_EQ(ReadBytes(target), BytesOf(kNew));
}

TEST(LinkKept, WhenItLeadsNowhereYet) {
    TemporaryFolder folder;
    fs::create_symlink("new-list", folder / "devlist");
    ASSERT_TRUE(Save(folder / "devlist", kNew, platform::DefaultFileCalls()).ok());
    EXPECT_TRUE(fs::is_symlink(folder / "devlist"));
    EXPECT_EQ(ReadBytes(folder / "new-list"), BytesOf(kNew));
}

TEST(LinkKept, ALoopIsRefusedAndNothingChanges) {
    TemporaryFolder folder;
    fs::create_symlink("b", folder / "a");
    fs::create_symlink("a", folder / "b");
    const ListFileWriteResult result = Save(folder / "a", kNew, platform::DefaultFileCalls());
    EXPECT_EQ(result.failedStep, ListFileSaveStep::Resolve);
    EXPECT_EQ(result.error, ELOOP);
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>({"a", "b"}));
}

}  // namespace
}  // namespace faults
