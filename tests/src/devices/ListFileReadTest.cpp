// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>

#include "FaultyFileCalls.h"
#include "ListFiles.h"
#include "TemporaryFolder.h"
#include "devices/ListFile.h"

namespace {

using namespace std::string_literals;

// Checks how a list of entries goes to a file and back, byte for byte, and what a load reports
// when the file is missing, odd or fails under it. The round trips save entries, compare the
// file's bytes, then load them again; the line tests start from raw bytes instead. The failure
// tests put a FaultyFileCalls between Load and the file, and check that the entries handed over
// are a true beginning of the list. Each parameterized case carries a label, which serves both as
// the test's name and as its printed form.
struct RoundTripCase {
    const char* label;
    Entries entries;
    // Numbered entries added at the end; made when the test runs, not for every test program.
    std::size_t numberedEntries = 0;
    // GoogleTest finds this function through the argument's type. Without it, a case would be
    // printed as the raw bytes of the object.
    friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.label; }
};

class ListFileRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ListFileRoundTrip, SavedListLoadsBackUnchanged) {
    Entries entries = GetParam().entries;
    const Entries numbered = NumberedEntries(GetParam().numberedEntries);
    // The numbered entries follow the fixed ones, so "ManyLines" comes to 100,001 entries with
    // "first" at the front.
    entries.insert(entries.end(), numbered.begin(), numbered.end());
    TemporaryFolder directory;
    const auto path = directory / "devlist";
    platform::FileCalls& files = platform::DefaultFileCalls();

    const ListFileWriteResult saved = Save(path, entries, files);
    ASSERT_TRUE(saved.ok()) << saved.reason.english();
    const std::string bytes = BytesOf(entries);
    // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, because a mismatch would otherwise
    // print both texts, which run to megabytes in the larger cases.
    EXPECT_TRUE(ReadBytes(path) == bytes);

    Entries loaded;
    const ListFileReadResult result = Load(path, loaded, files);
    EXPECT_EQ(result.status, ListFileReadStatus::Loaded);
    EXPECT_TRUE(loaded == entries);
    EXPECT_EQ(result.entries, entries.size());
    EXPECT_EQ(result.bytes, bytes.size());
    // The saved list must be the only name in the folder: a save leaves no helper file behind.
    EXPECT_EQ(NamesIn(directory.path()), std::set<std::string>{"devlist"});
}

