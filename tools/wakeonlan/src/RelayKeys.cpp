// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/RelayKeys.h"

#include "mac/Mac.h"
#include "wol/AddressText.h"
#include "wol/Config.h"
#include "wol/Numbers.h"
#include "wol/Text.h"

namespace wol {
namespace {

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// Letters, digits, '.', '-' and '_', not starting with '-' or '.'.
bool IsPlainName(std::string_view text, std::size_t maxBytes) {
    if (text.empty() || text.size() > maxBytes || text.front() == '-' || text.front() == '.') {
        return false;
    }
    for (const char c : text) {
        if (!IsNameCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool IsIpv6Text(std::string_view text) {
    if (text.empty() || text.size() > 64) {
        return false;
    }
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != ':' && c != '.' && c != '%' && !IsNameCharacter(c)) {
            return false;
        }
    }
    return text.find(':') != std::string_view::npos;
}

}  // namespace

std::optional<RelayTarget> ParseRelayTarget(std::string_view text, std::string& error) {
    RelayTarget target;
    target.text = std::string(text);
    std::string_view rest = text;
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        const std::string_view user = rest.substr(0, at);
        if (!IsPlainName(user, 64)) {
            error = "the user of relay " + Quote(text) +
                    " must be letters, digits, '.', '-' and '_', not starting with '-'";
            return std::nullopt;
        }
        target.user = std::string(user);
        rest = rest.substr(at + 1);
    }
    std::string_view portText;
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            error = "relay " + Quote(text) + " lacks the ']' after its IPv6 address";
            return std::nullopt;
        }
        target.host = std::string(rest.substr(1, close - 1));
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "relay " + Quote(text) + ": only ':PORT' may follow ']'";
                return std::nullopt;
            }
            portText = after.substr(1);
        }
        if (!IsIpv6Text(target.host)) {
            error = "relay " + Quote(text) + " has no IPv6 address in its brackets";
            return std::nullopt;
        }
    } else if (rest.find(':') != rest.rfind(':')) {
        // Two colons or more: an IPv6 address without a port.
        target.host = std::string(rest);
        if (!IsIpv6Text(target.host) || target.host.front() == '-') {
            error = "relay " + Quote(text) + " is not a host name or address";
            return std::nullopt;
        }
    } else {
        const std::size_t colon = rest.find(':');
        target.host = std::string(rest.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = rest.substr(colon + 1);
            if (portText.empty()) {
                error = "relay " + Quote(text) + " has ':' but no port";
                return std::nullopt;
            }
        }
        if (!IsPlainName(target.host, 253)) {
            error = "relay " + Quote(text) +
                    " is not a host name or address (letters, digits, '.', '-' and '_', not "
                    "starting with '-')";
            return std::nullopt;
        }
    }
    if (!portText.empty()) {
        target.port = ReadPort(portText);
        if (!target.port) {
            error =
                NotANumber("the port of relay " + Quote(text) + " must be", kPortNumber, portText);
            return std::nullopt;
        }
    }
    return target;
}

bool IsRelayKey(std::string_view key) {
    for (const std::string_view name : kRelayKeyNames) {
        if (key == name) {
            return true;
        }
    }
    return false;
}

std::string ApplyRelayKey(RelayKeys& keys, std::string_view key, std::string_view value) {
    if (key == "via") {
        // "none" (or nothing) in a section undoes a relay of the general keys.
        const bool none = value.empty() || IEquals(value, "none");
        if (!none) {
            std::string error;
            if (!ParseRelayTarget(value, error)) {
                return "via: " + error;
            }
        }
        keys.via = none ? std::string() : std::string(value);
    } else if (key == "via-command") {
        std::vector<std::string> words;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= value.size(); ++i) {
            const bool blank = i == value.size() || value[i] == ' ' || value[i] == '\t';
            if (!blank) {
                const auto byte = static_cast<unsigned char>(value[i]);
                if (byte < 0x20 || byte == 0x7f) {
                    return "via-command holds a control character";
                }
                continue;
            }
            if (i > start) {
                words.emplace_back(value.substr(start, i - start));
            }
            start = i + 1;
        }
        if (!words.empty() && words.front().starts_with('-')) {
            return "via-command must start with a command, not " + Quote(words.front());
        }
        keys.command = std::move(words);
    } else if (key == "via-ip") {
        std::string error;
        if (!value.empty() && !ParseAddressText(value, error)) {
            return "via-ip: " + error;
        }
        keys.ip = std::string(value);
    } else if (key == "via-interface") {
        if (!value.empty()) {
            if (std::string error = CheckInterfaceName(value); !error.empty()) {
                return "via-interface: " + error;
            }
            if (value.front() == '-') {
                return "via-interface: " + Quote(value) + " starts with '-'";
            }
        }
        keys.interface = std::string(value);
    }
    return std::string();
}

void MergeRelayKeys(RelayKeys& into, const RelayKeys& from) {
    if (from.via) {
        into.via = from.via;
    }
    if (from.command) {
        into.command = from.command;
    }
    if (from.ip) {
        into.ip = from.ip;
    }
    if (from.interface) {
        into.interface = from.interface;
    }
}

std::string RelayKeysText(const RelayKeys& keys) {
    std::string text;
    const auto add = [&text](const std::optional<std::string>& value) {
        text += value ? "=" + *value : "-";
        text += '\0';
    };
    add(keys.via);
    add(keys.ip);
    add(keys.interface);
    if (keys.command) {
        text += '=';
        for (const std::string& word : *keys.command) {
            text += word;
            text += '\x01';
        }
    }
    return text;
}

std::string CheckRelayLayer(const Settings& layer) {
    if (!layer.relay.via || layer.relay.via->empty()) {
        return std::string();
    }
    const char* local = layer.address && !layer.address->empty()       ? "address"
                        : layer.interface && !layer.interface->empty() ? "interface"
                        : layer.ipv6.value_or(false)                   ? "ipv6"
                        : layer.raw.value_or(false)                    ? "raw"
                                                                       : nullptr;
    if (local == nullptr) {
        return std::string();
    }
    return std::string("via and ") + local +
           " exclude each other: the packets are sent by the relay (give it its address or "
           "interface with via-ip or via-interface)";
}

}  // namespace wol
