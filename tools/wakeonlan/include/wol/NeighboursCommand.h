// SPDX-License-Identifier: GPL-3.0-or-later
// WakeOnLAN --neighbours: the devices of the neighbour tables as a list to
// wake them from, after filling the tables with --probe.
#pragma once

#include <string>

#include "wol/NeighbourList.h"
#include "wol/Options.h"
#include "wol/Output.h"

namespace wol {

struct NeighbourRequest {
    std::string interface;  // -I: only this one; empty: every interface
    bool probe = false;
    bool dryRun = false;  // -n: tell what --probe would send, and send nothing
    ListFormat format = ListFormat::Dorvale;
    Verbosity verbosity = Verbosity::Normal;
    std::string ethersPath = "/etc/ethers";
};

// What the command line asks of --neighbours.
NeighbourRequest NeighbourRequestFor(const Options& options);

// Prints one line per device to the reporter's output, notes and problems
// through it. Returns the exit status: 0 with what was found (even nothing),
// 1 when the tables cannot be read or --probe could send no probe (nothing
// to probe included), 2 for an interface that is not there or cannot be
// probed.
int ListNeighbours(const NeighbourRequest& request, Reporter& reporter);

}  // namespace wol
