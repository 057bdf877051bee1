// SPDX-License-Identifier: GPL-3.0-or-later
// The command line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wol/Config.h"
#include "wol/NeighbourList.h"
#include "wol/Wait.h"

namespace wol {

enum class Verbosity { Quiet, Normal, Verbose };

struct Options {
    Settings settings;                    // the command-line layer
    std::vector<std::string_view> macs;   // operands, as given
    std::vector<std::string_view> files;  // -f FILE ("-": standard input)
    Verbosity verbosity = Verbosity::Normal;
    std::optional<WaitSettings> wait;  // --wait, with --timeout and --resend
    std::optional<unsigned> timeout;   // --timeout as given (with --via: also ssh's ConnectTimeout)
    bool neighbours = false;           // --neighbours: list the devices of the neighbour tables
    bool probe = false;                // --probe: fill the tables first
    ListFormat format = ListFormat::Dorvale;
    bool formatGiven = false;
    bool dryRun = false;
    bool help = false;
    bool version = false;
};

struct ParsedCommandLine {
    Options options;
    std::string error;  // non-empty: a usage error, one line
};

// `args` without the program name. Options may come before, between and
// after the MACs; "--" ends them. Long options take their value as
// "--port=9" or "--port 9", short ones as "-p9" or "-p 9", and flags may be
// grouped ("-nv"). --help and --version take effect where they appear.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args);

}  // namespace wol
