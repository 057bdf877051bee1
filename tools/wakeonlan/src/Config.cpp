// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Config.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "wol/AddressText.h"
#include "wol/Lines.h"
#include "wol/Numbers.h"
#include "wol/Text.h"

namespace wol {
namespace {

// Turns the text of a configuration file into general settings plus one section per MAC, and
// reduces a stack of such layers to a single result. ParseConfig passes each key to ApplyKey,
// checks combinations of keys once the whole text is read, then sorts, merges and shares the
// sections, and sectionFor's binary search relies on that order. A key not mentioned stays an
// empty optional, which is how Resolve tells it from one set to nothing or to "no". Problems
// travel as message text, empty for success, and the first one ends the parse.
constexpr std::string_view kKeys[] = {"address", "interface", "ipv6",  "raw",           "unicast",
                                      "port",    "count",     "delay", "password-file", "password"};

// The slash is kept so that a name can be appended directly: "/etc/wol/config" gives "/etc/wol/",
// and a bare "config" gives "", which leaves the name relative to the working directory.
std::string Folder(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return path.substr(0, slash + 1);
}

// Relative values count from the configuration file's folder, not from the working directory: in
// "/etc/wol/config", "pw" becomes "/etc/wol/pw". For "~/pw" only the tilde is dropped, so home
// "/home/u" gives "/home/u/pw". An empty value stays empty.
std::string ExpandPath(std::string_view value, const std::string& configPath,
                       const std::string& home) {
    if (value.empty() || value.front() == '/') {
        return std::string(value);
    }
    if (value.starts_with("~/") && !home.empty()) {
        return home + std::string(value.substr(1));
    }
    return Folder(configPath) + std::string(value);
}

// Applies `key = value` to `layer`; returns an error message or "".
std::string ApplyKey(Settings& layer, std::string_view key, std::string_view value,
                     const std::string& path, const ConfigParseOptions& options) {
    if (IsRelayKey(key)) {
        return ApplyRelayKey(layer.relay, key, value);
    }
    if (key == "address") {
        std::string error;
        // An empty value skips the check and is stored as an empty string, which differs from
        // unset; CheckDestination lets an empty address stand beside raw.
        if (!value.empty() && !ParseAddressText(value, error)) {
            return "address: " + error;
        }
        layer.address = std::string(value);
    } else if (key == "interface") {
        if (!value.empty()) {
            std::string error = CheckInterfaceName(value);
            if (!error.empty()) {
                return "interface: " + error;
            }
        }
        layer.interface = std::string(value);
    } else if (key == "ipv6" || key == "raw" || key == "unicast") {
        auto flag = ParseBool(value);
        if (!flag) {
            return std::string(key) + " must be yes or no, not " + Quote(value);
        }
        if (key == "ipv6") {
            layer.ipv6 = *flag;
        } else if (key == "raw") {
            layer.raw = *flag;
        } else {
            layer.unicast = *flag;
        }
    } else if (key == "port") {
        const std::optional<std::uint16_t> port = ReadPort(value);
        if (!port) {
            return NotANumber("port must be", kPortNumber, value);
        }
        layer.port = port;
    } else if (key == "count" || key == "delay") {
        // The kind carries both the accepted range and the wording of the error, so the two keys
        // can share this branch.
        const NumberKind& kind = key == "count" ? kCountNumber : kDelayNumber;
        const std::optional<unsigned> number = ReadNumber(value, kind);
        if (!number) {
            return NotANumber(std::string(key) + " must be", kind, value);
        }
        (key == "count" ? layer.count : layer.delayMs) = number;
    } else if (key == "password-file") {
        PasswordSetting setting;
        // An empty value leaves the setting at its default kind but still sets layer.password
        // below, so Resolve stops at this layer instead of taking a password from a weaker one.
        if (!value.empty()) {
            setting.kind = PasswordSetting::Kind::File;
            setting.file = ExpandPath(value, path, options.home);
        }
        layer.password = setting;
    } else if (key == "password") {
        // The value is secret: no message below repeats it.
        if (!options.isPrivate) {
            return "a password may only be kept in a file that others cannot read "
                   "(chmod 600); or use password-file";
        }
        // Both password keys write the same field, so within one section the later line replaces
        // the earlier, whichever of the two it uses.
        PasswordSetting setting;
        if (!value.empty()) {
            auto password = ParsePassword(value);
            if (!password) {
                return "password is not a SecureOn password (expected a.b.c.d or six hex bytes "
                       "such as aa:bb:cc:dd:ee:ff)";
            }
            setting.kind = PasswordSetting::Kind::Inline;
            setting.value = *password;
        }
        layer.password = setting;
    } else {
        // The list is built from the key tables, so a key added to the branches above has to be
        // added to its table too, or this message will not offer it.
        std::string known;
        for (std::string_view name : kKeys) {
            known += known.empty() ? "" : ", ";
            known += name;
        }
        for (std::string_view name : kRelayKeyNames) {
            known += ", ";
            known += name;
        }
        return "unknown key " + Quote(key) + " (known: " + known + ")";
    }
    return std::string();
}

// For a line without '=': " (the key 'password' needs '=')" when the line
// begins with a known key, else "".
std::string KeyHint(std::string_view line) {
    // Takes the leading run of a-z and '-' and compares it as a whole: "password: x" yields
    // "password" and a hint, "passwords x" yields "passwords" and none. The hint quotes the
    // table's key, never the rest of the line.
    std::size_t end = 0;
    while (end < line.size() && ((line[end] >= 'a' && line[end] <= 'z') || line[end] == '-')) {
        ++end;
    }
    const std::string_view word = line.substr(0, end);
    for (std::string_view key : kKeys) {
        if (word == key) {
            return " (the key " + Quote(key) + " needs '=')";
        }
    }
    return std::string();
}

// Lines whose first character other than a blank is '[': at least as many
// as the sections the text holds, and no more than a text of headers of the
// shortest MAC form ("[0:0:0:0:0:0]" and its line feed) could hold.
std::size_t CountHeaders(std::string_view text) {
    // Thirteen characters of header and one line feed.
    constexpr std::size_t kShortestHeaderLine = 14;
    std::size_t headers = 0;
    bool lineStart = true;
    for (const char c : text) {
        if (c == '\n') {
            lineStart = true;
        } else if (lineStart && c == '[') {
            ++headers;
            // Once a character other than a blank is seen, the rest of the line cannot count: "
            // [" adds one, "a = [" adds none.
            lineStart = false;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            lineStart = false;
        }
    }
    // The cap keeps a text of bare "[" lines from reserving far too much: 1400 bytes of them hold
    // 700 such lines, but 1400 / 14 + 1 = 101 are reserved. The added one covers a last header
    // without a line feed, where 13 / 14 would give 0.
    return std::min(headers, text.size() / kShortestHeaderLine + 1);
}

// Where a layer's destination keys were set last, so that a clash between
// them is reported at the line that made it.
class DestinationKeyLines {
  public:
    // A repeated key overwrites its earlier line, and a key outside the five is ignored, so
    // ParseConfig can call this for every key it has applied.
    void note(std::string_view key, std::size_t line) {
        for (std::size_t i = 0; i < kDestinationKeys.size(); ++i) {
            if (key == kDestinationKeys[i]) {
                lines_[i] = line;
            }
        }
    }
    // The later line of the problem's keys; 0 when none was set in the file.
    std::size_t lineOf(const DestinationProblem& problem) const {
        return std::max(lineOfKey(problem.key), lineOfKey(problem.otherKey));
    }

