// SPDX-License-Identifier: GPL-3.0-or-later
// The help window. Program code sees only this function, not the toolkit behind it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace platform {

class Catalog;

struct HelpOptions {
    const Catalog* catalog = nullptr;  // the viewer's own texts; may be null
    // Where the viewer's place on the screen is kept; not kept when empty.
    std::string settingsGroup = {};
    // Whether the place is still to be kept when the viewer closes; always, when empty.
    std::function<bool()> keepsPlace = {};
    // A node the file lacks shows the contents instead of a note.
    bool contentsWhenMissing = false;
};

// Shows the help file at `node` (its contents node when empty) in a window of its own, which
// stays usable whatever other windows do. The one help window already open is raised and moved
// to `node`. A new one opens as large as the last one was, centred over `over`. A file that
// cannot be read or holds no page, and a node the file lacks (unless the options say to show the
// contents then), are told as a note in the window; other flaws of the file are passed over, and
// whatever could be read is shown.
void OpenHelp(const std::filesystem::path& guideFile, const std::string& node, QWidget* over,
              const HelpOptions& options = {});

// Closes every help window, as when the application ends.
void CloseHelpWindows();

}  // namespace platform
