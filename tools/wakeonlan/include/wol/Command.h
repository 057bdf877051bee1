// SPDX-License-Identifier: GPL-3.0-or-later
// The WakeOnLAN command as a whole: main() only calls RunCommand.
#pragma once

#include <string_view>

#include "wol/ExitStatus.h"

namespace wol {

// The text of --help.
std::string_view HelpText();
// "WakeOnLAN" and the version.
std::string_view VersionText();

// Runs the command with the process's environment, standard output and
// standard error; returns the exit status.
int RunCommand(int argc, char** argv);

}  // namespace wol
