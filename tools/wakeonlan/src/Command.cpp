// SPDX-License-Identifier: GPL-3.0-or-later
// The command's run, step by step; each step is in the file that owns it.
#include "wol/Command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "wol/ConfigFiles.h"
#include "wol/Entries.h"
#include "wol/Ethers.h"
#include "wol/NeighboursCommand.h"
#include "wol/Options.h"
#include "wol/Output.h"
#include "wol/Password.h"
#include "wol/RelayPlan.h"
#include "wol/RelayRuns.h"
#include "wol/Report.h"
#include "wol/Resolve.h"
#include "wol/Rounds.h"
#include "wol/Routes.h"
#include "wol/Text.h"
#include "wol/Wait.h"
#include "wol/Wakes.h"

namespace wol {
namespace {

constexpr std::string_view kHelp =
#include "Help.inc"
    ;

// What a run needs from outside besides its arguments.
struct Services {
    HostLookup lookUp;                                        // the destinations' host names
    std::function<WaitLookup(const std::string& host)> wait;  // --wait's host name
    bool gso = true;                                          // see RoundSettings
};

// Wakes the devices the options name, and waits for one with --wait.
int Wake(Options& options, Reporter& reporter, const Services& services) {
    const LoadedConfig config = LoadConfig(ProcessConfigEnvironment());
    for (const std::string& warning : config.warnings) {
        reporter.warning(warning);
    }
    if (!config.error.empty()) {
        reporter.problem(kExitUsage, config.error);
        return reporter.status();
    }
    if (options.wait && !options.settings.relay.via) {
        // A wait that cannot work is refused before anything is sent (one
        // through --via is the relay's to check).
        const Resolution checked = PrepareWait(*options.wait, options.settings.ipv6.value_or(false),
                                               options.settings.interface);
        if (checked.status != kExitOk) {
            reporter.problem(checked.status, checked.error);
            return reporter.status();
        }
    }
    const bool verbose = options.verbosity == Verbosity::Verbose;
    Writer& out = reporter.out();

    EthersFile ethers;
    EntryList entries = ReadEntries(options.macs, options.files, ethers, reporter);
    // The devices that a relay wakes are taken out; the rest go on from here.
    const RelayPlan relays = TakeRelayed(entries, options, config.files);
    if (!relays.error.empty()) {
        reporter.problem(kExitUsage, relays.error);
        return reporter.status();
    }
    WakeTable table =
        GroupDevices(std::move(entries.macs), std::exchange(entries.destinationOf, {}),
                     entries.destinations, options.settings, config.files);
    std::function<void(const mac::MacAddress&)> repeated;
    if (verbose) {
        repeated = [&out](const mac::MacAddress& mac) {
            out << mac::FormatMac(mac) << " was given more than once: woken once\n";
        };
    }
    DropRepeats(table, repeated);

    const HostLookup once = OncePerName(services.lookUp);
    AskForHostNames(table, once);
    // The layers that every device shares: problems with them name no device.
    const Settings* shared[] = {&options.settings,
                                config.files.size() > 0 ? &config.files[0].general : nullptr,
                                config.files.size() > 1 ? &config.files[1].general : nullptr};
    PlanRoutes(table, once, shared, reporter);

    Rounds rounds(table, ReadPasswords(table.passwords, reporter),
                  RoundSettings{options.dryRun, verbose, services.gso}, reporter);
    const long long startMs = NowMs();
    rounds.send();
    if (options.verbosity == Verbosity::Normal && !options.dryRun) {
        ReportSent(rounds, out);
    }
    if (!relays.runs.empty()) {
        RunRelays(relays, ReadPasswords(relays.passwords, reporter), options.dryRun, verbose,
                  reporter);
    }
    if (options.wait && !relays.waits) {
        WaitForDevice(*options.wait, services.wait(options.wait->target.host), rounds, startMs,
                      options.dryRun, verbose, reporter);
    }
    return reporter.status();
}

int Run(std::span<const std::string_view> args, Reporter& reporter, const Services& services) {
    ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        reporter.problem(kExitUsage, parsed.error);
        return reporter.status();
    }
    Options& options = parsed.options;
    if (options.help) {
        reporter.out() << kHelp;
        return kExitOk;
    }
    if (options.version) {
        reporter.out() << VersionText() << '\n';
        return kExitOk;
    }
    reporter.setQuiet(options.verbosity == Verbosity::Quiet);
    if (options.neighbours) {
        return ListNeighbours(NeighbourRequestFor(options), reporter);
    }
    return Wake(options, reporter, services);
}

}  // namespace

std::string_view HelpText() {
    return kHelp;
}

std::string_view VersionText() {
    return "WakeOnLAN " WOL_VERSION;
}

int RunCommand(int argc, char** argv) {
    // Output is a courtesy: a reader gone away must not kill the command.
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string_view> args;
    args.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    // A descriptor closed by whoever started us gets /dev/null in its place,
    // so that no file or socket opened later takes its number; output meant
    // for a closed standard output then fails as a write to it would.
    const bool outputClosed = fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            open("/dev/null", O_RDWR);  // the lowest free number: this one
        }
    }
    Writer out(STDOUT_FILENO);
    Writer err(STDERR_FILENO, true);
    if (outputClosed) {
        out.failWrites(EBADF);
    }
    Reporter reporter(out, err);
    Services services;
    services.lookUp = [](const std::string& host, bool ipv6Only) {
        return LookUpHost(host, ipv6Only);
    };
    services.wait = [](const std::string& host) -> WaitLookup {
        auto lookUp = std::make_shared<RepeatedLookup>(host, AF_UNSPEC);
        return [lookUp](int limitMs) { return lookUp->next(limitMs); };
    };
    // A way out for a driver that mishandles UDP segmentation, and for
    // measuring without it.
    const char* noGso = std::getenv("WAKEONLAN_NO_GSO");
    services.gso = !(noGso && *noGso);
    int status = kExitOk;
    try {
        status = Run(args, reporter, services);
    } catch (const std::bad_alloc&) {
        // Written directly: the message itself must not need memory.
        static constexpr std::string_view kMessage = "WakeOnLAN: out of memory\n";
        out.flush();
        if (write(STDERR_FILENO, kMessage.data(), kMessage.size()) < 0) {
            // Nothing is left to tell it with; the status still says it.
        }
        return kExitSendFailed;
    }
    if (!out.flush()) {
        reporter.tell("cannot write to standard output: " + ErrorText(out.Error()));
        status = std::max(status, kExitSendFailed);
    }
    return status;
}

}  // namespace wol
