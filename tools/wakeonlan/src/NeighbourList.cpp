// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/NeighbourList.h"

#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

#include "devices/DeviceEntry.h"
#include "wol/Connect.h"
#include "wol/NeighbourNames.h"

namespace wol {
namespace {

// Sorting key of an address: IPv4 before IPv6, link-local IPv6 last, then
// the address's bytes.
std::tuple<int, std::array<std::uint8_t, 16>> Key(const sockaddr_storage& address) {
    std::array<std::uint8_t, 16> bytes{};
    if (address.ss_family == AF_INET) {
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in&>(address).sin_addr, 4);
        return {0, bytes};
    }
    const in6_addr& six = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
    std::memcpy(bytes.data(), &six, 16);
    return {IN6_IS_ADDR_LINKLOCAL(&six) ? 2 : 1, bytes};
}

bool Before(const sockaddr_storage& a, const sockaddr_storage& b) {
    return Key(a) < Key(b);
}

// The key leaves out the scope id, so one link-local address seen on two interfaces counts as the
// same address.
bool Same(const sockaddr_storage& a, const sockaddr_storage& b) {
    return Key(a) == Key(b);
}

std::string AddressName(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return AddressOnly(address);
    }
    sockaddr_storage unscoped = address;
    // Cleared in a copy, so that the interface does not become part of the name. With the colons
    // replaced, fe80::1 becomes "fe80--1".
    reinterpret_cast<sockaddr_in6&>(unscoped).sin6_scope_id = 0;
    std::string name = AddressOnly(unscoped);
    std::replace(name.begin(), name.end(), ':', '-');
    return name;
}

}  // namespace

std::vector<FoundDevice> DevicesByMac(std::span<const Neighbour> entries) {
    std::map<mac::MacAddress, FoundDevice> byMac;
    for (const Neighbour& entry : entries) {
        // The first entry of a MAC creates its device and always adds an address, so
        // addresses.front() exists for each device below.
        FoundDevice& device = byMac[entry.mac];
        device.mac = entry.mac;
        const bool known = std::any_of(device.addresses.begin(), device.addresses.end(),
                                       [&](const auto& a) { return Same(a, entry.address); });
        if (!known) {
            device.addresses.push_back(entry.address);
        }
    }
    std::vector<FoundDevice> devices;
    devices.reserve(byMac.size());
    for (auto& [mac, device] : byMac) {
        std::sort(device.addresses.begin(), device.addresses.end(), Before);
        devices.push_back(std::move(device));
    }
    // Devices are ordered by their first address after sorting. Two devices with the same first
    // address keep the MAC order that the map gave them.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const FoundDevice& a, const FoundDevice& b) {
                         return Before(a.addresses.front(), b.addresses.front());
                     });
    return devices;
}

std::vector<sockaddr_storage> AllAddresses(std::span<const FoundDevice> devices) {
    std::vector<sockaddr_storage> all;
    for (const FoundDevice& device : devices) {
        all.insert(all.end(), device.addresses.begin(), device.addresses.end());
    }
    return all;
}

// Takes a name from ethers first, then from the reverse look-ups, then from the first address. The
// entries of reverse must follow the order of AllAddresses, one for each address.
void NameDevices(std::vector<FoundDevice>& devices,
                 const std::map<mac::MacAddress, std::string>& ethers,
                 std::span<const std::optional<std::string>> reverse) {
    std::size_t index = 0;
    for (FoundDevice& device : devices) {
        const std::size_t first = index;
        // Moved on before any continue, so that a device named by ethers still uses up its share
        // of reverse. With 2 addresses and then 1, the devices own entries 0 to 1 and entry 2.
        index += device.addresses.size();
        if (const auto it = ethers.find(device.mac); it != ethers.end()) {
            // A name that EntryName refuses does not end the search: the reverse names are tried
            // next.
            if (std::optional<std::string> name = EntryName(it->second)) {
                device.name = std::move(*name);
                continue;
            }
        }
        for (std::size_t i = first; i < index && i < reverse.size(); ++i) {
            if (!reverse[i]) {
                continue;
            }
            if (std::optional<std::string> name = EntryName(*reverse[i])) {
                device.name = std::move(*name);
                break;
            }
        }
        if (device.name.empty()) {
            device.name = AddressName(device.addresses.front());
        }
    }
}

std::string DeviceLine(const FoundDevice& device, ListFormat format) {
    if (format == ListFormat::Debian) {
        // Debian's wakeonlan -f takes an IPv4 address only, and stops at the
        // first line with another: a device without one is a comment line.
        const sockaddr_storage& first = device.addresses.front();  // the IPv4 ones come first
        const std::string line = mac::FormatMac(device.mac) + " " + AddressOnly(first);
        return first.ss_family == AF_INET
                   ? line
                   : "# left out (wakeonlan -f reads no IPv6 address): " + line;
    }
    const std::optional<std::array<std::string, 6>> parts =
        mac::SplitMacOctets(mac::FormatMac(device.mac));
    return BuildDeviceEntry(device.name, *parts);
}

}  // namespace wol
