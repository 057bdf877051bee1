// SPDX-License-Identifier: GPL-3.0-or-later
// Making the routes of a run ready to send on: the host names of their
// destinations looked up together, then each route's destination resolved
// and its packets' destinations planned (Plan.h) on the interfaces, which
// are read only when some plan needs them.
#pragma once

#include <span>

#include "wol/Config.h"
#include "wol/Resolve.h"
#include "wol/Wakes.h"

namespace wol {

class Reporter;

// Asks `once` (from OncePerName) for the host names of all the routes'
// destinations at the same time, so that many names take as long as the
// slowest of them, not as long as all of them.
void AskForHostNames(const WakeTable& table, const HostLookup& once);

// Plans every route of `table`; a route that cannot be planned stays not
// ready, and why is told to `reporter`, with the devices it was for unless
// its layer is one of `sharedLayers` (the command line, the files' general
// keys): a list line's address or a section. Notes about interfaces left out
// are told once each.
void PlanRoutes(WakeTable& table, const HostLookup& lookUp,
                std::span<const Settings* const> sharedLayers, Reporter& reporter);

}  // namespace wol
