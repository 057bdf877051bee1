// SPDX-License-Identifier: GPL-3.0-or-later
// Which send failures to tell: when the wake is sent again and again (while
// waiting for the device), a destination that keeps failing for the same
// reason is told once, and again only when its reason changes or it failed
// anew after a round that went through.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "wol/Send.h"

namespace wol {

class FailureLog {
  public:
    // True when `failure` is to be told: the first failure of its destination,
    // or one for another reason than the last one told.
    bool tell(const SendFailure& failure);
    // A round of sending has ended: destinations that did not fail in it are
    // forgotten, so that a later failure is told again.
    void endRound();

  private:
    struct Seen {
        int error = 0;
        std::string hint;
        bool thisRound = false;
    };
    std::map<std::string, Seen> seen_;  // by destination
};

}  // namespace wol
