// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a configuration file may be trusted: it says where wakes go and may hold a password,
// so a file that someone other than the reader or the superuser can change is not used.
#pragma once

#include <sys/types.h>

#include <string>

namespace wol {

// Why the configuration file at `path`, opened and found to have `mode`, `owner` and `group`,
// must not be
// used: "is owned by user 1001", "can be changed by others (mode 0666)", "is in the folder /x,
// which others can change"; empty when only the reader and the superuser can change it and every
// folder above it. A folder others can write but with the sticky bit (/tmp) keeps them from
// replacing what is not theirs, and passes. A group's write right counts as others' unless the
// group is the reader's own or the superuser's, with no other members.
std::string ConfigFileRefusal(const std::string& path, unsigned mode, uid_t owner, gid_t group);

}  // namespace wol