  private:
    static constexpr std::array<std::string_view, 5> kDestinationKeys = {"address", "interface",
                                                                         "ipv6", "raw", "unicast"};
    // A problem with a single key has an empty otherKey, which matches no name and gives 0, so it
    // never wins the maximum in lineOf.
    std::size_t lineOfKey(std::string_view key) const {
        for (std::size_t i = 0; i < kDestinationKeys.size(); ++i) {
            if (key == kDestinationKeys[i]) {
                return lines_[i];
            }
        }
        return 0;
    }
    // Same index as kDestinationKeys; 0 stands for a key that was not set.
    std::array<std::size_t, 5> lines_{};
};

// Puts items[order[k]] at position k, moving each item once.
template <typename T>
void Permute(std::vector<T>& items, std::vector<std::uint32_t>& order) {
    // Follows each cycle of the permutation, with one item held aside. `order` must hold every
    // index of `items` exactly once, or a cycle would not close; it is used up on the way and ends
    // as 0, 1, 2 and so on.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) {
            continue;
        }
        // Lifting out the first item leaves a gap that is filled from its source, which becomes
        // the next gap. With items a, b, c and order 2, 0, 1: a is held, c moves to 0, b moves to
        // 2, and a lands at 1, giving c, a, b.
        T held = std::move(items[start]);
        std::size_t at = start;
        while (order[at] != start) {
            const std::size_t from = order[at];
            items[at] = std::move(items[from]);
            // Marks the position as done, so the outer loop skips it later.
            order[at] = static_cast<std::uint32_t>(at);
            at = from;
        }
        items[at] = std::move(held);
        order[at] = static_cast<std::uint32_t>(at);
    }
}

