// SPDX-License-Identifier: GPL-3.0-or-later
// Where the list lives: in a portable program folder when the user can save there, else (and
// always for an installed one) in the user's data folder with a list to start from; and that
// data folder made for the user alone. What a user who cannot write the program folder sees end to
// end is the installed copy test's (tests/kinds/xserver).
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
        EXPECT_EQ(FindListFile(c.programDir, c.dataFolder, {}), c.expected);
    }
}

// An installed folder, even one its user can write (root's, or a per-user install), keeps no
// list: the user's own, starting from the administrator's along the configuration folders, else
// from the list an earlier version kept in bin/. A copy of an installed folder elsewhere, which
// still has the mark naming the folder it came from, is a portable folder.
TEST(ListFileLocation, AnInstalledFolderKeepsEveryUsersListInTheirDataFolder) {
    TemporaryFolder folder;
    const fs::path installed = folder / "usr" / "lib" / "dorvale";
    const fs::path copy = folder / "copy";
    for (const fs::path& program : {installed, copy}) {
        fs::create_directories(program / "bin");
        WriteBytes(program / kInstalledMarker, installed.string() + "\n");
    }
    fs::create_directory_symlink(installed, folder / "link");
    const fs::path data = folder / "data";
    const fs::path users = data / "dorvale" / "devlist";
    const fs::path etc = folder / "etc" / "xdg";
    const fs::path site = folder / "site";
    fs::create_directories(site / "dorvale");
    WriteBytes(site / "dorvale" / "devlist", "NAS| 00:11:22:33:44:55\n");
    struct Case {
        const char* name;
        fs::path programDir;
        std::vector<fs::path> configFolders;
        ListFileLocation expected;
    };
    const Case cases[] = {
        {"no administrator's list", installed, {etc}, {users, installed / "bin" / "devlist", true}},
        {"the first administrator's list along the folders",
         installed,
         {etc, site},
         {users, site / "dorvale" / "devlist", true}},
        {"reached through a link",
         folder / "link",
         {},
         {users, folder / "link" / "bin" / "devlist", true}},
        {"a copy made elsewhere", copy, {site}, {copy / "bin" / "devlist", {}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindListFile(c.programDir, data, c.configFolders), c.expected);
    }
    // A mark that names no folder, or a relative one, makes no install.
    for (const char* mark : {"", "\n", "usr/lib/dorvale\n"}) {
        WriteBytes(copy / kInstalledMarker, mark);
        EXPECT_FALSE(IsInstalledProgramFolder(copy)) << mark;
    }
    EXPECT_FALSE(IsInstalledProgramFolder(folder / "nowhere"));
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
