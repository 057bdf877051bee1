// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/FailureLog.h"

namespace wol {

// Tells whether a destination's send failure is new or differs in error or hint from its last one.
// endRound forgets destinations without a failure in the round, so a later failure counts as new.
bool FailureLog::tell(const SendFailure& failure) {
    auto [it, added] = seen_.try_emplace(failure.destination);
    Seen& seen = it->second;
    const bool changed = added || seen.error != failure.error || seen.hint != failure.hint;
    seen.error = failure.error;
    seen.hint = failure.hint;
    seen.thisRound = true;
    return changed;
}

void FailureLog::endRound() {
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (!it->second.thisRound) {
            it = seen_.erase(it);
        } else {
            it->second.thisRound = false;
            ++it;
        }
    }
}

}  // namespace wol
