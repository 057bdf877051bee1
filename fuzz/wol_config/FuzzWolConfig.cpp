// SPDX-License-Identifier: GPL-3.0-or-later
// The whole input is a WakeOnLAN configuration file, parsed as a private file and as one that
// others can read. Checks: a refused file is reported as "FILE:LINE: message" with a line of the
// file, in one line of printable ASCII; an accepted file has one section per MAC named in a
// header, sorted, each found again by its MAC; no accepted layer has a destination that cannot
// be used; a password kept in the file itself is accepted only from a private file, and a file
// that is good enough to be shared is good enough to be private.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mac/Mac.h"
#include "support/FuzzCheck.h"
#include "wol/Config.h"

namespace {

const std::string kPath = "/etc/wol/conf";

std::size_t LineCount(std::string_view text) {
    std::size_t lines = 0;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

void CheckError(const std::string& error, std::size_t lines) {
    FUZZ_CHECK(fuzz::PrintableAscii(error));
    FUZZ_CHECK(error.starts_with(kPath + ":"));
    const std::string_view rest = std::string_view(error).substr(kPath.size() + 1);
    std::size_t number = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
        number = number * 10 + static_cast<std::size_t>(rest[digits++] - '0');
    }
    FUZZ_CHECK(digits > 0 && digits < 12 && rest.substr(digits).starts_with(": "));
    FUZZ_CHECK(number >= 1 && number <= lines);
}

bool KeepsPassword(const wol::Settings& layer) {
    return layer.password && layer.password->kind == wol::PasswordSetting::Kind::Inline;
}

void CheckAccepted(std::string_view text, const wol::ConfigFile& config, bool isPrivate) {
    FUZZ_CHECK(config.path == kPath && config.general.origin == kPath);
    FUZZ_CHECK(!wol::CheckDestination(config.general));
    FUZZ_CHECK(isPrivate || !KeepsPassword(config.general));
    for (std::size_t i = 0; i < config.sections.size(); ++i) {
        const auto& [mac, index] = config.sections[i];
        FUZZ_CHECK(i == 0 || config.sections[i - 1].first < mac);
        FUZZ_CHECK(index < config.sectionSettings.size());
        const wol::Settings& section = config.sectionSettings[index];
        FUZZ_CHECK(config.sectionFor(mac) == &section);
        FUZZ_CHECK(config.sectionOrigin(mac) == kPath + ", section [" + mac::FormatMac(mac) + "]");
        FUZZ_CHECK(!wol::CheckDestination(section));
        FUZZ_CHECK(isPrivate || !KeepsPassword(section));
    }
    // Every header's MAC has its section (a byte order mark before the first line is no part
    // of it).
    std::size_t headers = 0;
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = mac::TrimBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const auto mac = mac::ParseMac(mac::TrimBlanks(line.substr(1, line.size() - 2)));
            FUZZ_CHECK(mac && config.sectionFor(*mac) != nullptr);
            ++headers;
        }
    }
    FUZZ_CHECK(config.sections.size() <= headers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t lines = LineCount(text);
    bool accepted[2] = {};
    for (const bool isPrivate : {false, true}) {
        wol::ConfigFile config;
        std::string error;
        const wol::ConfigParseOptions options{.isPrivate = isPrivate, .home = "/home/user"};
        accepted[isPrivate] = wol::ParseConfig(text, kPath, options, config, error);
        if (accepted[isPrivate]) {
            CheckAccepted(text, config, isPrivate);
        } else {
            CheckError(error, lines);
        }
    }
    FUZZ_CHECK(!accepted[false] || accepted[true]);
    return 0;
}
