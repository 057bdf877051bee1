// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/Waking.h"

#include <chrono>
#include <optional>
#include <vector>

#include "devices/DeviceEntry.h"
#include "platform/Application.h"
#include "platform/DesktopNotification.h"
#include "platform/Window.h"
#include "ui/Settings.h"
#include "ui/WakeNotices.h"

namespace {

constexpr const char* kWakeCommand = "WakeOnLAN";

// The watch's exit statuses: up, not up in time, nowhere to watch; anything else is a failed
// wake, told by the command's first line on standard error.
constexpr int kUp = 0;
constexpr int kNotUp = 3;
constexpr int kNoAddress = 4;

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

WakeOutcome OutcomeOf(const platform::BackgroundEnd& end) {
    if (!end.started) {
        return WakeOutcome::NotStarted;
    }
    switch (end.status) {
        case kUp:
            return WakeOutcome::Up;
        case kNotUp:
            return WakeOutcome::NotUp;
        case kNoAddress:
            return WakeOutcome::NoAddress;
        default:
            return WakeOutcome::Failed;
    }
}

}  // namespace

std::string Waking::shownName(std::string_view entry) {
    DisplayColumns columns;
    DisplayEntryColumns(displayBuffer_, entry, columns);
    return std::string(columns.name);
}

void Waking::wake(std::string_view entry) {
    const std::optional<std::string> mac = WakeArgumentFor(entry);
    if (!mac || busy_) {
        return;
    }
    std::vector<std::string> command{kWakeCommand};
    if (!mac->empty()) {
        command.push_back(*mac);
    }
    const std::string name = shownName(entry);
    platform::Application* app = objects_.App;
    platform::Window* main = objects_.MainWindow;
    // Asleep for the command, and afterwards as it was: a device window may have it asleep.
    const bool wasAsleep = main->isAsleep();
    busy_ = true;
    main->setSleep(true);
    const long long wokenAt = NowMs();
    // The result is not examined: the command speaks for itself, and the watch below tells.
    const int status = platform::ExecuteWhileHandlingEvents(command, commands_,
                                                            [app] { return app->quitPending(); });
    main->setSleep(wasAsleep);
    busy_ = false;
    if (status == platform::kCommandLeftRunning || mac->empty() ||
        !app->switchOn(kWakeFeedbackSetting)) {
        return;
    }
    watch(name, *mac, wokenAt);
}

void Waking::watch(const std::string& name, const std::string& mac, long long wokenAtMs) {
    // The MAC text never begins with "-", and the name is one argument of its own.
    std::vector<std::string> command{kWakeCommand, "--wait-up"};
    if (!name.empty()) {
        command.push_back("--name=" + name);
    }
    command.push_back("--timeout=" + std::to_string(kWatchSeconds));
    command.push_back(mac);
    platform::RunInBackground(
        command, commands_,
        [catalog = catalog_, title = objects_.App->attributes().title,
         shown = name.empty() ? mac : name, wokenAtMs](const platform::BackgroundEnd& end) {
            const long long seconds = (NowMs() - wokenAtMs + 500) / 1000;
            platform::ShowDesktopNotification(
                title, WakeNoticeText(catalog, OutcomeOf(end), shown, end.firstErrorLine,
                                      end.status, seconds));
        });
}