// A later section for the same MAC: its keys replace the earlier ones.
void MergeInto(Settings& into, const Settings& from) {
    // The five destination keys are replaced as a block, unset ones included. Each section was
    // checked by CheckDestination on its own, and a mixture could break its rules: raw from an
    // earlier section must not survive beside an address from a later one.
    if (from.setsDestination()) {
        into.address = from.address;
        into.interface = from.interface;
        into.ipv6 = from.ipv6;
        into.raw = from.raw;
        into.unicast = from.unicast;
    }
    // The remaining keys do not depend on each other, so each is replaced only when the later
    // section sets it.
    if (from.port) {
        into.port = from.port;
    }
    if (from.count) {
        into.count = from.count;
    }
    if (from.delayMs) {
        into.delayMs = from.delayMs;
    }
    if (from.password) {
        into.password = from.password;
    }
    MergeRelayKeys(into.relay, from.relay);
}

// The text that tells two sets of keys apart.
std::string SettingsKey(const Settings& layer) {
    // ParseConfig lets sections with equal text share one Settings, so a new key in Settings must
    // be added here; otherwise sections that differ only in that key would get the same value.
    std::string key;
    const auto text = [&key](const std::optional<std::string>& value) {
        // The "=" tells an empty value from an unset one, and the closing zero byte keeps
        // neighbours apart: "ab" then "c" must not read like "a" then "bc".
        key += value ? "=" + *value : "-";
        key += '\0';
    };
    const auto flag = [&key](const std::optional<bool>& value) {
        key += value ? (*value ? 'y' : 'n') : '-';
    };
    const auto number = [&key](const auto& value) {
        key += value ? std::to_string(*value) : "-";
        key += ',';
    };
    text(layer.address);
    text(layer.interface);
    flag(layer.ipv6);
    flag(layer.raw);
    flag(layer.unicast);
    number(layer.port);
    number(layer.count);
    number(layer.delayMs);
    // The password itself becomes part of the text, so this string is as secret as the password
    // and must not reach a message.
    if (layer.password) {
        const PasswordSetting& password = *layer.password;
        key += static_cast<char>('0' + static_cast<int>(password.kind));
        key += password.file;
        key += '\0';
        // Appended with an explicit length because a password byte may be zero.
        key.append(reinterpret_cast<const char*>(password.value.bytes.data()),
                   password.value.bytes.size());
        key += static_cast<char>(password.value.size);
    }
    key += RelayKeysText(layer.relay);
    return key;
}

}  // namespace

// Other text gives nullopt rather than a default, so that ApplyKey can reject it with a message.
std::optional<bool> ParseBool(std::string_view text) {
    for (std::string_view yes : {"yes", "true", "on", "1"}) {
        if (IEquals(text, yes)) {
            return true;
        }
    }
    for (std::string_view no : {"no", "false", "off", "0"}) {
        if (IEquals(text, no)) {
            return false;
        }
    }
    return std::nullopt;
}

// Looks at one layer by itself, with unset flags counting as no, and returns the first problem
// found. Without raw only unicast can be wrong; with raw, ipv6 and a non-empty address are
// excluded and an interface is required. The keys named in the result let ParseConfig find the
// line to report.
std::optional<DestinationProblem> CheckDestination(const Settings& layer) {
    if (!layer.raw.value_or(false)) {
        if (layer.unicast.value_or(false)) {
            return DestinationProblem{
                "unicast needs raw (a frame to the device's own MAC is a raw frame)",
                "unicast",
                {}};
        }
        return std::nullopt;
    }
    if (layer.ipv6.value_or(false)) {
        return DestinationProblem{"raw and ipv6 exclude each other", "raw", "ipv6"};
    }
    if (layer.address && !layer.address->empty()) {
        return DestinationProblem{
            "raw and address exclude each other (a raw frame goes to the Ethernet "
            "broadcast address of the interface)",
            "raw", "address"};
    }
    if (!layer.interface || layer.interface->empty()) {
        return DestinationProblem{"raw needs an interface", "raw", {}};
    }
    return std::nullopt;
}

