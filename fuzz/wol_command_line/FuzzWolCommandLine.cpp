// SPDX-License-Identifier: GPL-3.0-or-later
// The input is a WakeOnLAN command line: its first byte says where "--" goes, the rest is split
// into arguments at zero bytes. Checks: a usage error is one line of printable ASCII; the MAC
// operands are whole arguments, in order, and none before "--" looks like an option; the file
// names are the arguments' own text; and whatever comes after "--" is only ever MAC operands:
// it never changes a setting, never names a file, never asks for help.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/FuzzCheck.h"
#include "wol/Options.h"

namespace {

constexpr std::size_t kMaxArguments = 24;
const std::string kNoMac = "no MAC address given (see --help)";

bool SameSettings(const wol::Settings& a, const wol::Settings& b) {
    const auto password = [](const wol::Settings& s) {
        return s.password ? std::to_string(static_cast<int>(s.password->kind)) + s.password->file
                          : std::string("none");
    };
    return a.address == b.address && a.interface == b.interface && a.ipv6 == b.ipv6 &&
           a.raw == b.raw && a.port == b.port && a.count == b.count && a.delayMs == b.delayMs &&
           password(a) == password(b) && a.origin == b.origin;
}

bool Within(std::string_view part, const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (part.data() >= argument.data() &&
            part.data() + part.size() <= argument.data() + argument.size()) {
            return true;
        }
    }
    return false;
}

wol::ParsedCommandLine Parse(const std::vector<std::string>& arguments) {
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return wol::ParseCommandLine(views);
}

void CheckOne(const std::vector<std::string>& arguments, const wol::ParsedCommandLine& parsed) {
    FUZZ_CHECK(fuzz::PrintableAscii(parsed.error));
    std::size_t next = 0;
    bool ended = false;  // "--" seen, as an argument of its own and not an option's value
    for (const std::string_view mac : parsed.options.macs) {
        while (next < arguments.size() && arguments[next].data() != mac.data()) {
            ended = ended || arguments[next] == "--";
            ++next;
        }
        FUZZ_CHECK(next < arguments.size() && mac.size() == arguments[next].size());
        FUZZ_CHECK(ended || mac.size() < 2 || mac.front() != '-');
        ++next;
    }
    for (const std::string_view file : parsed.options.files) {
        FUZZ_CHECK(!file.empty() && Within(file, arguments));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::vector<std::string> before;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    while (!rest.empty() && before.size() < kMaxArguments) {
        const std::size_t zero = rest.find('\0');
        before.emplace_back(rest.substr(0, zero));
        rest.remove_prefix(zero == std::string_view::npos ? rest.size() : zero + 1);
    }
    const std::size_t split = data[0] % (before.size() + 1);
    const std::vector<std::string> after(before.begin() + static_cast<std::ptrdiff_t>(split),
                                         before.end());
    before.resize(split);

    const wol::ParsedCommandLine first = Parse(before);
    CheckOne(before, first);
    if (after.empty()) {
        return 0;
    }
    std::vector<std::string> whole = before;
    whole.push_back("--");
    whole.insert(whole.end(), after.begin(), after.end());
    const wol::ParsedCommandLine second = Parse(whole);
    CheckOne(whole, second);

    // Only when the first command line was read to its end (it may lack only a MAC) and had no
    // "--" of its own (which may be an option's value) does the second one agree with it; a
    // missing option value would take the "--".
    if ((!first.error.empty() && first.error != kNoMac) ||
        std::find(before.begin(), before.end(), "--") != before.end()) {
        return 0;
    }
    const wol::Options& a = first.options;
    const wol::Options& b = second.options;
    if (a.neighbours && !a.help && !a.version) {
        // --neighbours wakes nothing: MAC operands after "--" are refused.
        FUZZ_CHECK(!second.error.empty());
        return 0;
    }
    FUZZ_CHECK(SameSettings(a.settings, b.settings));
    FUZZ_CHECK(a.files == b.files && a.verbosity == b.verbosity && a.dryRun == b.dryRun &&
               a.help == b.help && a.version == b.version);
    if (a.help || a.version) {
        FUZZ_CHECK(b.macs == a.macs);  // both stopped where the first asked for help
        return 0;
    }
    FUZZ_CHECK(second.error.empty());
    std::vector<std::string_view> expected = a.macs;
    expected.insert(expected.end(), after.begin(), after.end());
    FUZZ_CHECK(b.macs.size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK(b.macs[i] == expected[i]);
    }
    return 0;
}
