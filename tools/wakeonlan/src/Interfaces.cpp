// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Interfaces.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "wol/Text.h"

namespace wol {
namespace {

// Builds a table of network interfaces with their flags, addresses and index. getifaddrs gives an
// item for each address, so one interface can appear many times; EntryFor gathers its items in one
// row by name, and the address family decides what each adds. Everything is copied before the
// system's list is freed. If getifaddrs fails, `out` is left as it was.
Interface& EntryFor(std::vector<Interface>& table, const ifaddrs& item) {
    for (Interface& known : table) {
        if (known.name == item.ifa_name) {
            return known;
        }
    }
    Interface& added = table.emplace_back();
    added.name = item.ifa_name;
    added.up = (item.ifa_flags & IFF_UP) != 0;
    added.loopback = (item.ifa_flags & IFF_LOOPBACK) != 0;
    added.broadcast = (item.ifa_flags & IFF_BROADCAST) != 0;
    added.pointToPoint = (item.ifa_flags & IFF_POINTOPOINT) != 0;
    added.multicast = (item.ifa_flags & IFF_MULTICAST) != 0;
    return added;
}

// Gives nothing for a null pointer or another family, so optional fields such as the netmask can
// be passed unchecked.
std::optional<in_addr> Ipv4Of(const sockaddr* address) {
    if (address == nullptr || address->sa_family != AF_INET) {
        return std::nullopt;
    }
    return reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
}

Ipv4Address ReadIpv4(const ifaddrs& item) {
    Ipv4Address address;
    // The caller must have checked that ifa_addr is AF_INET; otherwise this reads an empty
    // optional.
    address.address = *Ipv4Of(item.ifa_addr);
    address.netmask = Ipv4Of(item.ifa_netmask);
    // ifa_broadaddr and ifa_dstaddr share storage: only the flag tells which
    // one it is. An address set without a broadcast address comes with
    // itself in that place, which is no broadcast address.
    if ((item.ifa_flags & IFF_BROADCAST) != 0) {
        const std::optional<in_addr> broadcast = Ipv4Of(item.ifa_broadaddr);
        if (broadcast && broadcast->s_addr != address.address.s_addr && broadcast->s_addr != 0) {
            address.broadcast = broadcast;
        }
    }
    return address;
}

}  // namespace

bool ReadInterfaces(std::vector<Interface>& out, std::string& error) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        error = ErrorText(errno);
        return false;
    }
    out.clear();
    for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        if (item->ifa_name == nullptr) {
            continue;
        }
        // The reference holds only until the next call, which may grow the table and move its
        // rows.
        Interface& entry = EntryFor(out, *item);
        // An interface without an address still keeps its row, with name and flags.
        if (item->ifa_addr == nullptr) {
            continue;
        }
        switch (item->ifa_addr->sa_family) {
            case AF_INET:
                entry.ipv4.push_back(ReadIpv4(*item));
                break;
            case AF_INET6:
                entry.ipv6.push_back(
                    reinterpret_cast<const sockaddr_in6*>(item->ifa_addr)->sin6_addr);
                break;
            case AF_PACKET: {
                const auto* link = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
                entry.index = static_cast<unsigned>(link->sll_ifindex);
                // Hardware addresses of other lengths do not fit a MacAddress, so `hardware` stays
                // unset.
                if (link->sll_halen == 6) {
                    mac::MacAddress mac;
                    std::memcpy(mac.bytes.data(), link->sll_addr, 6);
                    entry.hardware = mac;
                }
                break;
            }
            default:
                break;
        }
    }
    freeifaddrs(list);
    for (Interface& entry : out) {
        // Covers interfaces that had no AF_PACKET item. if_nametoindex gives 0 on failure, so an
        // index can still be 0 afterwards.
        if (entry.index == 0) {
            entry.index = if_nametoindex(entry.name.c_str());
        }
    }
    return true;
}

std::vector<std::string> DefaultRouteInterfaces(const char* path) {
    std::vector<std::string> names;
    FILE* file = std::fopen(path, "re");
    if (file == nullptr) {
        return names;
    }
    // "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", the
    // addresses in hex; a default route has destination and mask 0.
    char line[512];
    bool heading = true;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::exchange(heading, false)) {
            continue;
        }
        char name[IFNAMSIZ + 1] = {};
        unsigned long destination = 1;
        unsigned long mask = 1;
        unsigned flags = 0;
        if (std::sscanf(line, "%16s %lx %*x %x %*d %*d %*d %lx", name, &destination, &flags,
                        &mask) == 4 &&
            destination == 0 && mask == 0 && (flags & 1) != 0 &&  // RTF_UP
            std::find(names.begin(), names.end(), name) == names.end()) {
            names.emplace_back(name);
        }
    }
    std::fclose(file);
    return names;
}

}  // namespace wol
