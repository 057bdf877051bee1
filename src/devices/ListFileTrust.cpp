// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/ListFileTrust.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A group that only the user can be in: a user private group, named after the user, with no
// other members listed.
bool GroupIsTheUsersOwn(gid_t group) {
    std::vector<char> buffer(16384);
    struct passwd user {};
    struct passwd* foundUser = nullptr;
    if (::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size(), &foundUser) != 0 ||
        foundUser == nullptr) {
        return false;
    }
    // Copied because pw_name points into the buffer, which getgrgid_r below overwrites.
    const std::string name = user.pw_name;
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || name != entry.gr_name) {
        return false;
    }
    // An empty list passes, as does one naming only the user.
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (name != *member) {
            return false;
        }
    }
    return true;
}

// Mode 0775 counts as writable by others unless the group is the user's own; 0777 counts whatever
// the group.
bool OthersCanWrite(const struct stat& folder) {
    if ((folder.st_mode & S_IWOTH) != 0) {
        return true;
    }
    return (folder.st_mode & S_IWGRP) != 0 && !GroupIsTheUsersOwn(folder.st_gid);
}

}  // namespace

bool TrustedOwner(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

TextId FolderRefusal(const struct stat& folder) {
    if (!TrustedOwner(folder.st_uid)) {
        return texts::kForeignFolder;
    }
    // In a sticky folder, such as one with mode 1777, others can add files but not rename or
    // remove the user's, so their write access is accepted.
    if ((folder.st_mode & S_ISVTX) == 0 && OthersCanWrite(folder)) {
        return texts::kSharedFolder;
    }
    // A negative id means no refusal: CheckReplaceable tests for id >= 0.
    return {-1, ""};
}

// Stricter than FolderRefusal: an ordinary user is refused a superuser's folder, and the sticky
// bit excuses nothing.
TextId UserFolderRefusal(const struct stat& folder) {
    if (folder.st_uid != ::geteuid()) {
        return texts::kForeignFolder;
    }
    if (OthersCanWrite(folder)) {
        return texts::kSharedFolder;
    }
    return {-1, ""};
}
