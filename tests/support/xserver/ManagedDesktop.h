// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop for the tests that need a window manager: Xvfb with openbox on it.
#pragma once

#include <optional>
#include <string>

#include "XServer.h"

namespace session {

class ManagedDesktop {
  public:
    // `screen` as Xvfb takes it: width x height x depth.
    explicit ManagedDesktop(const std::string& screen = "1024x768x24")
        : server_(screen), environment_({{"DISPLAY", server_.display()}}) {
        // The window manager announces itself on the root window. xprop, started first,
        // reports each change of the root's properties, a line at a time (stdbuf: its output
        // is a pipe).
        rootProperties_.emplace(
            std::vector<std::string>{"stdbuf", "-oL", XPROP_PATH, "-root", "-spy"},
            environment_.get());
        windowManager_.emplace(std::vector<std::string>{OPENBOX_PATH, "--sm-disable"},
                               environment_.get());
        // It takes the screen first, and lists the windows it manages once it has taken over
        // those that were there before it.
        ready_ =
            rootProperties_->saysWithin("_NET_SUPPORTING_WM_CHECK(WINDOW): window id", kMostWait) &&
            rootProperties_->saysWithin("_NET_CLIENT_LIST(WINDOW)", kMostWait);
    }

    // Whether the window manager runs.
    bool ready() const { return ready_; }
    const std::string& display() const { return server_.display(); }

  private:
    XServer server_;
    Environment environment_;
    std::optional<Child> rootProperties_;
    std::optional<Child> windowManager_;
    bool ready_ = false;
};

}  // namespace session
