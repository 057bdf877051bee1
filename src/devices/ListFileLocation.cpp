// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/ListFileLocation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "devices/ListFileTrust.h"

namespace fs = std::filesystem;

fs::path ProgramFolderListPath(const fs::path& programDir) {
    return programDir / "bin" / "devlist";
}

bool IsInstalledProgramFolder(const fs::path& programDir) {
    std::ifstream marker(programDir / kInstalledMarker);
    std::string named;
    if (!std::getline(marker, named) || named.empty() || named.front() != '/') {
        return false;
    }
    // The same folder, also when either path goes through a link.
    std::error_code error;
    return fs::equivalent(named, programDir, error) && !error;
}

ListFileLocation FindListFile(const fs::path& programDir, const fs::path& dataFolder,
                              const std::vector<fs::path>& configFolders) {
    const fs::path own = ProgramFolderListPath(programDir);
    if (dataFolder.empty()) {
        return {.file = own, .startingList = {}, .userFolder = false};
    }
    const fs::path users = dataFolder / "dorvale" / "devlist";
    if (IsInstalledProgramFolder(programDir)) {
        for (const fs::path& folder : configFolders) {
            const fs::path administrators = folder / "dorvale" / "devlist";
            if (::access(administrators.c_str(), F_OK) == 0) {
                return {.file = users, .startingList = administrators, .userFolder = true};
            }
        }
        return {.file = users, .startingList = own, .userFolder = true};
    }
    // A save makes a temporary file in bin/ and renames it over the list: it needs to write
    // and search the folder, with the rights the program runs with. A read-only mount says
    // no here as well.
    const fs::path bin = own.parent_path();
    if (::faccessat(AT_FDCWD, bin.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
        return {.file = own, .startingList = {}, .userFolder = false};
    }
    return {.file = users, .startingList = own, .userFolder = true};
}

int MakeListFolder(const ListFileLocation& location) {
    if (!location.userFolder) {
        return 0;
    }
    // The folders from the top down that are missing.
    std::vector<fs::path> missing;
    struct stat info {};
    for (fs::path folder = location.file.parent_path();
         !folder.empty() && ::stat(folder.c_str(), &info) != 0; folder = folder.parent_path()) {
        if (errno != ENOENT) {
            return errno;
        }
        missing.push_back(folder);
        if (folder == folder.parent_path()) {
            break;
        }
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (::mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    return 0;
}

ListFileReason UserListFolderRefusal(const ListFileLocation& location, platform::FileCalls& files) {
    if (!location.userFolder) {
        return {};
    }
    const fs::path folder = location.file.parent_path();
    struct stat info {};
    if (files.lstat(folder.c_str(), &info) != 0) {
        return {};  // not there yet: the first save makes it, for the user alone
    }
    // A link there is someone's way of putting the list elsewhere: only the user's own folder.
    if (S_ISLNK(info.st_mode) &&
        (!TrustedOwner(info.st_uid) || files.stat(folder.c_str(), &info) != 0)) {
        return {texts::kForeignFolder, folder.string(), {}};
    }
    if (const TextId refusal = UserFolderRefusal(info); refusal.id >= 0) {
        return {refusal, folder.string(), {}};
    }
    return {};
}
