// The help window. Program code sees only this function, not the toolkit behind it.
#pragma once

#include <filesystem>
#include <string>

class QWidget;

namespace platform {

// Shows the help file at `node` (its contents node when empty) in a window of its own that does
// not block `parent`. A help window already open for `parent` is raised and moved to `node`.
// Problems with the file are shown as a note in the window.
void OpenHelp(const std::filesystem::path& guideFile, const std::string& node, QWidget* parent);

}  // namespace platform
