// SPDX-License-Identifier: GPL-3.0-or-later
// What the list file reader does with things that are not regular files, and how a save tells
// that another program changed the file since this run read or wrote it.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ListFiles.h"
#include "TemporaryFolder.h"
#include "devices/ListFile.h"
#include "devices/ListFileStamp.h"

namespace {

namespace fs = std::filesystem;

platform::FileCalls& Files() {
    return platform::DefaultFileCalls();
}

// Fails the test program loudly, rather than hanging it, should a read block.
class HangGuard {
  public:
    HangGuard() { ::alarm(30); }
    ~HangGuard() { ::alarm(0); }
};

struct SpecialFile {
    const char* label;
    std::function<void(const fs::path&)> make;
    const char* reason;  // what the reason says the file is
    friend void PrintTo(const SpecialFile& c, std::ostream* out) { *out << c.label; }
};

class ListFileNotRegular : public testing::TestWithParam<SpecialFile> {};

TEST_P(ListFileNotRegular, IsUnreadableAtOnceWithItsKind) {
    TemporaryFolder directory;
    const fs::path path = directory / "devlist";
    GetParam().make(path);
    Entries loaded;
    const HangGuard guard;
    const ListFileReadResult result = Load(path, loaded, Files());
    EXPECT_EQ(result.status, ListFileReadStatus::Unreadable);
    EXPECT_TRUE(loaded.empty());
    EXPECT_NE(result.reason.english().find(path.string()), std::string::npos)
        << result.reason.english();
    EXPECT_NE(result.reason.english().find(GetParam().reason), std::string::npos)
        << result.reason.english();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ListFileNotRegular,
    testing::Values(
        // No writer ever opens it: an open that waits for one never returns.
        SpecialFile{"NamedPipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                    "named pipe"},
        SpecialFile{"Socket",
                    [](const fs::path& p) {
                        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                        sockaddr_un address{};
                        address.sun_family = AF_UNIX;
                        ASSERT_LT(p.string().size(), sizeof address.sun_path);
                        p.string().copy(address.sun_path, sizeof address.sun_path - 1);
                        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address),
                                  0);
                        ::close(fd);
                    },
                    "socket"},
        // A link to a device: the device is never opened.
        SpecialFile{"Device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
                    "device"},
        SpecialFile{"Folder", [](const fs::path& p) { fs::create_directory(p); }, "folder"}),
    [](const auto& info) { return std::string(info.param.label); });

// Sets the file's modification time to `seconds` ago.
void Age(const fs::path& path, int seconds) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(ListFileStamp, OnlyAFileWrittenAMomentAgoIsHashedOnLoad) {
    TemporaryFolder directory;
    const fs::path path = directory / "devlist";
    WriteBytes(path, "a\nb\n");
    Entries loaded;
    EXPECT_TRUE(Load(path, loaded, Files()).stamp.hash.has_value());
    Age(path, 3600);
    loaded.clear();
    const ListFileReadResult old = Load(path, loaded, Files());
    EXPECT_TRUE(old.stamp.present);
    EXPECT_FALSE(old.stamp.hash.has_value());
}

struct ChangeCase {
    const char* label;
    bool oldFile;  // the file was written long before it was read: no hash to fall back on
    std::function<void(const fs::path&)> otherProgram;
    ListFileChange seen;
    friend void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.label; }
};

class ListFileChangedOnDisk : public testing::TestWithParam<ChangeCase> {};

TEST_P(ListFileChangedOnDisk, IsToldFromTheStampOrTheBytes) {
    const ChangeCase& c = GetParam();
    TemporaryFolder directory;
    const fs::path path = directory / "devlist";
    WriteBytes(path, "Office| 00:1a:2b:3c:4d:5e\n");
    if (c.oldFile) {
        Age(path, 3600);
    }
    Entries loaded;
    const ListFileReadResult read = Load(path, loaded, Files());
    c.otherProgram(path);
    if (c.oldFile && c.seen == ListFileChange::Changed) {
        // Within the clock tick of the old stamp would be no change at all: keep it apart.
        struct stat info {};
        ::stat(path.c_str(), &info);
        ASSERT_FALSE(info.st_mtim.tv_sec == read.stamp.modified.tv_sec &&
                     info.st_mtim.tv_nsec == read.stamp.modified.tv_nsec);
    }
    EXPECT_EQ(CompareWithDisk(path, read.stamp, Files()), c.seen);
}

