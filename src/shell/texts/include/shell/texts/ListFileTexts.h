// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/texts/CatText.h"

// Why the list file could not be read or saved, as the questions and notices about it say: "%1"
// is the file or folder, "%2" the system's reason.
namespace list_file_texts {
// Pairs each reason with its catalog number and its English wording, and kAll then gathers the
// pairs into one array in rising id order, 47 to 64. A caller picks the constant for the step that
// failed and fills in its markers. Where a text has both markers, the path has to come first and
// the system's reason second, since the markers are filled by position.
inline constexpr TextId kCannotOpen{47, "Cannot open %1: %2"};
inline constexpr TextId kCannotLookUp{48, "Cannot look up %1: %2"};
inline constexpr TextId kCannotRead{49, "Cannot read %1: %2"};
// From here to kIsNotRegular the kind of the file is itself the reason, so these texts have no
// "%2" to fill.
inline constexpr TextId kIsFolder{50, "Cannot read %1: it is a folder"};
inline constexpr TextId kIsNamedPipe{
    51, "Cannot read %1: it is a named pipe (FIFO), not a regular file"};
inline constexpr TextId kIsSocket{52, "Cannot read %1: it is a socket, not a regular file"};
inline constexpr TextId kIsDevice{53, "Cannot read %1: it is a device, not a regular file"};
inline constexpr TextId kIsNotRegular{54, "Cannot read %1: it is not a regular file"};
inline constexpr TextId kCannotFollow{55, "Cannot follow %1: %2"};
inline constexpr TextId kCannotSaveTo{56, "Cannot save to %1: %2"};
inline constexpr TextId kCannotCreateTemporary{57, "Cannot create a temporary file in %1: %2"};
inline constexpr TextId kCannotKeepPermissions{58, "Cannot keep the permissions of %1: %2"};
inline constexpr TextId kCannotWrite{59, "Cannot write %1: %2"};
inline constexpr TextId kCannotFlush{60, "Cannot flush %1 to disk: %2"};
inline constexpr TextId kCannotFinish{61, "Cannot finish writing %1: %2"};
inline constexpr TextId kCannotReplace{62, "Cannot replace %1: %2"};
// The new content is already in place when this applies, so it must not be shown as a failed save.
inline constexpr TextId kFolderNotFlushed{63,
                                          "Saved %1, but cannot flush its directory to disk: %2"};
inline constexpr TextId kChangedSinceRead{64, "Another program changed %1 since it was read"};

// Repeats the constants by name: a text added above stays out of the array until it is listed here
// too.
inline constexpr TextId kAll[] = {kCannotOpen,    kCannotLookUp,          kCannotRead,
                                  kIsFolder,      kIsNamedPipe,           kIsSocket,
                                  kIsDevice,      kIsNotRegular,          kCannotFollow,
                                  kCannotSaveTo,  kCannotCreateTemporary, kCannotKeepPermissions,
                                  kCannotWrite,   kCannotFlush,           kCannotFinish,
                                  kCannotReplace, kFolderNotFlushed,      kChangedSinceRead};
}  // namespace list_file_texts
