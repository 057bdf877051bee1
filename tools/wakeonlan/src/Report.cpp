// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Report.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "wol/Output.h"
#include "wol/Rounds.h"
#include "wol/Text.h"

namespace wol {

// Words the outcome of a sending run for the user. ReportSent gathers the wakes of a Rounds that
// share a route, a port and the presence of a password, adds up their packet counters, and has
// SentSummary make one sentence of each group. SentSummary names only destinations that took every
// expected packet and returns an empty string when there is none, which ReportSent then does not
// print. FailureText stands apart and words a single failure.
std::string SentSummary(std::string_view forWhom, std::span<const Destination> destinations,
                        std::span<const std::size_t> taken, std::size_t expected,
                        bool withPassword) {
    // A destination that missed a packet is not named: its failure was.
    std::vector<const Destination*> complete;
    for (std::size_t index = 0; index < destinations.size() && index < taken.size(); ++index) {
        if (taken[index] == expected) {
            complete.push_back(&destinations[index]);
        }
    }
    // With nothing expected, a counter of 0 would pass as complete, so that case is ruled out here
    // too.
    if (complete.empty() || expected == 0) {
        return std::string();
    }
    const std::size_t packets = complete.size() * expected;
    std::string line = "Sent " + std::to_string(packets) + (packets == 1 ? " packet" : " packets") +
                       " for " + std::string(forWhom) + " to ";
    // At most four destinations are named: six complete ones give four names and " and 2 more".
    for (std::size_t i = 0; i < complete.size() && i < 4; ++i) {
        if (i > 0) {
            line += ", ";
        }
        line += complete[i]->describe();
    }
    if (complete.size() > 4) {
        line += " and " + std::to_string(complete.size() - 4) + " more";
    }
    if (withPassword) {
        line += ", with a SecureOn password";
    }
    return line + ".";
}

std::string FailureText(const SendFailure& failure) {
    std::string text = "cannot send to " + failure.destination + ": " + ErrorText(failure.error);
    // The count appears only from two packets on, as in "cannot send to X: reason (3 packets);
    // hint".
    if (failure.packets > 1) {
        text += " (" + std::to_string(failure.packets) + " packets)";
    }
    if (!failure.hint.empty()) {
        text += "; " + failure.hint;
    }
    return text;
}

// Reads the counters that Rounds::send has filled, so it belongs after the sending.
void ReportSent(const Rounds& rounds, Writer& out) {
    // The wakes of a line are found by sorting their numbers: nothing is
    // kept per line but where its wakes begin.
    const WakeTable& table = rounds.table();
    const std::span<const std::uint32_t> counted = rounds.taken();
    // Only the presence of a password counts, so wakes with different passwords can share a line.
    const auto key = [&table](std::uint32_t w) {
        const Wake& wake = table.wakes[w];
        return std::tuple{wake.route, wake.port, wake.password != 0};
    };
    std::vector<std::uint32_t> order;
    for (std::uint32_t w = 0; w < table.wakes.size(); ++w) {
        if (rounds.ready(table.wakes[w])) {
            order.push_back(w);
        }
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        // The wake number breaks ties, which puts the smallest wake of each group first; firstWake
        // relies on that.
        return std::tuple_cat(key(a), std::tuple{a}) < std::tuple_cat(key(b), std::tuple{b});
    });
    struct Line {
        std::uint32_t firstWake;  // also the smallest: the order of the lines
        std::uint32_t start;      // in `order`
    };
    std::vector<Line> runs;
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        // If wakes 0 and 2 share a key that sorts before the key of wake 1, the order is 0, 2, 1
        // and the runs are {0, 0} and {1, 2}.
        if (i == 0 || key(order[i]) != key(order[i - 1])) {
            runs.push_back(Line{order[i], i});
        }
    }
    // Sorting by key has put the groups in route and port order; this brings back the order of the
    // wakes.
    std::sort(runs.begin(), runs.end(),
              [](const Line& a, const Line& b) { return a.firstWake < b.firstWake; });
    std::vector<Destination> destinations;
    std::vector<std::size_t> taken;
    for (const Line& run : runs) {
        const Wake& first = table.wakes[run.firstWake];
        const auto& planned = table.routes[first.route].plan.destinations;
        destinations.clear();
        for (const Destination& d : planned) {
            destinations.push_back(WithPort(d, first.port));
        }
        taken.assign(planned.size(), 0);
        std::size_t devices = 0;
        std::size_t expected = 0;  // per destination
        // A run stores no end: it stops where the key changes or the order runs out.
        for (std::size_t i = run.start; i < order.size() && key(order[i]) == key(run.firstWake);
             ++i) {
            const Wake& wake = table.wakes[order[i]];
            devices += table.devicesOf(order[i]);
            // Each destination should take one packet per device and copy: 3 devices with a count
            // of 2 add 6.
            expected += std::size_t{table.devicesOf(order[i])} * wake.count;
            for (std::size_t k = 0; k < planned.size(); ++k) {
                // A wake owns one counter per destination of its route, side by side from
                // wake.taken on, in the order of the planned destinations.
                taken[k] += counted[wake.taken + k];
            }
        }
        const std::string whom = devices == 1 ? mac::FormatMac(table.macs[first.first])
                                              : std::to_string(devices) + " devices";
        const std::string text =
            SentSummary(whom, destinations, taken, expected, first.password != 0);
        if (!text.empty()) {
            out << text << '\n';
        }
    }
}

}  // namespace wol
