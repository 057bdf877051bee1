// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#include "devices/ListFile.h"
#include "platform/FileCalls.h"

// Where the device list lives. A program folder whose bin/ its user can write keeps the list
// there: the build tree, a portable folder. The folder of an installed copy is not its user's
// to write, so the list is then the user's own, in the user's data folder; a list in the
// program folder is where a user who has none yet starts from (an administrator's starting
// list), and is never written.
struct ListFileLocation {
    std::filesystem::path file;          // read at start, saved to at the end
    std::filesystem::path startingList;  // read instead while `file` is not there; empty: none
    bool userFolder = false;  // `file` is in the user's data folder, made at the first save

    bool operator==(const ListFileLocation&) const = default;
};

// The list file of a program folder: bin/devlist.
std::filesystem::path ProgramFolderListPath(const std::filesystem::path& programDir);

// The list file for a program folder and the user's data folder ($XDG_DATA_HOME, or
// ~/.local/share; empty when the user has none): bin/devlist where the user can make and
// rename files in bin/ (which is what a save does), else <data folder>/dorvale/devlist with
// bin/devlist as its starting list.
ListFileLocation FindListFile(const std::filesystem::path& programDir,
                              const std::filesystem::path& dataFolder);

// Makes the folder of a list file in the user's data folder, with those above it that are
// missing, for the user alone (mode 0700). Nothing for a list in the program folder. Returns 0,
// or the errno of the failure.
int MakeListFolder(const ListFileLocation& location);

// Why the folder of a list in the user's data folder is not used (UserFolderRefusal): another
// user owns it, or others can write in it. Empty for a folder that is the user's alone, for one
// not made yet, and for a list in the program folder, whose folder the save checks itself.
ListFileReason UserListFolderRefusal(const ListFileLocation& location, platform::FileCalls& files);
