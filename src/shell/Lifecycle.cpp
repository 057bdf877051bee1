// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Lifecycle.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "QuitSave.h"
#include "actions/DeviceHooks.h"
#include "actions/OutsideOrders.h"
#include "actions/WakeHook.h"
#include "devices/DeviceListFile.h"
#include "devices/ListDisplay.h"
#include "platform/Application.h"
#include "platform/Catalog.h"
#include "platform/Console.h"
#include "platform/FileCalls.h"
#include "platform/ListView.h"
#include "platform/Window.h"
#include "texts/FillIn.h"
#include "texts/FixedTexts.h"
#include "texts/Texts.h"
#include "ui/ObjectTree.h"

namespace {

constexpr int kLocaleVersion = 37;
constexpr int kToolkitVersion = 20;
constexpr int kIconVersion = 37;
// Shared by the two ways a start can fail: Release returns it, and the toolkit's failure callback
// in StartUp ends the process with it.
constexpr int kFailureExitStatus = 20;

// ErrNone has no text and gives an empty string. There is no default case, so a compiler can point
// out a new code that was not given its message here.
std::string FailureMessage(FailureCode code) {
    switch (code) {
        case ErrNoLocale:
            return "Failed to open locale.library.\n";
        case ErrNoMuiMaster: {
            char line[64];
            std::snprintf(line, sizeof line, "Failed to open %s.\n",
                          platform::Toolkit::kLibraryName);
            return line;
        }
        case ErrNoIcon:
            return "Failed to open icon.library.\n";
        case ErrNoApp:
            return "Failed to create application.\n";
        case ErrNone:
            break;
    }
    return {};
}

// The lambdas keep a reference to the Program and look up its objects only when called. They can
// therefore be bound while the object tree is still empty, but the Program must stay at the same
// address for as long as a hook can run.
void BindHooks(Program& p) {
    p.hooks.DisplayHook = [&p](std::array<std::string_view, 2>& columns,
                               const std::string_view* entry) {
        ListDisplay(p.catalog.get(), p.displayBuffer, columns, entry);
    };
    p.waking = std::make_unique<Waking>(p.objects, p.commands, p.catalog.get());
    p.hooks.WakeHook.procedure = [&p](long code) { return WakeHook(p.objects, *p.waking, code); };
    p.hooks.AddEditHook.procedure = [&p](long code) { return AddEditHook(p.objects, code); };
    p.hooks.EditWindowHook.procedure = [&p](long code) { return EditWindowHook(p.objects, code); };
}

}  // namespace

// After the first initialiser `env` has been moved from, so the rest read the member
// `environment`. That member must stay declared ahead of the others, because members are
// initialised in order of declaration.
Program::Program(Environment env)
    : environment(std::move(env)),
      libraries(environment.missingLibraries, environment.trace),
      commands{environment.commandPath, environment.programDir},
      files(environment.files != nullptr ? *environment.files : platform::DefaultFileCalls()) {}

Program::~Program() = default;

