// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/AddressText.h"

#include <arpa/inet.h>
#include <net/if.h>

#include "mac/Mac.h"
#include "wol/Entries.h"
#include "wol/Text.h"

namespace wol {
namespace {

bool DigitsAndDots(std::string_view text) {
    for (const char c : text) {
        if ((c < '0' || c > '9') && c != '.') {
            return false;
        }
    }
    return true;
}

// inet_aton takes forms that getaddrinfo would also take as a number:
// "127.1", octal "010.0.0.1", hex "0x7f000001".
bool ReadAsNumber(const std::string& text) {
    in_addr ignored{};
    return inet_aton(text.c_str(), &ignored) != 0;
}

// 0.0.0.0 and :: mean "any address" to a socket: as a destination the kernel takes them for
// this host, so nothing sent there would reach a device.
std::string Unspecified(std::string_view text) {
    return Quote(text) +
           " is the unspecified address, not a destination (give the device's "
           "address or a broadcast address)";
}

}  // namespace

std::optional<AddressText> ParseAddressText(std::string_view text, std::string& error) {
    std::string host(mac::TrimBlanks(text));
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    AddressText result;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        if (v4.s_addr == INADDR_ANY) {
            error = Unspecified(text);
            return std::nullopt;
        }
        result.kind = AddressText::Kind::Ipv4;
        result.host = host;
        return result;
    }
    if (!host.empty() && (DigitsAndDots(host) || ReadAsNumber(host))) {
        error = Quote(text) +
                " is not an IPv4 address (expected four numbers from 0 to 255 "
                "such as 192.168.1.255)";
        return std::nullopt;
    }
    std::string scope;
    const std::size_t percent = host.find('%');
    if (percent != std::string::npos) {
        scope = host.substr(percent + 1);
        host.resize(percent);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_UNSPECIFIED(&v6)) {
            error = Unspecified(text);
            return std::nullopt;
        }
        if (percent != std::string::npos && !CheckInterfaceName(scope).empty()) {
            error = Quote(text) + " has no valid scope after '%' (an interface name or number)";
            return std::nullopt;
        }
        result.kind = AddressText::Kind::Ipv6;
        result.host = host;
        result.scope = scope;
        return result;
    }
    if (percent != std::string::npos || !LooksLikeHostName(host)) {
        error = Quote(text) + " is not an IP address or host name";
        return std::nullopt;
    }
    result.kind = AddressText::Kind::HostName;
    result.host = host;
    return result;
}

std::string CheckInterfaceName(std::string_view name) {
    // The kernel's own rule: any bytes but '/' and its white space (which takes in 0xa0), so
    // UTF-8 and control bytes are names too. They are escaped wherever a name is shown.
    bool allowed = true;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == ' ' || (byte >= 0x09 && byte <= 0x0d) || byte == 0xa0 || byte == 0) {
            allowed = false;
        }
    }
    if (name.empty() || name.size() >= IFNAMSIZ || !allowed || name == "." || name == "..") {
        return Quote(name, 32) + " is not an interface name (1 to " + std::to_string(IFNAMSIZ - 1) +
               " bytes, no '/' and no blanks, not '.' or '..')";
    }
    return std::string();
}

}  // namespace wol
