// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>

#include "texts/Texts.h"

// Whom the list file code trusts with what it reads and writes: the user the program runs as,
// and the superuser, who can change anything anyway. A link, a file or a folder that anyone else
// can change is never followed, replaced or written into in silence.

// The user the program runs as, or the superuser.
bool TrustedOwner(uid_t owner);

// Why files in a folder must not be made or replaced by this user, as a text of the catalog
// that names the folder (kSharedFolder, kForeignFolder); none (id -1) when the folder is
// trusted: its owner is trusted, and no one else can change its entries (no write right for
// others, or the sticky bit, which keeps others from renaming or removing what they do not own).
// A folder writable by its group is trusted only when that group is the user's own (a group of
// the user's name with no other members).
TextId FolderRefusal(const struct stat& folder);

// The same for the folder of the user's own list, which must be the user's alone: owned by the
// user and writable by no one else, as a folder the program made (mode 0700) is.
TextId UserFolderRefusal(const struct stat& folder);
