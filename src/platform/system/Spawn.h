// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/Execute.h"

namespace platform {

// Starts a command found by `search` with its argument vector and the program's environment,
// standard input from /dev/null and, when `errorFd` is not -1, standard error on that
// descriptor. No shell is involved. Returns the child's process id, or -1 when the command is
// found nowhere or could not be started.
pid_t SpawnCommand(const std::vector<std::string>& arguments, const CommandSearch& search,
                   int errorFd = -1);

// A process file descriptor for the child, readable once it has ended; -1 where the kernel has
// none (then the caller looks now and then).
int OpenProcessDescriptor(pid_t pid);

// The exit status of a child that waitpid reported, -1 when it did not exit normally.
int ExitStatusOf(int waitStatus);

}  // namespace platform
