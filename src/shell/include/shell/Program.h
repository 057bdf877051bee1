// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "actions/Waking.h"
#include "devices/DeviceListFile.h"
#include "devices/ListDisplay.h"
#include "devices/ListFile.h"
#include "devices/ListFileLocation.h"
#include "platform/Catalog.h"
#include "platform/DiskObject.h"
#include "platform/Execute.h"
#include "platform/Libraries.h"
#include "platform/Locale.h"
#include "platform/Toolkit.h"
#include "shell/Environment.h"
#include "ui/Hooks.h"
#include "ui/Objects.h"

// The reasons start-up can fail, with the code each one raises.
enum FailureCode : int {
    ErrNone = 0,
    ErrNoLocale = 1,
    ErrNoMuiMaster = 2,
    ErrNoIcon = 3,
    ErrNoApp = 4,
};

// The program-wide state: every handle starts empty and is released at the
// end only if it was acquired.
struct Program {
    explicit Program(Environment environment);
    ~Program();

    Environment environment;
    platform::LibraryRegistry libraries;
    platform::CommandSearch commands;
    platform::FileCalls& files;

    std::unique_ptr<platform::Library> localeLibrary;
    std::unique_ptr<platform::Catalog> catalog;
    std::unique_ptr<platform::Locale> locale;
    std::unique_ptr<platform::Toolkit> toolkit;
    std::unique_ptr<platform::Library> iconLibrary;
    std::unique_ptr<platform::DiskObject> icon;

    Hooks hooks;
    // The wakes, one at a time, and the watches after them.
    std::unique_ptr<Waking> waking;
    Objects objects;
    DisplayBuffer displayBuffer;

    // Where the list is read from and saved to.
    ListFileLocation listFile;
    // The list file being read while the rest starts up, until the list takes it.
    std::optional<DeviceListReading> listReading;
    // How the list file read at start-up.
    ListFileReadResult loaded;
    // The list file as this run last read or wrote it: another program's change since is
    // never overwritten without asking.
    ListFileStamp seen;
    // The file was there at start but could not be read, and has not been replaced since: it
    // is not replaced without asking.
    bool unreadable = false;
    // The list's change count when it was last as the list file holds it (read or saved):
    // while it is the same, the end of the run has nothing to save.
    std::uint64_t savedChanges = 0;
    bool running = true;
    FailureCode failure = ErrNone;
    // 0, or 1 when the list could not be saved at the end.
    int exitStatus = 0;
};
