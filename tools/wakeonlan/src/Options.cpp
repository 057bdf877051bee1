// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Options.h"

#include <algorithm>
#include <vector>

#include "wol/AddressText.h"
#include "wol/Numbers.h"
#include "wol/Password.h"
#include "wol/RelayPlan.h"
#include "wol/Text.h"

namespace wol {
namespace {

// Turns the command line into a ParsedCommandLine, or into a message saying what is wrong with it.
// ParseCommandLine goes through the arguments in order: plain words are kept as MAC addresses,
// while options are found in kOptionTable by FindLong or FindShort and handed to Apply, which
// checks and stores the value. Rules that join several options wait until the loop has ended,
// because options may come in any order. The first mistake ends the parsing, with its message in
// result.error and whatever was stored before it still in the result.
enum class Id {
    Ip,
    Port,
    Interface,
    Ipv6,
    Raw,
    Unicast,
    Count,
    Delay,
    PasswordFile,
    File,
    Wait,
    Timeout,
    Resend,
    Via,
    Neighbours,
    Probe,
    Format,
    DryRun,
    Verbose,
    Quiet,
    Help,
    Version
};

// One spelling of an option. Two rows may share an Id, and FindLong then treats them as the same
// option.
struct OptionInfo {
    char shortName;  // 0: none
    std::string_view longName;
    bool takesValue;
    Id id;
};

// The order shows in FindLong, which names ambiguous candidates in table order and returns the
// first spelling of a shared Id. A new long name can make a shortening ambiguous that used to
// work.
constexpr OptionInfo kOptionTable[] = {
    {'i', "ip", true, Id::Ip},
    {'p', "port", true, Id::Port},
    {'I', "interface", true, Id::Interface},
    {'6', "ipv6", false, Id::Ipv6},
    {'r', "raw", false, Id::Raw},
    {0, "unicast", false, Id::Unicast},
    {'c', "count", true, Id::Count},
    {'d', "delay", true, Id::Delay},
    {0, "password-file", true, Id::PasswordFile},
    {'f', "file", true, Id::File},
    {0, "wait", true, Id::Wait},
    {0, "timeout", true, Id::Timeout},
    {0, "resend", true, Id::Resend},
    {0, "via", true, Id::Via},
    {0, "neighbours", false, Id::Neighbours},
    {0, "neighbors", false, Id::Neighbours},
    {0, "probe", false, Id::Probe},
    {0, "format", true, Id::Format},
    {'n', "dry-run", false, Id::DryRun},
    {'v', "verbose", false, Id::Verbose},
    {'q', "quiet", false, Id::Quiet},
    {'h', "help", false, Id::Help},
    {'V', "version", false, Id::Version},
};

const OptionInfo* FindShort(char name) {
    for (const OptionInfo& option : kOptionTable) {
        // Rows without a short name hold 0, so without the first test a NUL character in the
        // argument would match one of them.
        if (option.shortName && option.shortName == name) {
            return &option;
        }
    }
    return nullptr;
}

std::string Display(const OptionInfo& option) {
    return "--" + std::string(option.longName);
}

// --wait, --timeout and --resend as given, put together at the end.
struct WaitParts {
    // Optional, so that an option not given stays apart from any value given: the checks at the
    // end need to know which were used, and the defaults are filled in there.
    std::optional<WaitTarget> waitTarget;
    std::optional<unsigned> timeout;
    std::optional<unsigned> resend;
};

// Reads the value of an option that takes a number of `kind` into `into`;
// returns a message or "".
std::string ReadOptionNumber(const OptionInfo& option, const NumberKind& kind,
                             std::string_view value, std::optional<unsigned>& into) {
    // On failure `into` keeps what it had; on success a repeated option replaces the earlier
    // number.
    const std::optional<unsigned> number = ReadNumber(value, kind);
    if (!number) {
        return NotANumber(Display(option) + " needs", kind, value);
    }
    into = number;
    return std::string();
}

// Applies one option; returns a message or "".
std::string Apply(Options& options, WaitParts& waitParts, const OptionInfo& option,
                  std::string_view value, std::string_view givenAs) {
    // Bound by reference, so the assignments below reach the caller's WaitParts; a copy would lose
    // them when this returns.
    auto& [waitTarget, timeout, resend] = waitParts;
    Settings& s = options.settings;
    // Options that take no value arrive with an empty one. Given twice, an option with a value
    // keeps the last, except --file, which adds to a list.
    switch (option.id) {
        case Id::Ip:
            if (mac::TrimBlanks(value).empty()) {
                return "--ip needs an address or host name";
            }
            // Parsed only to refuse a malformed value at once; it is the text that is stored.
            if (std::string error; !ParseAddressText(value, error)) {
                return "--ip: " + error;
            }
            s.address = std::string(value);
            break;
        case Id::Port:
            // The port reading comes first, so a value that could be read both ways is a port.
            // Only what fails here is tried as a password, to decide whether the message may show
            // it.
            if (const std::optional<std::uint16_t> port = ReadPort(value)) {
                s.port = port;
            } else {
                if (ParsePassword(value)) {
                    // Other wake tools take a password with -p.
                    return "--port needs " + NumberRange(kPortNumber) +
                           "; the value is not shown, as it reads as a password (give one with "
                           "--password-file FILE)";
                }
                return NotANumber("--port needs", kPortNumber, value);
            }
            break;
        case Id::Interface:
            if (value.empty()) {
                return "--interface needs an interface name";
            }
            if (std::string error = CheckInterfaceName(value); !error.empty()) {
                return "--interface: " + error;
            }
            s.interface = std::string(value);
            break;
        case Id::Ipv6:
            s.ipv6 = true;
            break;
        case Id::Raw:
            s.raw = true;
            break;
        case Id::Unicast:
            s.unicast = true;
            break;
        case Id::Count:
            return ReadOptionNumber(option, kCountNumber, value, s.count);
        case Id::Delay:
            return ReadOptionNumber(option, kDelayNumber, value, s.delayMs);
        case Id::PasswordFile: {
            if (value.empty()) {
                return "--password-file needs a file name";
            }
            // Built afresh, so that an earlier password setting is replaced as a whole and none of
            // its fields linger.
            PasswordSetting setting;
            setting.kind = PasswordSetting::Kind::File;
            setting.file = std::string(value);
            // Empty for the short form and for the full long name; otherwise the shortened name as
            // typed.
            setting.givenAs = std::string(givenAs);
            s.password = setting;
            break;
        }
        case Id::File:
            if (value.empty()) {
                return "--file needs a file name ('-' for standard input)";
            }
            options.files.push_back(value);
            break;
        case Id::Wait: {
            std::string error;
            std::optional<WaitTarget> target = ParseWaitTarget(value, error);
            if (!target) {
                return error;
            }
            waitTarget = std::move(*target);
            break;
        }
        case Id::Timeout:
            return ReadOptionNumber(option, kTimeoutNumber, value, timeout);
        case Id::Resend:
            return ReadOptionNumber(option, kResendNumber, value, resend);
        case Id::Via: {
            std::string error;
            if (!ParseRelayTarget(value, error)) {
                return "--via: " + error;
            }
            s.relay.via = std::string(value);
            break;
        }
        case Id::Neighbours:
            options.neighbours = true;
            break;
        case Id::Probe:
            options.probe = true;
            break;
        case Id::Format:
            if (value == "dorvale") {
                options.format = ListFormat::Dorvale;
            } else if (value == "debian") {
                options.format = ListFormat::Debian;
            } else {
                return "--format needs dorvale (NAME| MAC lines) or debian (MAC ADDRESS lines), "
                       "not " +
                       Quote(value);
            }
            // Noted separately because the format alone cannot tell a default from a choice, and
            // --format without --neighbours is refused later.
            options.formatGiven = true;
            break;
        case Id::DryRun:
            options.dryRun = true;
            break;
        case Id::Verbose:
            // Shares one field with --quiet, so whichever comes last wins.
            options.verbosity = Verbosity::Verbose;
            break;
        case Id::Quiet:
            options.verbosity = Verbosity::Quiet;
            break;
        case Id::Help:
            options.help = true;
            break;
        case Id::Version:
            options.version = true;
            break;
    }
    return std::string();
}

// Names that look like a password option, which there is not: whatever
// follows them may be the secret itself.
bool LooksLikePasswordOption(std::string_view name) {
    // Matches `pass` up to `password`, but not `pas`, which goes on to the table as a shortening
    // of --password-file. The full `password-file` is longer than `password` and so never matches
    // here.
    return (name.size() >= 4 && std::string_view("password").starts_with(name)) ||
           name == "passwd" || name == "secureon";
}

// The option a long name stands for: its whole name or, as getopt_long takes
// them, the start of exactly one option's name. nullptr and `error` for an
// unknown or ambiguous name. Never repeats what follows '=': it might be a
// secret typed by mistake.
const OptionInfo* FindLong(std::string_view name, std::string& error) {
    // Has to come before the table is searched: `password` is also the start of `password-file`,
    // and the secret after it would be taken for a file name.
    if (LooksLikePasswordOption(name)) {
        error = "there is no --" + std::string(name) +
                " option: a password on the command line is visible to every user (ps); use "
                "--password-file FILE or password-file in the configuration";
        return nullptr;
    }
    std::vector<const OptionInfo*> candidates;
    for (const OptionInfo& option : kOptionTable) {
        // A whole name wins over shortenings, whatever else starts with it: `ip` is also the start
        // of `ipv6`, yet --ip is not ambiguous.
        if (option.longName == name) {
            return &option;
        }
        const bool sameOption =
            std::any_of(candidates.begin(), candidates.end(),
                        [&](const OptionInfo* known) { return known->id == option.id; });
        // Every name starts with the empty string, so without the first test `--=x` would be
        // ambiguous between all options instead of unknown. The last test keeps the two spellings
        // of --neighbours from competing, so `neigh` finds one candidate.
        if (!name.empty() && option.longName.starts_with(name) && !sameOption) {
            candidates.push_back(&option);
        }
    }
    if (candidates.size() == 1) {
        return candidates.front();
    }
    if (candidates.empty()) {
        error = "unknown option " + Quote("--" + std::string(name)) + " (see --help)";
        return nullptr;
    }
    error = "option " + Quote("--" + std::string(name)) + " is ambiguous; it could be ";
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Puts commas between the names and `or` before the last: `--v` gives `--via, --verbose or
        // --version`.
        error += i == 0 ? "" : (i + 1 == candidates.size() ? " or " : ", ");
        error += "--" + std::string(candidates[i]->longName);
    }
    return nullptr;
}

// --neighbours lists, and wakes nothing: it takes --interface, --probe,
// --format, -n, -v and -q, and no MAC, list file or other option.
ParsedCommandLine& CheckNeighbours(ParsedCommandLine& result, bool waiting) {
    const Options& options = result.options;
    const Settings& s = options.settings;
    // Decides which message is told: with both a MAC and another refused option, the one about the
    // MAC or file is used.
    const bool waking = !options.macs.empty() || !options.files.empty();
    // The optionals are tested for being set, not for their values. The wait options come in as
    // `waiting`, as they are not all in `options` at this point.
    const bool other = s.address || s.ipv6 || s.raw || s.unicast || s.port || s.count ||
                       s.delayMs || s.password || waiting;
    if (waking || other) {
        result.error = std::string("--neighbours lists devices and wakes none: ") +
                       (waking ? "it takes no MAC address or --file"
                               : "of the other options it takes only --interface, --probe, "
                                 "--format, --dry-run, --verbose and --quiet");
    }
    return result;
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args) {
    ParsedCommandLine result;
    Options& options = result.options;
    options.settings.origin = "the command line";
    // Returns a copy of the result with the message set, so that each check below can fail in a
    // single statement.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    WaitParts waitParts;
    bool endOfOptions = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // A lone `-` and an empty argument are too short to be options and are kept as MAC
        // addresses, as is everything after `--`, even with a leading dash.
        if (endOfOptions || arg.size() < 2 || arg.front() != '-') {
            options.macs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            endOfOptions = true;
            continue;
        }
        if (arg.starts_with("--")) {
            std::string_view body = arg.substr(2);
            // Without an equals sign this is npos, and the substr below then takes the whole body
            // as the name. In `count=3` the name is `count` and the value `3`.
            std::size_t equals = body.find('=');
            std::string_view name = body.substr(0, equals);
            std::string unknown;
            const OptionInfo* option = FindLong(name, unknown);
            if (!option) {
                return fail(unknown);
            }
            std::string_view value;
            if (option->takesValue) {
                // An equals sign with nothing after it gives an empty value, which Apply judges;
                // it does not take the next argument instead.
                if (equals != std::string_view::npos) {
                    value = body.substr(equals + 1);
                } else if (i + 1 < args.size()) {
                    // The next argument is the value whatever it looks like: `--port --raw` tries
                    // to read `--raw` as a port. Moving `i` on keeps it from being parsed again.
                    value = args[++i];
                } else {
                    return fail(Display(*option) + " needs a value (see --help)");
                }
            } else if (equals != std::string_view::npos) {
                return fail(Display(*option) + " takes no value");
            }
            // A shortened name is kept for the messages that must not show its value.
            const std::string givenAs =
                name == option->longName ? std::string() : "--" + std::string(name);
            std::string message = Apply(options, waitParts, *option, value, givenAs);
            if (!message.empty()) {
                return fail(message);
            }
            // Ends the parsing without an error, so that --help works with no MAC address given. A
            // mistake further left has already been reported; anything further right is not looked
            // at.
            if (options.help || options.version) {
                return result;
            }
            continue;
        }
        // A group of short options: "-nv", "-p9", "-p 9".
        for (std::size_t j = 1; j < arg.size(); ++j) {
            const OptionInfo* option = FindShort(arg[j]);
            if (!option) {
                return fail("unknown option " + Quote(std::string("-") + arg[j]) + " (see --help)");
            }
            std::string_view value;
            if (option->takesValue) {
                if (j + 1 < arg.size()) {
                    // The rest of the group is the value: in `-np9`, `n` is a flag and `p` gets
                    // `9`.
                    value = arg.substr(j + 1);
                } else if (i + 1 < args.size()) {
                    value = args[++i];
                } else {
                    return fail(std::string("-") + option->shortName +
                                " needs a value (see --help)");
                }
                // Ends the loop over the group; otherwise the characters of the value would be
                // read as further options.
                j = arg.size();
            }
            std::string message = Apply(options, waitParts, *option, value, {});
            if (!message.empty()) {
                return fail(message);
            }
            if (options.help || options.version) {
                return result;
            }
        }
    }

