// SPDX-License-Identifier: GPL-3.0-or-later
// The devices of a run grouped for sending. Only what differs from device
// to device is kept per device (its MAC, and while grouping the number of
// its wake); what devices share is kept once and referred to:
//  - a route: one choice of destination (the keys address, interface, ipv6,
//    raw and unicast, which come together from one layer), planned once;
//  - a password setting, read once;
//  - a wake: a route, a port, a count, a delay and a password, and the
//    devices that share them, which lie together in `macs`.
// A million devices each with a layer of its own (its list line's address,
// its section) so cost tens of bytes each, not a copy of their settings.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "mac/Mac.h"
#include "wol/Config.h"
#include "wol/Plan.h"

namespace wol {

struct WakeRoute {
    const Settings* layer = nullptr;  // the layer that chose it; null: the built-in defaults
    std::size_t devices = 0;
    mac::MacAddress firstMac;  // of its first device, for messages
    // Filled when the route is prepared: the destinations, made for the
    // default port (each wake sends with its own).
    Plan plan;
    bool ready = false;
};

struct Wake {
    std::uint32_t route = 0;
    std::uint32_t first = 0;          // its devices: macs[first, next wake's first)
    std::uint32_t taken = 0;          // its counters: one per destination of its route's plan
    std::uint32_t password : 24 = 0;  // 0: none; else 1 + its index in `passwords`
    std::uint32_t count : 8 = kDefaultCount;
    std::uint16_t port = kDefaultPort;
    std::uint16_t delayMs = kDefaultDelayMs;
};

struct WakeTable {
    std::vector<WakeRoute> routes;
    std::vector<PasswordSetting> passwords;
    std::vector<Wake> wakes;            // in the order of their first device
    std::vector<mac::MacAddress> macs;  // the devices, wake by wake

    std::uint32_t devicesOf(std::size_t wake) const {
        const std::size_t end = wake + 1 < wakes.size() ? wakes[wake + 1].first : macs.size();
        return static_cast<std::uint32_t>(end - wakes[wake].first);
    }
    std::span<const mac::MacAddress> macsOf(std::size_t wake) const {
        return std::span(macs).subspan(wakes[wake].first, devicesOf(wake));
    }
};

// The layers of settings, highest precedence first, for every device: its
// list line's address and port (listed[destinationOf[i] - 1], when that is
// not 0), the command line, its section in each configuration file, each
// file's general keys. `macs` is taken over and its memory given back.
WakeTable GroupDevices(std::vector<mac::MacAddress>&& macs,
                       const std::vector<std::uint32_t>& destinationOf,
                       std::span<const Settings> listed, const Settings& commandLine,
                       std::span<const ConfigFile> files);

// A MAC given more than once for the same wake is woken once; for wakes of
// different destinations (list lines with addresses), once for each.
// `repeated`, when given, is called for each MAC left out, wake by wake.
void DropRepeats(WakeTable& table,
                 const std::function<void(const mac::MacAddress&)>& repeated = {});

// Routes that were written differently but were planned to the same
// destinations ("198.51.100.2" and a name that resolves to it, two
// spellings of one IPv6 address) become one: the wakes of the same port,
// count, delay and password on them become one too, and a MAC that they
// share is woken once (`repeated` is called for each MAC left out). Call
// it once the routes are planned.
void FoldRoutes(WakeTable& table, const std::function<void(const mac::MacAddress&)>& repeated = {});

// The settings of a route's layer that choose the destination, with the
// default port.
Resolved RouteSettings(const WakeRoute& route);

}  // namespace wol
