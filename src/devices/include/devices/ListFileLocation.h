// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <vector>

#include "devices/ListFile.h"
#include "platform/FileCalls.h"

// Where the device list lives. A portable program folder (the build tree, a folder the user
// made) keeps the list in its bin/ where its user can write there. An installed one never
// has a list written into it: every user, root too, keeps the list in the user's data
// folder, and starts from the administrator's list while there is none. A portable folder
// that its user cannot write starts from its own bin/devlist instead.
struct ListFileLocation {
    std::filesystem::path file;          // read at start, saved to at the end
    std::filesystem::path startingList;  // read instead while `file` is not there; empty: none
    bool userFolder = false;  // `file` is in the user's data folder, made at the first save

    bool operator==(const ListFileLocation&) const = default;
};

// The list file of a program folder: bin/devlist.
std::filesystem::path ProgramFolderListPath(const std::filesystem::path& programDir);

// The file that an install writes in the program folder it makes: one line, the folder's
// absolute path as installed. A folder is an install's when that file names the folder
// itself; the build tree has no such file, and a copy made elsewhere names another folder.
inline constexpr const char* kInstalledMarker = "installed";
bool IsInstalledProgramFolder(const std::filesystem::path& programDir);

// The list file for a program folder, the user's data folder ($XDG_DATA_HOME, or
// ~/.local/share; empty when the user has none) and the system's configuration folders
// ($XDG_CONFIG_DIRS, most important first):
// - an installed folder: <data folder>/dorvale/devlist, starting from the first of
//   <configuration folder>/dorvale/devlist that is there, else from the folder's bin/devlist
//   (where earlier versions kept root's list);
// - a portable folder: bin/devlist where the user can make and rename files in bin/ (which is
//   what a save does), else <data folder>/dorvale/devlist starting from bin/devlist.
// Without a data folder the list is bin/devlist.
ListFileLocation FindListFile(const std::filesystem::path& programDir,
                              const std::filesystem::path& dataFolder,
                              const std::vector<std::filesystem::path>& configFolders);

// Makes the folder of a list file in the user's data folder, with those above it that are
// missing, for the user alone (mode 0700). Nothing for a list in the program folder. Returns 0,
// or the errno of the failure.
int MakeListFolder(const ListFileLocation& location);

// Why the folder of a list in the user's data folder is not used (UserFolderRefusal): another
// user owns it, or others can write in it. Empty for a folder that is the user's alone, for one
// not made yet, and for a list in the program folder, whose folder the save checks itself.
ListFileReason UserListFolderRefusal(const ListFileLocation& location, platform::FileCalls& files);
