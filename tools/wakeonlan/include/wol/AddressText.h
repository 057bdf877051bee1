// SPDX-License-Identifier: GPL-3.0-or-later
// Texts that name where to send: an address or host name, and an interface
// name. Their syntax is checked here, without any look-up, wherever such a
// text is read (command line, configuration, list lines) and again before a
// host name is resolved.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wol {

struct AddressText {
    enum class Kind { Ipv4, Ipv6, HostName };
    Kind kind = Kind::Ipv4;
    std::string host;   // without brackets and without the scope
    std::string scope;  // Ipv6: the text after '%' (an interface name or number), or empty
};

// Accepts an IPv4 address in dotted decimal (a.b.c.d), an IPv6 address (also
// [ADDRESS] and ADDRESS%SCOPE) or a host name. A text that the resolver would
// read as a number but that is not a dotted-decimal IPv4 address
// ("1.2.3.4.5", "256.1.1.1", "127.1", "0x7f000001") is refused as "not an
// IPv4 address", so that no look-up is ever sent out for it. The unspecified
// addresses 0.0.0.0 and :: are refused: they name no destination. On refusal,
// `error` is the one-line message (the text quoted).
std::optional<AddressText> ParseAddressText(std::string_view text, std::string& error);

// An interface name as the kernel allows it: 1 to 15 bytes (UTF-8 and other
// bytes too), no '/' and no white space, not "." or "..". Returns the message
// for a bad name, or "".
std::string CheckInterfaceName(std::string_view name);

}  // namespace wol
