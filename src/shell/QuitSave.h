// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Program.h"

// How the save at quit ended.
enum class QuitSave {
    Saved,          // this run's list is on disk: in the list file, or beside it where another
                    // program had changed the file and no one could be asked
    Kept,           // the user chose to keep the file as it is
    Unchanged,      // the list is as this run read or last saved it: nothing was written
    Failed,         // the list could not be saved; the file on disk is as it was
    BackToProgram,  // the user called the quit off
};

// Saves the list at quit through the one save of the program, unless it is as this run read or
// last saved it. A file that could not be read at start, or that another program changed since
// this run read or wrote it, is only replaced when the user says so (an unreadable one is kept
// beside, under a name of its own); where no one can be asked, it stays as it is and this run's
// list goes beside it. A failed save is told, and can be retried or left. Unless the run is
// ending anyway, each question can call the quit off. Where no one was there to answer, one
// line on standard error says what was done.
QuitSave SaveOnQuit(Program& program);

// The exit status after the save: 0, but 1 when the list could not be saved.
int ExitStatusAfter(QuitSave save);
