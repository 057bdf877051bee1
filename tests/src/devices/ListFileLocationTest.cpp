// SPDX-License-Identifier: GPL-3.0-or-later
// Where the list lives: in the program folder when the user can save there, else in the user's
// data folder with the program folder's list to start from; and that data folder made for the
// user alone. What a user who cannot write the program folder sees end to end is the installed
// copy test's (tests/kinds/xserver).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TemporaryFolder.h"
#include "devices/ListFileLocation.h"

namespace {

namespace fs = std::filesystem;

TEST(ListFileLocation, IsTheProgramFoldersWhereTheUserCanSaveThere) {
    TemporaryFolder folder;
    fs::create_directories(folder / "program" / "bin");
    const fs::path data = folder / "data";
    struct Case {
        const char* name;
        fs::path programDir;
        fs::path dataFolder;
        ListFileLocation expected;
    };
    const Case cases[] = {
        {"bin/ that can be written",
         folder / "program",
         data,
         {folder / "program" / "bin" / "devlist", {}, false}},
        {"no data folder known",
         folder / "nowhere",
         {},
         {folder / "nowhere" / "bin" / "devlist", {}, false}},
        // No bin/ to save in: the user's own list, with nothing there to start from.
        {"no bin/",
         folder / "nowhere",
         data,
         {data / "dorvale" / "devlist", folder / "nowhere" / "bin" / "devlist", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindListFile(c.programDir, c.dataFolder), c.expected);
    }
}

TEST(ListFileLocation, TheUsersFolderIsMadeForTheUserAlone) {
    TemporaryFolder folder;
    const ListFileLocation location{
        folder / "home" / ".local" / "share" / "dorvale" / "devlist", {}, true};
    ASSERT_EQ(MakeListFolder(location), 0);
    for (const fs::path& made :
         {folder / "home", folder / "home" / ".local", folder / "home" / ".local" / "share",
          folder / "home" / ".local" / "share" / "dorvale"}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
    }
    // Once there, it is left as it is.
    fs::permissions(location.file.parent_path(),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(MakeListFolder(location), 0);
    EXPECT_EQ(fs::status(location.file.parent_path()).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // A program folder's list has no folder to make.
    EXPECT_EQ(MakeListFolder({folder / "elsewhere" / "bin" / "devlist", {}, false}), 0);
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

}  // namespace
