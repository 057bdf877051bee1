#include "wol/Interfaces.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <cerrno>
#include <cstring>

namespace wol {

bool ReadInterfaces(std::vector<Interface>& out, std::string& error) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        error = std::strerror(errno);
        return false;
    }
    out.clear();
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name)
            continue;
        Interface* entry = nullptr;
        for (Interface& i : out)
            if (i.name == a->ifa_name)
                entry = &i;
        if (!entry) {
            out.emplace_back();
            entry = &out.back();
            entry->name = a->ifa_name;
            entry->up = (a->ifa_flags & IFF_UP) != 0;
            entry->loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
            entry->broadcast = (a->ifa_flags & IFF_BROADCAST) != 0;
            entry->pointToPoint = (a->ifa_flags & IFF_POINTOPOINT) != 0;
            entry->multicast = (a->ifa_flags & IFF_MULTICAST) != 0;
        }
        if (!a->ifa_addr)
            continue;
        switch (a->ifa_addr->sa_family) {
            case AF_INET: {
                Ipv4Address address;
                address.address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
                // ifa_broadaddr and ifa_dstaddr share storage: only the flag
                // tells which one it is.
                if ((a->ifa_flags & IFF_BROADCAST) && a->ifa_broadaddr &&
                    a->ifa_broadaddr->sa_family == AF_INET)
                    address.broadcast =
                        reinterpret_cast<const sockaddr_in*>(a->ifa_broadaddr)->sin_addr;
                entry->ipv4.push_back(address);
                break;
            }
            case AF_INET6:
                entry->ipv6.push_back(
                    reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr);
                break;
            case AF_PACKET: {
                const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
                entry->index = static_cast<unsigned>(link->sll_ifindex);
                if (link->sll_halen == 6) {
                    MacAddress mac;
                    std::memcpy(mac.bytes.data(), link->sll_addr, 6);
                    entry->hardware = mac;
                }
                break;
            }
            default:
                break;
        }
    }
    freeifaddrs(list);
    for (Interface& i : out)
        if (i.index == 0)
            i.index = if_nametoindex(i.name.c_str());
    return true;
}

}  // namespace wol