// Layers come strongest first, and null entries are skipped, so a caller can leave a gap for a
// layer it does not have.
Resolved Resolve(std::span<const Settings* const> layers) {
    Resolved result;
    bool haveDestination = false;
    CopyKeys copies;
    bool havePassword = false;
    for (const Settings* layer : layers) {
        if (!layer) {
            continue;
        }
        // The first layer that sets a destination supplies all five keys, and its unset ones
        // become empty or false instead of being sought further down. A layer chosen for its
        // address, above one with ipv6 = yes, therefore gives ipv6 false.
        if (!haveDestination && layer->setsDestination()) {
            haveDestination = true;
            result.address = layer->address.value_or(std::string());
            result.interface = layer->interface.value_or(std::string());
            result.ipv6 = layer->ipv6.value_or(false);
            result.raw = layer->raw.value_or(false);
            result.unicast = layer->unicast.value_or(false);
            result.destinationOrigin = layer->origin;
        }
        copies.takeUnset(*layer);
        // The test is whether the key was set, not whether it holds a password, so an empty
        // password key hides those of weaker layers.
        if (!havePassword && layer->password) {
            havePassword = true;
            result.password = *layer->password;
        }
    }
    // What no layer sets keeps the value that Resolved starts with.
    result.port = copies.port.value_or(result.port);
    result.count = copies.count.value_or(result.count);
    result.delayMs = copies.delayMs.value_or(result.delayMs);
    return result;
}

// Needs `sections` sorted by MAC without repeats, as ParseConfig leaves it. The result points into
// sectionSettings, where several MACs may share one entry, and is null when the MAC has no
// section.
const Settings* ConfigFile::sectionFor(const mac::MacAddress& mac) const {
    auto it = std::lower_bound(
        sections.begin(), sections.end(), mac,
        [](const auto& entry, const mac::MacAddress& m) { return entry.first < m; });
    // lower_bound stops at the first MAC that is not smaller, which may be a different one.
    if (it == sections.end() || it->first != mac) {
        return nullptr;
    }
    return &sectionSettings[it->second];
}

// Composed on request from the MAC, since a Settings shared by several sections could not name one
// of them.
std::string ConfigFile::sectionOrigin(const mac::MacAddress& mac) const {
    return path + ", section [" + mac::FormatMac(mac) + "]";
}