    const Settings& s = options.settings;
    // Stored even without --wait, which a relay allows, and before the relay check, which is given
    // the whole of `options`.
    options.timeout = waitParts.timeout;
    const bool relayed = s.relay.via.has_value();
    if (relayed) {
        std::string refused = OptionRefusedWithRelay(options);
        // Adds the two listing options to what OptionRefusedWithRelay refuses; if that has already
        // named an option, its answer stands.
        if (refused.empty() && (options.probe || options.formatGiven)) {
            refused = options.probe ? "--probe" : "--format";
        }
        if (!refused.empty()) {
            return fail(refused +
                        " does not go through a relay: --via takes --port, --count, "
                        "--delay, --ip, --interface, --password-file, --wait, "
                        "--timeout and --resend");
        }
    }
    // Returns before the checks below, the last of which would demand a MAC address that a listing
    // must not have.
    if (options.neighbours) {
        return CheckNeighbours(result,
                               waitParts.waitTarget || waitParts.timeout || waitParts.resend);
    }
    if (options.probe || options.formatGiven) {
        return fail(std::string(options.probe ? "--probe" : "--format") + " needs --neighbours");
    }
    // Tested before the other --raw rules, so that --unicast by itself is told what it lacks.
    if (s.unicast.value_or(false) && !s.raw.value_or(false)) {
        return fail("--unicast needs --raw (a frame to the device's own MAC is a raw frame)");
    }
    if (s.raw.value_or(false)) {
        if (s.ipv6.value_or(false)) {
            return fail("--raw and -6 exclude each other");
        }
        if (s.address) {
            return fail("--raw and --ip exclude each other");
        }
        // Comes after the exclusions, so adding an interface is advised only when the other
        // options can stand.
        if (!s.interface) {
            return fail("--raw needs --interface NAME");
        }
    }
    if (waitParts.waitTarget) {
        WaitSettings wait;
        wait.target = *waitParts.waitTarget;
        // Each default applies separately: --wait with --resend alone keeps the given interval and
        // takes the default timeout.
        wait.timeoutSeconds = waitParts.timeout.value_or(kDefaultWaitTimeout);
        wait.resendSeconds = waitParts.resend.value_or(kDefaultResendInterval);
        options.wait = wait;
    } else if ((waitParts.timeout && !relayed) || waitParts.resend) {
        // Through a relay --timeout may stand without --wait, while --resend needs it in either
        // case.
        return fail(std::string(waitParts.timeout ? "--timeout" : "--resend") +
                    " needs --wait HOST[:PORT]");
    }
    // Standard input can be read to its end only once, so one of the two would find nothing left.
    if (s.password && s.password->kind == PasswordSetting::Kind::File && s.password->file == "-" &&
        std::find(options.files.begin(), options.files.end(), "-") != options.files.end()) {
        return fail("--password-file - and --file - both read standard input");
    }
    // Checked last, so that a mistake in the options is told before a missing address. A list file
    // is enough by itself.
    if (options.macs.empty() && options.files.empty()) {
        return fail("no MAC address given (see --help)");
    }
    return result;
}

}  // namespace wol
