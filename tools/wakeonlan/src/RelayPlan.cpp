// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/RelayPlan.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "wol/Options.h"
#include "wol/ShellQuote.h"
#include "wol/Text.h"

namespace wol {
namespace {

// The relay keys that apply to one device, each from the highest layer that
// sets it.
struct DeviceRelay {
    const std::string* via = nullptr;  // null or empty: woken from here
    const std::vector<std::string>* command = nullptr;
    const std::string* ip = nullptr;
    const std::string* interface = nullptr;
    const Settings* passwordLayer = nullptr;
    CopyKeys copies;
    const char* ipFrom = "via-ip";  // how the user set them, for messages
    const char* interfaceFrom = "via-interface";
};

DeviceRelay RelayOf(std::span<const Settings* const> layers, const Settings& commandLine,
                    const Settings* listed) {
    DeviceRelay relay;
    for (const Settings* layer : layers) {
        if (layer == nullptr) {
            continue;
        }
        const RelayKeys& keys = layer->relay;
        if (!relay.via && keys.via) {
            relay.via = &*keys.via;
        }
        if (!relay.command && keys.command) {
            relay.command = &*keys.command;
        }
        // The list line's address and the command line's --ip and
        // --interface say where the relay sends.
        const bool fromHere = layer == &commandLine || layer == listed;
        const std::optional<std::string>& ip = fromHere ? layer->address : keys.ip;
        const std::optional<std::string>& interface = fromHere ? layer->interface : keys.interface;
        if (!relay.ip && ip) {
            relay.ip = &*ip;
            relay.ipFrom = layer == listed ? "a list line's address" : fromHere ? "--ip" : "via-ip";
        }
        if (!relay.interface && interface) {
            relay.interface = &*interface;
            relay.interfaceFrom = fromHere ? "--interface" : "via-interface";
        }
        relay.copies.takeUnset(*layer);
        if (!relay.passwordLayer && layer->password) {
            relay.passwordLayer = layer;
        }
    }
    return relay;
}

bool Set(const std::string* value) {
    return value != nullptr && !value->empty();
}

bool HasPassword(const DeviceRelay& relay) {
    return relay.passwordLayer != nullptr &&
           relay.passwordLayer->password->kind != PasswordSetting::Kind::None;
}

// The options for WakeOnLAN on the relay, or the message why a device's
// relay command cannot take them.
std::string RemoteOptions(const DeviceRelay& relay, const Options& options,
                          std::vector<std::string>& words) {
    const bool own = relay.command == nullptr || relay.command->empty();
    if (!own) {
        // Another program: it gets the MACs, and its own words say the rest.
        const char* given = Set(relay.ip)              ? relay.ipFrom
                            : Set(relay.interface)     ? relay.interfaceFrom
                            : HasPassword(relay)       ? "a SecureOn password"
                            : options.wait             ? "--wait"
                            : options.settings.port    ? "--port"
                            : options.settings.count   ? "--count"
                            : options.settings.delayMs ? "--delay"
                                                       : nullptr;
        if (given != nullptr) {
            return std::string(given) + " cannot be passed to via-command " +
                   Quote(ShellCommandLine(*relay.command)) +
                   ": it takes only the MAC addresses (WakeOnLAN on the relay takes the rest)";
        }
        words = *relay.command;
        return std::string();
    }
    words = {"WakeOnLAN"};
    if (options.verbosity == Verbosity::Quiet) {
        words.emplace_back("-q");
    } else if (options.verbosity == Verbosity::Verbose) {
        words.emplace_back("-v");
    }
    const auto number = [&words](const char* option, const auto& value) {
        if (value) {
            words.emplace_back(option);
            words.push_back(std::to_string(*value));
        }
    };
    number("--port", relay.copies.port);
    number("--count", relay.copies.count);
    number("--delay", relay.copies.delayMs);
    if (Set(relay.ip)) {
        words.emplace_back("--ip");
        words.push_back(*relay.ip);
    }
    if (Set(relay.interface)) {
        words.emplace_back("--interface");
        words.push_back(*relay.interface);
    }
    if (HasPassword(relay)) {
        // Never on a command line: the relay reads it from the connection.
        words.emplace_back("--password-file");
        words.emplace_back("-");
    }
    if (options.wait) {
        const WaitTarget& target = options.wait->target;
        const bool bare6 = target.host.find(':') != std::string::npos;
        words.emplace_back("--wait");
        words.push_back((bare6 ? "[" + target.host + "]" : target.host) + ":" +
                        std::to_string(target.port));
        number("--timeout", std::optional<unsigned>(options.wait->timeoutSeconds));
        number("--resend", std::optional<unsigned>(options.wait->resendSeconds));
    }
    words.emplace_back("--");
    return std::string();
}

// True when some layer names a relay: without one, no device needs looking at.
bool AnyRelay(const Options& options, std::span<const ConfigFile> files) {
    const auto names = [](const Settings& layer) {
        return layer.relay.via && !layer.relay.via->empty();
    };
    if (names(options.settings)) {
        return true;
    }
    for (const ConfigFile& file : files) {
        if (names(file.general) ||
            std::any_of(file.sectionSettings.begin(), file.sectionSettings.end(), names)) {
            return true;
        }
    }
    return false;
}

std::size_t QuotedSize(const std::vector<std::string>& words) {
    std::size_t size = 0;
    for (const std::string& word : words) {
        size += ShellQuote(word).size() + 1;
    }
    return size;
}

}  // namespace

std::string OptionRefusedWithRelay(const Options& options) {
    const Settings& s = options.settings;
    if (s.ipv6.value_or(false)) {
        return "-6";
    }
    if (s.raw.value_or(false)) {
        return "--raw";
    }
    if (s.unicast.value_or(false)) {
        return "--unicast";
    }
    if (options.neighbours) {
        return "--neighbours";
    }
    return std::string();
}

RelayPlan TakeRelayed(EntryList& entries, const Options& options,
                      std::span<const ConfigFile> files) {
    RelayPlan plan;
    if (!AnyRelay(options, files)) {
        return plan;
    }
    const Settings* general[2] = {files.size() > 0 ? &files[0].general : nullptr,
                                  files.size() > 1 ? &files[1].general : nullptr};
    const bool sections = (files.size() > 0 && files[0].hasSections()) ||
                          (files.size() > 1 && files[1].hasSections());
    // One group for each relay and set of options; its devices in order.
    struct Group {
        RelayTarget target;
        std::vector<std::string> words;
        std::uint32_t password = 0;
        std::vector<std::string> macs;
    };
    std::vector<Group> groups;
    std::map<std::string, std::size_t> groupOf;
    std::unordered_map<const Settings*, std::uint32_t> passwordOf;
    std::map<std::string, RelayTarget> targets;

    std::size_t kept = 0;
    for (std::size_t device = 0; device < entries.macs.size(); ++device) {
        const mac::MacAddress& mac = entries.macs[device];
        const std::uint32_t destination =
            device < entries.destinationOf.size() ? entries.destinationOf[device] : 0;
        const Settings* listed =
            destination != 0 ? &entries.destinations[destination - 1] : nullptr;
        const Settings* layers[6] = {
            listed,
            &options.settings,
            sections && files.size() > 0 ? files[0].sectionFor(mac) : nullptr,
            sections && files.size() > 1 ? files[1].sectionFor(mac) : nullptr,
            general[0],
            general[1]};
        const DeviceRelay relay = RelayOf(layers, options.settings, listed);
        if (!Set(relay.via)) {
            entries.macs[kept] = mac;
            if (kept < entries.destinationOf.size()) {
                entries.destinationOf[kept] = destination;
            }
            ++kept;
            continue;
        }
        if (std::string refused = OptionRefusedWithRelay(options); !refused.empty()) {
            plan.error = refused + " does not go through a relay (" + mac::FormatMac(mac) +
                         " is woken through " + Quote(*relay.via) + ")";
            return plan;
        }
        auto target = targets.find(*relay.via);
        if (target == targets.end()) {
            std::string error;
            std::optional<RelayTarget> parsed = ParseRelayTarget(*relay.via, error);
            if (!parsed) {
                plan.error = error;
                return plan;
            }
            target = targets.emplace(*relay.via, std::move(*parsed)).first;
        }
        Group group;
        group.target = target->second;
        if (std::string error = RemoteOptions(relay, options, group.words); !error.empty()) {
            plan.error = error + " (for " + mac::FormatMac(mac) + ")";
            return plan;
        }
        if (HasPassword(relay)) {
            const auto [known, added] = passwordOf.emplace(
                relay.passwordLayer, static_cast<std::uint32_t>(plan.passwords.size() + 1));
            if (added) {
                plan.passwords.push_back(*relay.passwordLayer->password);
            }
            group.password = known->second;
        }
        std::string key = group.target.text;
        for (const std::string& word : group.words) {
            key += '\0';
            key += word;
        }
        key += '\0';
        key += std::to_string(group.password);
        const auto [at, added] = groupOf.emplace(std::move(key), groups.size());
        if (added) {
            groups.push_back(std::move(group));
        }
        groups[at->second].macs.push_back(mac::FormatMac(mac));
    }
    entries.macs.resize(kept);
    if (kept < entries.destinationOf.size()) {
        entries.destinationOf.resize(kept);
    }

    if (options.wait && !groups.empty()) {
        if (kept != 0 || groups.size() != 1) {
            plan.error =
                "--wait waits from one place: here or one relay, and these devices are "
                "woken from several (give --via for all of them)";
            return plan;
        }
        plan.waits = true;
    }
    if (options.timeout) {
        plan.connectTimeout = *options.timeout;
    }
    for (Group& group : groups) {
        const std::size_t fixed = QuotedSize(group.words);
        std::size_t at = 0;
        while (at < group.macs.size()) {
            RelayRun run;
            run.target = group.target;
            run.password = group.password;
            run.command = group.words;
            std::size_t size = fixed;
            while (
                at < group.macs.size() &&
                (run.devices == 0 || size + group.macs[at].size() + 1 <= kMaxRelayCommandBytes)) {
                size += group.macs[at].size() + 1;
                run.command.push_back(std::move(group.macs[at]));
                ++run.devices;
                ++at;
            }
            plan.runs.push_back(std::move(run));
        }
    }
    return plan;
}

}  // namespace wol
