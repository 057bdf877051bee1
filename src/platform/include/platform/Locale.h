// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/Trace.h"

namespace platform {

// The user's default locale. The program opens and closes it and uses it for
// nothing else.
class Locale {
  public:
    static std::unique_ptr<Locale> Open(Trace trace);
    ~Locale();
    const std::string& name() const { return name_; }

  private:
    Locale(std::string name, Trace trace);
    std::string name_;
    Trace trace_;
};

}  // namespace platform
