// SPDX-License-Identifier: GPL-3.0-or-later
// The devices found in the neighbour tables as lines of a list: one a MAC,
// named, in an order people can read.
#pragma once

#include <sys/socket.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mac/Mac.h"
#include "wol/Neighbours.h"

namespace wol {

enum class ListFormat {
    Dorvale,  // "NAME| aa:bb:cc:dd:ee:ff", a Dorvale list entry (and a WakeOnLAN -f line)
    Debian,   // "aa:bb:cc:dd:ee:ff ADDRESS", a line of Debian's wakeonlan -f (IPv4 only)
};

struct FoundDevice {
    mac::MacAddress mac;
    // Its addresses: the IPv4 ones first, in numeric order, then the IPv6
    // ones, the link-local ones last.
    std::vector<sockaddr_storage> addresses;
    std::string name;  // empty until named
};

// The entries merged by MAC, in the order of their first address (devices
// with an IPv4 address first, by number).
std::vector<FoundDevice> DevicesByMac(std::span<const Neighbour> entries);

// Names each device: its /etc/ethers name (`ethers`), else the first name
// of its addresses in `reverse` (keyed by address index in `all`, see
// AllAddresses) that a Dorvale entry takes, else its first address: an IPv4
// address as it is written, an IPv6 one with '-' for each ':' (a name holds
// no ':').
void NameDevices(std::vector<FoundDevice>& devices,
                 const std::map<mac::MacAddress, std::string>& ethers,
                 std::span<const std::optional<std::string>> reverse);

// Every address of `devices`, in order: what the reverse look-ups take.
std::vector<sockaddr_storage> AllAddresses(std::span<const FoundDevice> devices);

// The line for a device, without the line feed. In the Debian form a device
// without an IPv4 address is a comment line that says it was left out.
std::string DeviceLine(const FoundDevice& device, ListFormat format);

}  // namespace wol
