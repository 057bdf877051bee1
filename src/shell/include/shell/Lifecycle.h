// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Program.h"

// Start-up steps 1 to 11: libraries, catalog, locale, icon, hooks, the object
// tree, its wiring, the main window and the list file. Returns the failure
// code of the step that failed, or ErrNone.
FailureCode StartUp(Program& program);

// Runs until the quit id arrives; the list is saved on the way out.
void RunEventLoop(Program& program);

// Releases everything acquired, in a fixed order, and prints the message of
// the failure code. Returns the program's exit status.
int Release(Program& program);

// Start-up, the event loop and the release, in that order.
int MainProcedure(Environment environment);
