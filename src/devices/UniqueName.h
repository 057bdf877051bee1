// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Names for the files the list file code makes beside the list, which no one can guess ahead:
// each is made with O_EXCL and O_NOFOLLOW, and a name already taken is never reused but drawn
// again, up to kNameTries times.
inline constexpr int kNameTries = 100;

// Eight letters and digits from the kernel's random source.
std::string RandomNamePart();

// Whether `part` could be one that RandomNamePart made.
bool LooksLikeRandomNamePart(std::string_view part);