// The s suffix matters in "ZeroBytes": it makes a std::string of the literal's full length, while
// a plain literal would end at the first zero byte. "LineLongerThanBlocks" has a line of 3 << 20 =
// 3,145,728 bytes between two short ones, so a line that is put together from several reads must
// not disturb its neighbours.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListFileRoundTrip,
    testing::Values(RoundTripCase{"Empty", {}},
                    RoundTripCase{"Plain", {"Office| 00:1a:2b:3c:4d:5e", "PC | 00:11:22:33:44:55"}},
                    RoundTripCase{"CarriageReturnsKept",
                                  {"Office| 00:1a:2b:3c:4d:5e\r", "\r", "a\rb"}},
                    RoundTripCase{"EmptyLines", {"", "a", "", ""}},
                    RoundTripCase{"LongLine", {std::string(10'000, 'x'), "after"}},
                    RoundTripCase{"LineLongerThanBlocks", {"a", std::string(3 << 20, 'y'), "b"}},
                    RoundTripCase{"ManyLines", {"first"}, 100'000},
                    RoundTripCase{"ZeroBytes", {"a\0b| 00"s, "\0"s}},
                    RoundTripCase{"BytesOutsideUtf8", {"\xFF\xFE| \xC0\xAF", "\xED\xA0\x80"}}),
    [](const auto& info) { return std::string(info.param.label); });

struct ReadCase {
    const char* label;
    // A std::string and not a char pointer, so that the file's contents may include a zero byte.
    std::string bytes;
    Entries entries;
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.label; }
};

class ListFileLines : public testing::TestWithParam<ReadCase> {};

// A line feed ends an entry and does not start another: "a\nb" and "a\nb\n" both give two entries,
// and a lone "\n" gives one empty entry. Only a file with no bytes gives none.
TEST_P(ListFileLines, EveryLineIsAnEntry) {
    const ReadCase& c = GetParam();
    TemporaryFolder directory;
    WriteBytes(directory / "devlist", c.bytes);
    Entries loaded;
    const ListFileReadResult result =
        Load(directory / "devlist", loaded, platform::DefaultFileCalls());
    EXPECT_EQ(result.status, ListFileReadStatus::Loaded);
    EXPECT_TRUE(loaded == c.entries);
    // Depends on the bytes and not on visible text: a file with a single line feed counts as
    // something read.
    EXPECT_EQ(result.anythingRead(), !c.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ListFileLines,
                         testing::Values(ReadCase{"Empty", "", {}},
                                         ReadCase{"NoFinalLineFeed", "a", {"a"}},
                                         ReadCase{"LastLineWithoutLineFeed", "a\nb", {"a", "b"}},
                                         ReadCase{"OnlyLineFeed", "\n", {""}},
                                         ReadCase{"EmptyLines", "\n\n", {"", ""}},
                                         ReadCase{"CrLf", "a\r\nb\r\n", {"a\r", "b\r"}},
                                         ReadCase{"ZeroByte", "a\0b\n"s, {"a\0b"s}},
                                         ReadCase{"UnendedLineAcrossBlocks",
                                                  "a\n" + std::string(3 << 20, 'z'),
                                                  {"a", std::string(3 << 20, 'z')}}),
                         [](const auto& info) { return std::string(info.param.label); });

// A missing file has a status of its own, apart from Unreadable, so a caller can tell a first
// start from a list that exists but could not be read.
TEST(ListFileRead, MissingFileIsAnEmptyList) {
    TemporaryFolder directory;
    Entries loaded;
    const ListFileReadResult result =
        Load(directory / "devlist", loaded, platform::DefaultFileCalls());
    EXPECT_EQ(result.status, ListFileReadStatus::Missing);
    EXPECT_TRUE(loaded.empty());
    EXPECT_FALSE(result.anythingRead());
}

TEST(ListFileRead, FileWithoutFinalLineFeedGetsOneWhenSaved) {
    TemporaryFolder directory;
    const auto path = directory / "devlist";
    WriteBytes(path, "a\nb");
    Entries loaded;
    Load(path, loaded, platform::DefaultFileCalls());
    ASSERT_TRUE(Save(path, loaded, platform::DefaultFileCalls()).ok());
    // Loading does not keep whether the last line was ended, and saving ends each entry with a
    // line feed, so "a\nb" grows by one byte.
    EXPECT_EQ(ReadBytes(path), "a\nb\n");
}

TEST(ListFileRead, DirectoryIsUnreadable) {
    TemporaryFolder directory;
    Entries loaded;
    const ListFileReadResult result = Load(directory.path(), loaded, platform::DefaultFileCalls());
    EXPECT_EQ(result.status, ListFileReadStatus::Unreadable);
    // On Linux, reading from a directory fails with EISDIR. The system's error number must come
    // through, not just the status.
    EXPECT_EQ(result.error, EISDIR);
}

// The fault a read meets: calls of one kind failing, or the reads stopping at a byte.
struct ReadFault {
    FileCall call;
    int error;
    int callsBefore = 0;
    // The cases that end Unreadable leave this at -1. The two interrupted cases set 1 and 2, after
    // which the load must succeed.
    int times = -1;
    // When this is set, the test uses only it and the error; call, callsBefore and times are then
    // not looked at.
    std::uint64_t bytesBefore = 0;  // not 0: the reads stop there
};

struct ReadFailureCase {
    const char* label;
    ReadFault failure;
    ListFileReadStatus status;
    bool someEntries;  // were some, but not all, entries appended
    friend void PrintTo(const ReadFailureCase& c, std::ostream* out) { *out << c.label; }
};

class ListFileReadFailure : public testing::TestWithParam<ReadFailureCase> {};

// A load that gets past its fault must deliver the full list. One that does not must name the
// error and the path, and may leave behind only entries from the start of the list.
TEST_P(ListFileReadFailure, ReportsWhatWasRead) {
    const ReadFailureCase& c = GetParam();
    TemporaryFolder directory;
    const auto path = directory / "devlist";
    const Entries entries = NumberedEntries(50'000);  // some 1.6 MB: more than one block
    WriteBytes(path, BytesOf(entries));
    FaultyFileCalls files;
    // The two kinds of fault exclude each other: one is placed by a position in the file, the
    // other by counting calls.
    if (c.failure.bytesBefore > 0) {
        files.failReadsAfter(c.failure.bytesBefore, c.failure.error);
    } else {
        files.failCall(c.failure.call, c.failure.error, c.failure.callsBefore, c.failure.times);
    }

    Entries loaded;
    const ListFileReadResult result = Load(path, loaded, files);

    EXPECT_EQ(result.status, c.status);
    // Checked for both outcomes: even after a failure the reported count must match what was
    // appended to the list.
    EXPECT_EQ(result.entries, loaded.size());
    if (c.status == ListFileReadStatus::Loaded) {
        EXPECT_TRUE(loaded == entries);
        // The checks below are about a failed load, so someEntries has no effect in a case that
        // expects Loaded.
        return;
    }
    EXPECT_EQ(result.error, c.failure.error);
    // The message shown to the user has to name the file concerned, so the path must occur
    // somewhere in it.
    EXPECT_NE(result.reason.english().find(path.string()), std::string::npos)
        << result.reason.english();
    EXPECT_EQ(result.anythingRead(), c.someEntries);
    EXPECT_EQ(!loaded.empty(), c.someEntries);
    // The fault comes before the end of the file, so a full list here would mean that it never
    // took effect.
    EXPECT_LT(loaded.size(), entries.size());
    // What did arrive is the start of the list, whole entries only.
    EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), entries.begin()));
}

// "ReadFailsMidFile" stops at byte 1,100,000 of some 1.6 million, so entries have arrived by then
// but not the whole list. EINTR only means that a signal broke into the call: the two interrupted
// cases expect Load to try again and finish, where EACCES and EIO end it.
INSTANTIATE_TEST_SUITE_P(
    Failures, ListFileReadFailure,
    testing::Values(
        ReadFailureCase{
            "OpenRefused", {FileCall::Open, EACCES}, ListFileReadStatus::Unreadable, false},
        ReadFailureCase{
            "ReadFailsAtOnce", {FileCall::Read, EIO}, ListFileReadStatus::Unreadable, false},
        ReadFailureCase{"ReadFailsMidFile",
                        {.call = FileCall::Read, .error = EIO, .bytesBefore = 1'100'000},
                        ListFileReadStatus::Unreadable,
                        true},
        ReadFailureCase{"OpenInterrupted",
                        {.call = FileCall::Open, .error = EINTR, .times = 1},
                        ListFileReadStatus::Loaded,
                        true},
        ReadFailureCase{"ReadInterrupted",
                        {.call = FileCall::Read, .error = EINTR, .callsBefore = 1, .times = 2},
                        ListFileReadStatus::Loaded,
                        true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
