// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// Shows a desktop notification through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications), with the program's icon and desktop entry, and returns at
// once. `title` is the application's name as the service shows it; `summary` is plain text.
// Where no service answers, nothing is shown and "<title>: <summary>" goes to standard error,
// one line.
void ShowDesktopNotification(const std::string& title, const std::string& summary);

}  // namespace platform
