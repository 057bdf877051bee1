// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Report.h"

#include <cstring>
#include <vector>

namespace wol {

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
    if (complete.empty() || expected == 0) {
        return std::string();
    }
    const std::size_t packets = complete.size() * expected;
    std::string line = "Sent " + std::to_string(packets) + (packets == 1 ? " packet" : " packets") +
                       " for " + std::string(forWhom) + " to ";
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
    std::string text =
        "cannot send to " + failure.destination + ": " + std::strerror(failure.error);
    if (failure.packets > 1) {
        text += " (" + std::to_string(failure.packets) + " packets)";
    }
    if (!failure.hint.empty()) {
        text += "; " + failure.hint;
    }
    return text;
}

}  // namespace wol
