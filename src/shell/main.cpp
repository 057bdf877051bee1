// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Environment.h"
#include "shell/Lifecycle.h"

// Runs the program on this process's own environment and returns its exit status.
int main() {
    return MainProcedure(ProcessEnvironment());
}
