// SPDX-License-Identifier: GPL-3.0-or-later
// --wait-up: where to watch a device that is given by its MAC only. The
// places are asked in a fixed order, and the first that knows the device
// wins: its configuration section (a host key), /etc/ethers (the MAC's name,
// when that name has an address), the kernel's neighbour tables (the address
// last seen for the MAC), and last the device's own name when it is a host
// name.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "mac/Mac.h"
#include "wol/Config.h"
#include "wol/Neighbours.h"
#include "wol/Resolve.h"
#include "wol/Wait.h"

namespace wol {

// The ports tried when the place found names none, each on every address:
// ssh, SMB, RDP, HTTP, HTTPS, VNC, what sleeping machines usually serve.
inline constexpr std::uint16_t kWatchPorts[] = {22, 445, 3389, 80, 443, 5900};

struct WatchPlaces {
    std::span<const ConfigFile> config;  // highest precedence first
    std::string ethersPath;
    // The neighbour tables (ReadNeighbours on every interface).
    std::function<bool(std::vector<Neighbour>&, std::string&)> readNeighbours;
    HostLookup lookUp;  // for the name /etc/ethers gives
};

struct WatchTarget {
    bool found = false;
    WaitTarget target;     // the host to watch; its port when the place gave one
    std::string place;     // where it was found, for -v: "the neighbour tables"
    std::string notFound;  // !found: the message, with why each place did not help
};

// `name`: --name, else the name the device's list line gave it ("" none).
WatchTarget FindWatchTarget(const mac::MacAddress& mac, const std::string& name,
                            const WatchPlaces& places);

// Whether the neighbour tables hold an entry for `mac` that the kernel
// confirmed reachable within the last `withinMs`: the device answered.
bool NeighbourAnswered(const mac::MacAddress& mac, long long withinMs);

}  // namespace wol