void SameSizeInPlace(const fs::path& path) {
    // The same length, the same file, at once: within the tick its stamps may well not change.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "Garage", 6, 0), 6);
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ListFileChangedOnDisk,
    testing::Values(
        ChangeCase{"Untouched", false, [](const fs::path&) {}, ListFileChange::Unchanged},
        ChangeCase{"OldAndUntouched", true, [](const fs::path&) {}, ListFileChange::Unchanged},
        ChangeCase{"RewrittenInPlaceAtOnce", false, SameSizeInPlace, ListFileChange::Changed},
        ChangeCase{"OldRewrittenInPlace", true, SameSizeInPlace, ListFileChange::Changed},
        ChangeCase{"ReplacedByAnother", true,
                   [](const fs::path& p) {
                       WriteBytes(p.string() + ".new", "Office| 00:1a:2b:3c:4d:5e\n");
                       fs::rename(p.string() + ".new", p);
                   },
                   ListFileChange::Changed},
        ChangeCase{"Appended", true,
                   [](const fs::path& p) {
                       std::ofstream(p, std::ios::app) << "Lamp| 00:11:22:33:44:55\n";
                   },
                   ListFileChange::Changed},
        ChangeCase{"Removed", true, [](const fs::path& p) { fs::remove(p); },
                   ListFileChange::Gone}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ListFileStamp, FileCreatedWhereThereWasNoneIsAChange) {
    TemporaryFolder directory;
    const fs::path path = directory / "devlist";
    Entries loaded;
    const ListFileReadResult read = Load(path, loaded, Files());
    ASSERT_EQ(read.status, ListFileReadStatus::Missing);
    EXPECT_EQ(CompareWithDisk(path, read.stamp, Files()), ListFileChange::Unchanged);
    WriteBytes(path, "Other| 00:00:5e:00:53:01\n");
    EXPECT_EQ(CompareWithDisk(path, read.stamp, Files()), ListFileChange::Changed);
}

// For either way a list hands its entries to the save: one by one, or as runs of whole lines
// (short runs gathered, long ones written as they stand, the hash worked out alongside).
TEST(ListFileStamp, SavedFileIsKnownUntilAnotherProgramWritesIt) {
    Entries entries{"Office| 00:1a:2b:3c:4d:5e", "", "Lamp| "};
    for (int i = 0; i < 4000; ++i) {
        entries.push_back("Device " + std::to_string(i) + "| 00:11:22:33:44:55");
    }
    const std::string bytes = BytesOf(entries);
    std::vector<std::size_t> starts{0};
    for (const std::string& entry : entries) {
        starts.push_back(starts.back() + entry.size() + 1);
    }
    // The first three entries one by one, then one run of more than 64 KiB, then the rest.
    const ListLineRuns runs = [&](std::size_t first, std::size_t& count) {
        count = first == 3 ? 3000 : 1;
        count = std::min(count, entries.size() - first);
        return std::string_view(bytes).substr(starts[first], starts[first + count] - starts[first]);
    };
    for (const bool asRuns : {false, true}) {
        SCOPED_TRACE(asRuns ? "as runs of lines" : "one entry at a time");
        TemporaryFolder directory;
        const fs::path path = directory / "devlist";
        const ListFileWriteResult saved = asRuns
                                              ? WriteListFile(path, entries.size(), runs, Files())
                                              : Save(path, entries, Files());
        ASSERT_TRUE(saved.ok()) << saved.reason.english();
        EXPECT_EQ(ReadBytes(path), bytes);
        EXPECT_EQ(CompareWithDisk(path, saved.stamp, Files()), ListFileChange::Unchanged);
        SameSizeInPlace(path);
        EXPECT_EQ(CompareWithDisk(path, saved.stamp, Files()), ListFileChange::Changed);
    }
}

TEST(ListFileStamp, SaveExpectingTheOldFileLeavesAChangedOneAlone) {
    TemporaryFolder directory;
    const fs::path path = directory / "devlist";
    WriteBytes(path, "Office| 00:1a:2b:3c:4d:5e\n");
    Entries loaded;
    const ListFileReadResult read = Load(path, loaded, Files());
    const Entries mine{"Mine| 00:00:5e:00:53:02"};

    ListFileWriteResult saved = WriteListFile(
        path, 1, [&](std::size_t i) -> std::string_view { return mine[i]; }, Files(), &read.stamp);
    ASSERT_TRUE(saved.ok()) << saved.reason.english();
    EXPECT_EQ(ReadBytes(path), BytesOf(mine));

    WriteBytes(path, "Theirs| 00:00:5e:00:53:03\n");
    saved = WriteListFile(
        path, 1, [&](std::size_t i) -> std::string_view { return mine[i]; }, Files(), &saved.stamp);
    EXPECT_EQ(saved.failedStep, ListFileSaveStep::Changed);
    EXPECT_NE(saved.reason.english().find(path.string()), std::string::npos)
        << saved.reason.english();
    EXPECT_EQ(ReadBytes(path), "Theirs| 00:00:5e:00:53:03\n");
    EXPECT_EQ(NamesIn(directory.path()), std::set<std::string>{"devlist"});
}

TEST(ListFileSave, FileItsOwnerCouldNotReadBecomesReadable) {
    TemporaryFolder directory;
    const fs::path path = directory / "devlist";
    WriteBytes(path, "Office| 00:1a:2b:3c:4d:5e\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ASSERT_TRUE(Save(path, {"New| 00:00:5e:00:53:01"}, Files()).ok());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0700, 0600u);
    EXPECT_EQ(info.st_mode & 0077, 0u);  // nobody else gains anything
}

}  // namespace