// Stops at the first step that fails and leaves what is already open in the Program, for Release
// to give back.
FailureCode StartUp(Program& p) {
    // Reading a long list takes about as long as building the windows; both go on at once.
    p.listFile = FindListFile(p.environment.programDir, p.environment.dataFolder,
                              p.environment.configFolders);
    const std::filesystem::path& list = p.listFile.file;
    p.listReading.emplace(p.listFile, p.files);

    p.localeLibrary = p.libraries.open("locale.library", kLocaleVersion);
    if (!p.localeLibrary) {
        return ErrNoLocale;
    }
    const std::vector<std::string> languages = p.environment.preferredLanguages.empty()
                                                   ? platform::SystemLanguages()
                                                   : p.environment.preferredLanguages;
    p.catalog = platform::Catalog::Open(p.environment.programDir, "dorvale.catalog", "english",
                                        languages, p.environment.trace);
    p.locale = platform::Locale::Open(p.environment.trace);

    // The callback leaves through _exit, so neither Release nor any destructor runs after it; that
    // is why it prints the message itself.
    p.toolkit = platform::Toolkit::Open(p.libraries, kToolkitVersion, [] {
        // Qt could not start after all: say so as for a missing toolkit.
        platform::PrintMessage(FailureMessage(ErrNoMuiMaster));
        ::_exit(kFailureExitStatus);
    });
    if (!p.toolkit) {
        return ErrNoMuiMaster;
    }
    p.iconLibrary = p.libraries.open("icon.library", kIconVersion);
    if (!p.iconLibrary) {
        return ErrNoIcon;
    }
    p.icon =
        platform::DiskObject::Load(p.environment.programDir / "bin" / "sleep", p.environment.trace);

    // Must come before the tree is built, which is handed these hooks.
    BindHooks(p);

    p.objects = BuildObjectTree({.toolkit = *p.toolkit,
                                 .catalog = p.catalog.get(),
                                 .hooks = p.hooks,
                                 .icon = p.icon.get(),
                                 .programDir = p.environment.programDir,
                                 .listFile = list,
                                 .requester = p.environment.requester});
    if (p.objects.App == nullptr) {
        return ErrNoApp;
    }
    platform::Record(p.environment.trace, "create application");
    WireNotifications(p.objects, p.hooks);
    p.objects.App->setDeviceOrders(OutsideOrders(p.objects, *p.waking));

    // Opened ahead of the load, so the window need not wait for a long list.
    p.objects.MainWindow->setOpen(true);
    p.loaded = LoadDeviceList(*p.objects.DeviceListView, std::move(*p.listReading));
    p.listReading.reset();
    // Taken after the load, so that filling the view does not count as a change still to be saved.
    p.savedChanges = p.objects.DeviceListView->changes();
    p.seen = p.loaded.stamp;
    // An unreadable list does not fail the start: the user is told, and the program runs on.
    p.unreadable = p.loaded.status == ListFileReadStatus::Unreadable;
    if (p.unreadable) {
        p.objects.App->tell(fixed_texts::kProgramName,
                            FillIn(CatText(p.catalog.get(), texts::kUnreadableNotice),
                                   {list.string(), p.loaded.reason.in(p.catalog.get())}));
    }
    // Saved whatever ends the run: the session manager's log-out, or a display gone, when no
    // one can be asked any more.
    p.objects.App->onSaveForSession([&p] {
        // Stored as well as returned, so that Release reports the same status if the run still
        // ends through it.
        p.exitStatus = ExitStatusAfter(SaveOnQuit(p));
        return p.exitStatus;
    });
    return ErrNone;
}

void RunEventLoop(Program& p) {
    if (p.environment.whenRunning) {
        p.environment.whenRunning(p);
    }
    // Set after whenRunning, so clearing the flag in that callback would not stop the loop.
    p.running = true;
    std::uint32_t signalMask = 0;
    while (p.running) {
        const long id = p.objects.App->newInput(signalMask);
        if (id == platform::Application::kReturnIdQuit) {
            const QuitSave save = SaveOnQuit(p);
            // On BackToProgram the quit is dropped and the loop goes on as if nothing had been
            // asked.
            if (save != QuitSave::BackToProgram) {
                p.exitStatus = ExitStatusAfter(save);
                p.running = false;
                p.objects.App->finished();
            }
        }
        // Waits only when there are signals to wait for; with a mask of 0 the next input is
        // fetched at once. After a quit the wait is skipped, as it could hold up the exit.
        if (p.running && signalMask != 0) {
            p.objects.App->wait(signalMask);
        }
    }
}

// Also serves a start that broke off halfway: resetting a pointer that was never filled does
// nothing. The application goes first, since its hooks use the catalog, and the icon, locale and
// catalog go before the libraries opened for them. After ErrNoIcon, for example, App is null, the
// toolkit and locale parts are released, the icon.library message is printed and 20 is returned.
int Release(Program& p) {
    if (p.objects.App != nullptr) {
        platform::Application::Dispose(p.objects.App);
        // Dispose gets only a copy of the pointer, so the whole set is cleared to leave none
        // pointing at disposed objects.
        p.objects = Objects{};
        platform::Record(p.environment.trace, "dispose application");
    }
    p.toolkit.reset();
    p.icon.reset();
    p.iconLibrary.reset();
    p.locale.reset();
    p.catalog.reset();
    p.localeLibrary.reset();
    if (p.failure == ErrNone) {
        return p.exitStatus;
    }
    // A failed start must not report success, whether or not its message
    // could be shown.
    platform::PrintMessage(FailureMessage(p.failure));
    return kFailureExitStatus;
}

int MainProcedure(Environment environment) {
    Program program(std::move(environment));
    program.failure = StartUp(program);
    if (program.failure == ErrNone) {
        RunEventLoop(program);
        // Has to happen before Release disposes of the application: closing a visible window is
        // what saves its geometry, and that needs the application's settings group.
        program.objects.MainWindow->setOpen(false);
    }
    return Release(program);
}