// On failure `error` reads "path:line: message" and `out` may already hold some general keys, so
// it should not be used. The sections reach `out` only at the end.
bool ParseConfig(std::string_view text, const std::string& path, const ConfigParseOptions& options,
                 ConfigFile& out, std::string& error) {
    out = ConfigFile();
    out.path = path;
    out.general.origin = path;
    Settings* current = nullptr;
    std::vector<std::pair<mac::MacAddress, Settings>> sections;
    sections.reserve(CountHeaders(text));  // held once at its size
    std::size_t lineNumber = 0;
    auto fail = [&](std::size_t line, const std::string& message) {
        error = Escape(path) + ":" + std::to_string(line) + ": " + message;
        return false;
    };
    // Sections are collected in order (by index: the vector grows) and
    // sorted and merged at the end. For each, the line of its header and of
    // its destination keys, for messages.
    std::vector<std::size_t> sectionLines;
    // The largest value stands for "before the first header", where keys belong to the general
    // settings.
    std::size_t currentSection = static_cast<std::size_t>(-1);
    std::vector<DestinationKeyLines> sectionKeyLines;
    DestinationKeyLines generalKeyLines;

    LineSplitter lines;
    lines.feed(text);
    while (const std::optional<Line> next = lines.NextOrFinish()) {
        lineNumber = next->number;
        if (next->kind != Line::Kind::Text) {
            return fail(lineNumber, LineProblem(next->kind));
        }
        std::string_view line = mac::TrimBlanks(next->text);
        // Comments are recognised only at the start of a line: in "port = 9 # x" the value is "9 #
        // x".
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            // A lone "[" fails here too, as its last character is '[', so line.size() - 2 below
            // cannot wrap around.
            if (line.back() != ']') {
                return fail(lineNumber, "a section header must end with ']'");
            }
            std::string_view name = mac::TrimBlanks(line.substr(1, line.size() - 2));
            auto mac = mac::ParseMac(name);
            if (!mac) {
                return fail(lineNumber, "section " + Quote(name) +
                                            " is not a MAC address (expected " +
                                            std::string(mac::kMacForms) + ")");
            }
            // A repeated MAC gets an entry of its own for now. The three vectors grow together, so
            // one index serves them all.
            sections.emplace_back(*mac, Settings());
            sectionLines.push_back(lineNumber);
            sectionKeyLines.emplace_back();
            currentSection = sections.size() - 1;
            continue;
        }
        // Only the first '=' separates; "a=b=c" has the key "a" and the value "b=c".
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            // The line is not repeated: it may be a secret on a mistyped
            // line, such as "password: 11:22:33:44:55:66". Its key is named
            // only when it is one of ours.
            return fail(lineNumber, "expected 'key = value' or '[MAC]'" + KeyHint(line));
        }
        std::string_view key = mac::TrimBlanks(line.substr(0, equals));
        std::string_view value = mac::TrimBlanks(line.substr(equals + 1));
        if (key.empty()) {
            return fail(lineNumber, "a key is missing before '='");
        }
        current = currentSection == static_cast<std::size_t>(-1) ? &out.general
                                                                 : &sections[currentSection].second;
        std::string message = ApplyKey(*current, key, value, path, options);
        if (!message.empty()) {
            return fail(lineNumber, message);
        }
        (currentSection == static_cast<std::size_t>(-1) ? generalKeyLines
                                                        : sectionKeyLines[currentSection])
            .note(key, lineNumber);
    }
    // Checked after the last line because keys may come in any order: raw may stand above the
    // interface it needs.
    if (auto problem = CheckDestination(out.general)) {
        return fail(generalKeyLines.lineOf(*problem), problem->message);
    }
    if (std::string problem = CheckRelayLayer(out.general); !problem.empty()) {
        return fail(lineNumber, problem);
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (auto problem = CheckDestination(sections[i].second)) {
            const std::size_t line = sectionKeyLines[i].lineOf(*problem);
            return fail(
                line ? line : sectionLines[i],
                problem->message + " (in section [" + mac::FormatMac(sections[i].first) + "])");
        }
        if (std::string problem = CheckRelayLayer(sections[i].second); !problem.empty()) {
            return fail(sectionLines[i],
                        problem + " (in section [" + mac::FormatMac(sections[i].first) + "])");
        }
    }

    // Sort, then merge sections of the same MAC (later keys win), in place:
    // a file of many sections is held once, not two or three times.
    std::vector<std::uint32_t> order(sections.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    // The index breaks ties so that sections of one MAC stay in file order, which std::sort alone
    // does not promise and the merge below depends on.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return sections[a].first != sections[b].first ? sections[a].first < sections[b].first
                                                      : a < b;
    });
    Permute(sections, order);
    // Both the number of merged sections and the next place to write, never ahead of k. For MACs
    // A, A, B the second A merges into place 0, B moves to place 1, and the leftover third entry
    // is erased.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        if (kept > 0 && sections[kept - 1].first == sections[k].first) {
            MergeInto(sections[kept - 1].second, sections[k].second);
        } else {
            if (kept != k) {
                sections[kept] = std::move(sections[k]);
            }
            ++kept;
        }
    }
    sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(kept), sections.end());

    // Each different set of keys once.
    std::unordered_map<std::string, std::uint32_t> known;
    out.sections.reserve(sections.size());
    for (auto& [mac, settings] : sections) {
        // Offers the next free index; if the same keys are known already, the earlier index is
        // kept. Three sections of which the first two are alike get 0, 0 and 1.
        const auto [it, added] = known.emplace(
            SettingsKey(settings), static_cast<std::uint32_t>(out.sectionSettings.size()));
        if (added) {
            out.sectionSettings.push_back(std::move(settings));
        }
        out.sections.emplace_back(mac, it->second);
    }
    out.sectionSettings.shrink_to_fit();
    return true;
}

}  // namespace wol
