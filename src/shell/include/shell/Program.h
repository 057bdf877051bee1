#pragma once

#include <memory>

#include "devices/ListDisplay.h"
#include "devices/ListFile.h"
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
    Objects objects;
    DisplayBuffer displayBuffer;

    // How the list file read at start-up, so that a file that could not be
    // read is not replaced without asking.
    ListFileReadResult loaded;
    bool running = true;
    FailureCode failure = ErrNone;
};
