// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/ConfigTrust.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "wol/Text.h"

namespace wol {
namespace {

// Judges whether a user other than the current one or root could alter a configuration file, from
// its owner, its mode and every folder above it. ConfigFileRefusal returns the reason as the end
// of a sentence that LoadConfig begins, or an empty string when it finds none.
bool TrustedUser(uid_t user) {
    return user == ::geteuid() || user == 0;
}

std::string NameOfUser(uid_t user) {
    // Holds the strings that `entry` points to, so the name is copied out before returning. A
    // failed lookup gives an empty name.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return entry.pw_name;
    }
    return {};
}

// A group whose write right gives no one else anything: the reader's or the superuser's primary
// group, listing no members but the reader and root.
bool GroupHasNoOthers(gid_t group) {
    if (group != ::getegid() && group != 0) {
        return false;
    }
    const std::string reader = NameOfUser(::geteuid());
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    // A group that cannot be looked up counts as having others in it.
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return false;
    }
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
        const std::string_view name(*member);
        if (name != reader && name != "root") {
            return false;
        }
    }
    return true;
}

bool OthersCanWrite(unsigned mode, gid_t group) {
    // The group is looked up only when its write bit is set and the file is not writable by
    // everyone.
    return (mode & S_IWOTH) != 0 || ((mode & S_IWGRP) != 0 && !GroupHasNoOthers(group));
}

std::string ModeText(unsigned mode) {
    char text[8];
    // The mask drops the file type: 0100664 is shown as "0664".
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

}  // namespace

std::string ConfigFileRefusal(const std::string& path, unsigned mode, uid_t owner, gid_t group) {
    if (!TrustedUser(owner)) {
        const std::string name = NameOfUser(owner);
        return "is owned by another user (" +
               (name.empty() ? "uid " + std::to_string(owner) : name) + ")";
    }
    if (OthersCanWrite(mode, group)) {
        return "can be changed by others (mode " + ModeText(mode) + ")";
    }
    // The folders the file is really in, links followed.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error) {
        return {};  // gone meanwhile: nothing more to look at
    }
    // Every level counts, since whoever can write to a folder can rename what it holds and put
    // something else there.
    for (std::filesystem::path folder = real.parent_path();; folder = folder.parent_path()) {
        struct stat above {};
        if (::stat(folder.c_str(), &above) != 0) {
            return "is in the folder " + Quote(folder.string(), 256) +
                   ", which cannot be looked at";
        }
        if (!TrustedUser(above.st_uid)) {
            return "is in the folder " + Quote(folder.string(), 256) + " of another user";
        }
        // In a sticky folder such as /tmp (mode 1777) others cannot rename or remove entries they
        // do not own, so its write bits do not matter.
        if ((above.st_mode & S_ISVTX) == 0 && OthersCanWrite(above.st_mode, above.st_gid)) {
            return "is in the folder " + Quote(folder.string(), 256) +
                   ", which others can change (mode " + ModeText(above.st_mode) + ")";
        }
        // The root is its own parent, so the climb ends once the root has been checked as well.
        if (folder == folder.parent_path()) {
            return {};
        }
    }
}

}  // namespace wol
