// SPDX-License-Identifier: GPL-3.0-or-later
// Where the wake command is looked up: the absolute folders of PATH in order, then the program's
// own folder; never the working directory, whatever PATH says.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "TemporaryFolder.h"
#include "platform/Execute.h"

namespace {

namespace fs = std::filesystem;

// A working directory with a command in it, and in a folder below it, and folders elsewhere;
// the test runs from the working directory.
class CommandFolders {
  public:
    CommandFolders() {
        for (const char* folder : {"work", "work/bin", "first", "second", "program"}) {
            fs::create_directories(root_ / folder);
        }
        for (const char* command :
             {"work/WakeOnLAN", "work/bin/WakeOnLAN", "second/WakeOnLAN", "program/WakeOnLAN"}) {
            WriteBytes(root_ / command, "#!/bin/sh\n");
            ::chmod((root_ / command).c_str(), 0755);
        }
        WriteBytes(root_ / "first" / "WakeOnLAN", "not executable");
        previous_ = fs::current_path();
        fs::current_path(root_ / "work");
    }
    ~CommandFolders() { fs::current_path(previous_); }
    fs::path operator/(const std::string& name) const { return root_ / name; }

  private:
    TemporaryFolder root_;
    fs::path previous_;
};

struct SearchCase {
    const char* label;
    std::string path;  // "@" stands for the test's root folder
    bool withProgramDir;
    std::string found;  // relative to the root; "" for none
    friend void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.label; }
};

class FindCommandCases : public testing::TestWithParam<SearchCase> {};

TEST_P(FindCommandCases, SkipsEverythingRelative) {
    const SearchCase& c = GetParam();
    const CommandFolders folders;
    std::string path = c.path;
    for (std::size_t at = path.find('@'); at != std::string::npos; at = path.find('@')) {
        path.replace(at, 1, (folders / "").string());
    }
    const platform::CommandSearch search{path, c.withProgramDir ? folders / "program" : fs::path()};
    const fs::path found = platform::FindCommand("WakeOnLAN", search);
    EXPECT_EQ(found, c.found.empty() ? fs::path() : folders / c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FindCommandCases,
    testing::Values(
        SearchCase{"FirstExecutableOnPath", "@first:@second", true, "second/WakeOnLAN"},
        SearchCase{"ProgramFolderLast", "@first", true, "program/WakeOnLAN"},
        SearchCase{"NowhereWithoutProgramFolder", "@first", false, ""},
        SearchCase{"EmptyEntrySkipped", ":@first", false, ""},
        SearchCase{"DotSkipped", ".:@first", false, ""},
        SearchCase{"RelativeFolderSkipped", "bin", false, ""},
        SearchCase{"RelativeSkippedThenAbsolute", "bin:.:@second", false, "second/WakeOnLAN"},
        SearchCase{"RelativeSkippedThenProgramFolder", "bin:.::", true, "program/WakeOnLAN"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FindCommand, NamesWithASlashAreNotLookedUp) {
    const CommandFolders folders;
    const platform::CommandSearch search{(folders / "second").string(), folders / "program"};
    EXPECT_EQ(platform::FindCommand("bin/WakeOnLAN", search), fs::path());
    EXPECT_EQ(platform::FindCommand("", search), fs::path());
}

}  // namespace
