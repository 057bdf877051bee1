/*
 * Saves lists into a temporary directory and checks the reported step and error, the bytes on disk
 * and the names left behind. File calls that fail or fall short are passed to Save to reach each
 * step of the write. The rule behind the failure tests is that the list is either the old one or
 * the new one in full, and that no temporary file of the save remains. Further tests cover
 * symbolic links, permissions, ownership and leftovers of other processes.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "FailingFileCalls.h"
#include "ListFileTestSupport.h"
#include "TemporaryDirectory.h"
#include "devices/ListFile.h"

namespace {

namespace fs = std::filesystem;

// What is on disk before a save; a save that fails before replacing the file must leave exactly
// these bytes.
const Entries kOldList = {"Office| 00:1a:2b:3c:4d:5e", "Lamp| 00:11:22:33:44:55"};

// The mask drops the file type from st_mode, so the result compares directly with an octal mode.
// EXPECT is used because ASSERT cannot return from a function with a result; if stat fails, the
// zeroed struct gives 0.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

struct SaveFailureCase {
    const char* label;
    InjectedFailure failure;
    ListFileSaveStep step;
    bool halfWay = false;  // let half of the new file through before the failure
    friend void PrintTo(const SaveFailureCase& c, std::ostream* out) { *out << c.label; }
};

// Each case breaks one kind of call, and the list must survive it unchanged.
class ListFileSaveFailure : public testing::TestWithParam<SaveFailureCase> {};

TEST_P(ListFileSaveFailure, OldFileStaysWhole) {
    const SaveFailureCase& c = GetParam();
    TemporaryDirectory directory;
    const auto path = directory / "devlist";
    WriteBytes(path, FileBytesOf(kOldList));
    const Entries newList = NumberedEntries(40'000);  // more than one write buffer
    // A copy, because the parameter is const and the half-way limit depends on the size of the
    // list built here.
    InjectedFailure failure = c.failure;
    if (c.halfWay) {
        // The write that reaches this limit is cut short at it and the next one fails, so part of
        // the new list has already been written when the error comes.
        failure.bytesBefore = FileBytesOf(newList).size() / 2;
    }
    FailingFileCalls files(failure);

    const ListFileWriteResult result = Save(path, newList, files);

    EXPECT_EQ(result.failedStep, c.step);
    EXPECT_EQ(result.error, c.failure.error);
    // When the new file cannot be created, the reason names the directory it should have gone
    // into; for later steps it names the list itself.
    const std::string named =
        c.step == ListFileSaveStep::Create ? directory.path().string() : path.string();
    EXPECT_NE(result.reason.find(named), std::string::npos) << result.reason;
    EXPECT_EQ(ReadBytes(path), FileBytesOf(kOldList));
    // The unfinished temporary file must be gone as well, even when closing or renaming it is what
    // failed.
    EXPECT_EQ(directory.names(), std::set<std::string>{"devlist"});
}

// The failures keep the default times of -1, so a call that breaks stays broken. SyncFails hits
// the first fsync, the one made before the rename; the later one for the directory has its own
// test below.
INSTANTIATE_TEST_SUITE_P(
    Failures, ListFileSaveFailure,
    testing::Values(
        SaveFailureCase{"CreateRefused", {FileCall::Open, EACCES}, ListFileSaveStep::Create},
        SaveFailureCase{
            "PermissionsRefused", {FileCall::Fchmod, EPERM}, ListFileSaveStep::Permissions},
        SaveFailureCase{"DiskFullAtOnce", {FileCall::Write, ENOSPC}, ListFileSaveStep::Write},
        SaveFailureCase{
            "DiskFullHalfWay", {FileCall::Write, ENOSPC}, ListFileSaveStep::Write, true},
        SaveFailureCase{"IoErrorHalfWay", {FileCall::Write, EIO}, ListFileSaveStep::Write, true},
        SaveFailureCase{"SyncFails", {FileCall::Fsync, EIO}, ListFileSaveStep::Sync},
        SaveFailureCase{"CloseFails", {FileCall::Close, EIO}, ListFileSaveStep::Close},
        SaveFailureCase{"RenameFails", {FileCall::Rename, EXDEV}, ListFileSaveStep::Rename}),
    [](const auto& info) { return std::string(info.param.label); });

struct RecoveredCase {
    const char* label;
    InjectedFailure failure;
    friend void PrintTo(const RecoveredCase& c, std::ostream* out) { *out << c.label; }
};

class ListFileSaveRecovers : public testing::TestWithParam<RecoveredCase> {};

// EINTR means that a signal interrupted the call, so it has to be made again and must not end the
// save.
TEST_P(ListFileSaveRecovers, InterruptedCallsAreRepeated) {
    TemporaryDirectory directory;
    const auto path = directory / "devlist";
    WriteBytes(path, FileBytesOf(kOldList));
    const Entries newList = NumberedEntries(40'000);
    FailingFileCalls files(GetParam().failure);

    const ListFileWriteResult result = Save(path, newList, files);

    ASSERT_TRUE(result.ok()) << result.reason;
    // Compared inside EXPECT_TRUE, so a mismatch does not print two files of 40,000 entries.
    EXPECT_TRUE(ReadBytes(path) == FileBytesOf(newList));
    EXPECT_EQ(directory.names(), std::set<std::string>{"devlist"});
}

// Here times is limited, so the repeated call gets through. Write fails twice in a row, which a
// single retry would not survive. In WriteCutShort 1000 bytes are written, the next call is
// interrupted, and writing must go on at byte 1000 without losing or doubling any.
INSTANTIATE_TEST_SUITE_P(
    Interruptions, ListFileSaveRecovers,
    testing::Values(RecoveredCase{"Open", {.call = FileCall::Open, .error = EINTR, .times = 1}},
                    RecoveredCase{"Write", {.call = FileCall::Write, .error = EINTR, .times = 2}},
                    RecoveredCase{
                        "WriteCutShort",
                        {.call = FileCall::Write, .error = EINTR, .bytesBefore = 1000, .times = 1}},
                    RecoveredCase{"Fsync", {.call = FileCall::Fsync, .error = EINTR, .times = 1}}),
    [](const auto& info) { return std::string(info.param.label); });

// With at most 7 bytes taken per call, nearly every write ends inside an entry, so Save has to
// advance by the count returned and not by the count it asked for.
TEST(ListFileSave, ShortWritesAreContinued) {
    TemporaryDirectory directory;
    const auto path = directory / "devlist";
    const Entries list = NumberedEntries(200);
    ShortWriteFileCalls files(7);
    ASSERT_TRUE(Save(path, list, files).ok());
    EXPECT_EQ(ReadBytes(path), FileBytesOf(list));
}

// callsBefore lets the fsync of the new file succeed and fails the next one, for the directory.
// The rename has happened by then, so the result reports an error although the new list is already
// in place.
TEST(ListFileSave, DirectoryFlushFailureIsReportedAfterReplacing) {
    TemporaryDirectory directory;
    const auto path = directory / "devlist";
    WriteBytes(path, FileBytesOf(kOldList));
    const Entries newList = {"New| 00:00:00:00:00:01"};
    FailingFileCalls files({.call = FileCall::Fsync, .error = EIO, .callsBefore = 1});

    const ListFileWriteResult result = Save(path, newList, files);

    EXPECT_EQ(result.failedStep, ListFileSaveStep::SyncDirectory);
    EXPECT_EQ(result.error, EIO);
    EXPECT_EQ(ReadBytes(path), FileBytesOf(newList));
    EXPECT_EQ(directory.names(), std::set<std::string>{"devlist"});
}

// The reason must name the missing folder, and the save must not make it.
TEST(ListFileSave, MissingDirectoryIsNotCreated) {
    TemporaryDirectory directory;
    const auto bin = directory / "bin";

    const ListFileWriteResult result =
        Save(bin / "devlist", kOldList, platform::DefaultFileCalls());

    EXPECT_EQ(result.failedStep, ListFileSaveStep::Create);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_NE(result.reason.find(bin.string()), std::string::npos) << result.reason;
    EXPECT_FALSE(fs::exists(bin));
}

struct LinkCase {
    const char* label;
    // Links made in order, each from a name in the directory to a target; the list is saved
    // through the first one.
    std::vector<std::pair<std::string, std::string>> links;
    std::string finalTarget;  // relative to the directory
    // False for a dangling link, where the save has to create the target.
    bool targetExists;
    friend void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.label; }
};

class ListFileSaveThroughLink : public testing::TestWithParam<LinkCase> {};

// Renaming a new file onto the link would replace the link and leave its target old, so the save
// must follow the links first and replace the file at their end.
TEST_P(ListFileSaveThroughLink, ReplacesTargetAndKeepsLink) {
    const LinkCase& c = GetParam();
    TemporaryDirectory directory;
    fs::create_directory(directory / "store");
    const auto target = directory / c.finalTarget;
    if (c.targetExists) {
        WriteBytes(target, FileBytesOf(kOldList));
    }
    for (const auto& [name, pointsTo] : c.links) {
        // The slash is stripped because joining a path with an absolute one discards the left
        // side. "/store/real" becomes the temporary directory's path followed by "store/real".
        const std::string resolved =
            pointsTo.starts_with("/") ? (directory.path() / pointsTo.substr(1)).string() : pointsTo;
        fs::create_symlink(resolved, directory / name);
    }
    const auto path = directory / c.links.front().first;
    const std::string linkText = fs::read_symlink(path).string();
    // Taken before the save, so it includes a link inside the store. Adding the target's name
    // changes nothing when the target exists and accounts for the new file when it does not. Any
    // other name afterwards would be a leftover temporary.
    std::set<std::string> storeAfter = TemporaryDirectory::NamesIn(directory / "store");
    storeAfter.insert(target.filename().string());
    const Entries newList = {"New| 00:00:00:00:00:01", "Other| 00:00:00:00:00:02"};

    const ListFileWriteResult result = Save(path, newList, platform::DefaultFileCalls());

    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::read_symlink(path).string(), linkText);
    EXPECT_EQ(ReadBytes(target), FileBytesOf(newList));
    EXPECT_EQ(TemporaryDirectory::NamesIn(directory / "store"), storeAfter);
}

// In RelativeToLinkDirectory the text "real" belongs to a link inside the store and counts from
// there; resolved against the directory of the first link it would miss the target.
INSTANTIATE_TEST_SUITE_P(
    Links, ListFileSaveThroughLink,
    testing::Values(
        LinkCase{"Relative", {{"devlist", "store/real"}}, "store/real", true},
        // A leading "/" stands for the directory's absolute path.
        LinkCase{"Absolute", {{"devlist", "/store/real"}}, "store/real", true},
        LinkCase{"Chain", {{"devlist", "second"}, {"second", "store/real"}}, "store/real", true},
        LinkCase{"RelativeToLinkDirectory",
                 {{"devlist", "store/link"}, {"store/link", "real"}},
                 "store/real",
                 true},
        LinkCase{"Dangling", {{"devlist", "store/new"}}, "store/new", false}),
    [](const auto& info) { return std::string(info.param.label); });

// Replacing a file by a rename brings in the new file's mode, so the old one has to be carried
// over.
class ListFileSaveKeepsMode : public testing::TestWithParam<mode_t> {};

TEST_P(ListFileSaveKeepsMode, PermissionBitsStay) {
    TemporaryDirectory directory;
    const auto path = directory / "devlist";
    WriteBytes(path, FileBytesOf(kOldList));
    ASSERT_EQ(::chmod(path.c_str(), GetParam()), 0);

    ASSERT_TRUE(Save(path, {"New| 00:00:00:00:00:01"}, platform::DefaultFileCalls()).ok());

    EXPECT_EQ(ModeOf(path), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, ListFileSaveKeepsMode, testing::Values(0600, 0640, 0644, 0604),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores.
                             // "Mode0640" takes 8 characters and the terminator, well within 16.
                             char name[16];
                             std::snprintf(name, sizeof name, "Mode%04o", info.param);
                             return std::string(name);
                         });

TEST(ListFileSave, NewFileFollowsUmask) {
    TemporaryDirectory directory;
    // The mask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the function early. A mode of 0666 under mask 027 gives 0640.
    const mode_t previous = ::umask(027);
    const ListFileWriteResult result =
        Save(directory / "devlist", kOldList, platform::DefaultFileCalls());
    ::umask(previous);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(ModeOf(directory / "devlist"), 0640u);
}

// A file created by the superuser belongs to the superuser, so without copying the owner a save
// would take the list away from its user.
TEST(ListFileSave, OwnerStays) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a file to someone else";
    }
    TemporaryDirectory directory;
    const auto path = directory / "devlist";
    WriteBytes(path, FileBytesOf(kOldList));
    // chown takes plain numbers, so no account with these ids is needed.
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);

    ASSERT_TRUE(Save(path, {"New| 00:00:00:00:00:01"}, platform::DefaultFileCalls()).ok());

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
}

TEST(ListFileSave, RemovesTemporariesOfEndedProcessesOnly) {
    TemporaryDirectory directory;
    const auto path = directory / "devlist";
    // No process can have the largest pid_t: the kernel's limit is far below it.
    const std::string ended = ".devlist.2147483647.tmp";
    // The parent process is certain to be running during the test, and its temporary may still be
    // in use.
    const std::string running = ".devlist." + std::to_string(::getppid()) + ".tmp";
    // Besides the running process's file, these are near misses that must stay: another list's
    // temporary, an id that is no number, an id with a leading zero, and a name without the
    // leading dot.
    const std::set<std::string> others = {running, ".other.2147483647.tmp", ".devlist.x.tmp",
                                          ".devlist.02147483647.tmp", "devlist.2147483647.tmp"};
    WriteBytes(directory / ended, "Half| 00:11");
    for (const std::string& name : others) {
        WriteBytes(directory / name, "");
    }
    // Signal 0 sends nothing and only tests whether the process exists. ESRCH confirms that the id
    // is unused, which the rest of the test relies on.
    ASSERT_EQ(::kill(2147483647, 0), -1);
    ASSERT_EQ(errno, ESRCH);

    ASSERT_TRUE(Save(path, kOldList, platform::DefaultFileCalls()).ok());

    std::set<std::string> expected = others;
    expected.insert("devlist");
    EXPECT_EQ(directory.names(), expected);
}

// Process ids are used again, so a file left by an ended process can carry the id of this one. It
// must neither block the save nor leak its bytes into the list.
TEST(ListFileSave, LeftoverWithOwnProcessIdIsReplaced) {
    TemporaryDirectory directory;
    const auto path = directory / "devlist";
    WriteBytes(directory / (".devlist." + std::to_string(::getpid()) + ".tmp"), "stale");

    ASSERT_TRUE(Save(path, kOldList, platform::DefaultFileCalls()).ok());

    EXPECT_EQ(ReadBytes(path), FileBytesOf(kOldList));
    EXPECT_EQ(directory.names(), std::set<std::string>{"devlist"});
}

}  // namespace
