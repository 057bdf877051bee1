// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/Window.h"

namespace platform {

class Toolkit;

// The About window: the program icon, title, version, copyright, author,
// description, and a line of credits.
class AboutBox : public Window {
  public:
    static constexpr const char* kClassName = "Aboutbox.mcc";

    // Null when the About window class is not available.
    static AboutBox* Create(const Toolkit& toolkit, const std::string& credits,
                            const std::string& objectName);

  protected:
    void attached(const ApplicationAttributes& attributes) override;
    void opening() override;

  private:
    using Window::Window;
    void build();
    std::string credits_;
    const ApplicationAttributes* shownAttributes_ = nullptr;
    bool built_ = false;
};

}  // namespace platform
