#include "wol/Plan.h"

#include <arpa/inet.h>

#include <algorithm>

#include "wol/Text.h"

namespace wol {
namespace {

const Interface* Find(std::span<const Interface> interfaces, const std::string& name) {
    for (const Interface& i : interfaces)
        if (i.name == name)
            return &i;
    return nullptr;
}

Destination Udp4(in_addr address, std::uint16_t port, const Interface* through) {
    Destination d;
    d.kind = Destination::Kind::Udp4;
    d.v4.sin_family = AF_INET;
    d.v4.sin_port = htons(port);
    d.v4.sin_addr = address;
    if (through) {
        d.interface = through->name;
        d.ifindex = through->index;
        if (!through->ipv4.empty())
            d.source = through->ipv4.front().address;
    }
    return d;
}

Destination Udp6(const sockaddr_in6& address, const Interface* through) {
    Destination d;
    d.kind = Destination::Kind::Udp6;
    d.v6 = address;
    if (through) {
        d.interface = through->name;
        d.ifindex = through->index;
        bool scoped = IN6_IS_ADDR_LINKLOCAL(&address.sin6_addr) ||
                      IN6_IS_ADDR_MC_LINKLOCAL(&address.sin6_addr) ||
                      IN6_IS_ADDR_MC_NODELOCAL(&address.sin6_addr);
        if (scoped)
            d.v6.sin6_scope_id = through->index;
    }
    return d;
}

bool SuitableForBroadcast(const Interface& i) {
    return i.up && !i.loopback && !i.pointToPoint && i.broadcast;
}

bool SuitableForAllNodes(const Interface& i) {
    return i.up && !i.loopback && !i.pointToPoint && i.multicast && !i.ipv6.empty();
}

sockaddr_in6 AllNodes(std::uint16_t port, unsigned scope) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
    inet_pton(AF_INET6, "ff02::1", &a.sin6_addr);
    a.sin6_scope_id = scope;
    return a;
}

void AddBroadcasts(Plan& plan, const Interface& i, std::uint16_t port) {
    for (const Ipv4Address& a : i.ipv4) {
        if (!a.broadcast)
            continue;
        bool seen = std::any_of(
            plan.destinations.begin(), plan.destinations.end(), [&](const Destination& d) {
                return d.ifindex == i.index && d.v4.sin_addr.s_addr == a.broadcast->s_addr;
            });
        if (seen)
            continue;
        Destination d = Udp4(*a.broadcast, port, &i);
        d.source = a.address;
        plan.destinations.push_back(d);
    }
}

std::string Named(const std::string& name) {
    return "interface " + Quote(name, 32);
}

}  // namespace

std::string Destination::AddressText() const {
    char text[INET6_ADDRSTRLEN] = {};
    switch (kind) {
        case Kind::Udp4:
            inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
            break;
        case Kind::Udp6:
            inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
            break;
        case Kind::Raw:
            return FormatMac(rawDestination);
    }
    return text;
}

std::string Destination::Describe() const {
    std::string text = AddressText();
    if (kind == Kind::Raw)
        return text + " (EtherType 0x0842) on " + Escape(interface);
    text += " port " + std::to_string(ntohs(kind == Kind::Udp4 ? v4.sin_port : v6.sin6_port));
    if (!interface.empty())
        text += " on " + Escape(interface);
    return text;
}

Plan MakePlan(const Target& target, std::span<const Interface> interfaces) {
    Plan plan;
    const Interface* named = nullptr;
    if (!target.interface.empty()) {
        named = Find(interfaces, target.interface);
        if (!named) {
            plan.error = "there is no " + Named(target.interface);
            return plan;
        }
        if (!named->up) {
            plan.error = Named(target.interface) + " is down";
            return plan;
        }
    }
    switch (target.mode) {
        case Mode::Broadcast:
            if (named) {
                if (named->pointToPoint || !named->broadcast ||
                    std::none_of(named->ipv4.begin(), named->ipv4.end(),
                                 [](const Ipv4Address& a) { return a.broadcast.has_value(); })) {
                    plan.error = Named(target.interface) +
                                 (named->pointToPoint ? " is point-to-point and has" : " has") +
                                 " no IPv4 broadcast address; give an address with --ip";
                    return plan;
                }
                AddBroadcasts(plan, *named, target.port);
                return plan;
            }
            for (const Interface& i : interfaces)
                if (SuitableForBroadcast(i))
                    AddBroadcasts(plan, i, target.port);
            if (plan.destinations.empty()) {
                in_addr all{};
                all.s_addr = htonl(INADDR_BROADCAST);
                plan.destinations.push_back(Udp4(all, target.port, nullptr));
            }
            return plan;

        case Mode::Address:
            if (target.addressIsIpv6) {
                sockaddr_in6 a = target.address6;
                a.sin6_port = htons(target.port);
                plan.destinations.push_back(Udp6(a, named));
            } else {
                Destination d = Udp4(target.address4.sin_addr, target.port, named);
                plan.destinations.push_back(d);
            }
            return plan;

        case Mode::AllNodes:
            if (named) {
                if (!named->multicast || named->ipv6.empty()) {
                    plan.error =
                        Named(target.interface) +
                        (named->multicast ? " has no IPv6 address" : " cannot send multicast");
                    return plan;
                }
                plan.destinations.push_back(Udp6(AllNodes(target.port, named->index), named));
                return plan;
            }
            for (const Interface& i : interfaces)
                if (SuitableForAllNodes(i))
                    plan.destinations.push_back(Udp6(AllNodes(target.port, i.index), &i));
            if (plan.destinations.empty())
                plan.error = "no interface is up with IPv6 and multicast for -6";
            return plan;

        case Mode::Raw:
            if (!named) {
                plan.error = "raw sends need an interface";
                return plan;
            }
            if (!named->hardware) {
                plan.error = Named(target.interface) + " has no Ethernet address";
                return plan;
            }
            {
                Destination d;
                d.kind = Destination::Kind::Raw;
                d.interface = named->name;
                d.ifindex = named->index;
                d.rawSource = *named->hardware;
                plan.destinations.push_back(d);
            }
            return plan;
    }
    return plan;
}

}  // namespace wol
