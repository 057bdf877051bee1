// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/NeighboursCommand.h"

#include <net/if.h>
#include <time.h>

#include <cerrno>
#include <set>

#include "wol/ExitStatus.h"
#include "wol/Interfaces.h"
#include "wol/NeighbourNames.h"
#include "wol/Neighbours.h"
#include "wol/Probe.h"
#include "wol/Text.h"

namespace wol {
namespace {

// Lists the devices in the kernel's neighbour tables, one line for each, after probing the local
// subnets first if asked. ListNeighbours drives it: Probe sends datagrams so that the kernel
// resolves more addresses, ReadNeighbours then fetches the tables, and DevicesByMac turns the
// entries into devices. The probing has to come first, together with its pause, or the answers
// would be missing from the tables. Its status is kept and returned at the end even though the
// list is still written.
void SleepMs(unsigned ms) {
    // Whole seconds and the rest in nanoseconds: 1500 ms becomes 1 s and 500000000 ns. When a
    // signal interrupts the sleep, nanosleep stores the time left in the same variable, so the
    // loop sleeps just the remainder.
    timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// Fills the tables; returns the exit status so far.
int Probe(const NeighbourRequest& request, Reporter& reporter) {
    const bool quiet = request.verbosity == Verbosity::Quiet;
    std::vector<Interface> interfaces;
    std::string error;
    if (!ReadInterfaces(interfaces, error)) {
        reporter.tell("cannot list the network interfaces: " + error);
        return kExitSendFailed;
    }
    const ProbePlan plan = PlanProbe(interfaces, request.interface, DefaultRouteInterfaces());
    if (!plan.error.empty()) {
        reporter.tell(plan.error);
        return kExitUsage;
    }
    if (!quiet) {
        for (const std::string& note : plan.notes) {
            reporter.tell(note);
        }
    }
    // A dry run tells its ranges even when quiet, since they are its result.
    if (request.dryRun || request.verbosity == Verbosity::Verbose) {
        for (const ProbeRange& range : plan.ranges) {
            reporter.tell((request.dryRun ? "would probe " : "probing ") + range.describe() + " (" +
                          std::to_string(range.count()) +
                          (range.count() == 1 ? " address)" : " addresses)"));
        }
    }
    if (plan.ranges.empty()) {
        reporter.tell(
            "nothing to probe: no interface that a default route goes through has an "
            "IPv4 subnet; name one with -I");
        return kExitSendFailed;  // the tables are still read: what they hold is shown
    }
    // Comes after the check for empty ranges, so a dry run with nothing to probe also returns
    // kExitSendFailed.
    if (request.dryRun) {
        return kExitOk;
    }
    const ProbeResult result = SendProbes(plan);
    for (const std::string& problem : result.problems) {
        reporter.tell(problem);
    }
    if (result.sent == 0) {
        return kExitSendFailed;  // the tables are still read: what they hold is shown
    }
    // Answers to the last datagrams are still on their way.
    SleepMs(kProbeSettleMs);
    return kExitOk;
}

}  // namespace

NeighbourRequest NeighbourRequestFor(const Options& options) {
    NeighbourRequest request;
    // The empty string stands for no interface named, which ListNeighbours takes as all of them.
    request.interface = options.settings.interface.value_or("");
    request.probe = options.probe;
    request.dryRun = options.dryRun;
    request.format = options.format;
    request.verbosity = options.verbosity;
    return request;
}

int ListNeighbours(const NeighbourRequest& request, Reporter& reporter) {
    // ReadNeighbours takes 0 as every interface. No real interface has that index, and
    // if_nametoindex returns it for an unknown name, so the failure must be caught here or the
    // list would silently cover everything.
    unsigned ifindex = 0;
    if (!request.interface.empty()) {
        ifindex = if_nametoindex(request.interface.c_str());
        if (ifindex == 0) {
            reporter.tell("there is no interface " + Quote(request.interface, 32));
            return kExitUsage;
        }
    }
    int status = kExitOk;
    if (request.probe) {
        status = Probe(request, reporter);
        // Only a usage error stops here; after a failed probe the tables are read all the same and
        // the status goes to the final return.
        if (status == kExitUsage) {
            return status;
        }
    }
    std::vector<Neighbour> entries;
    std::string error;
    if (!ReadNeighbours(ifindex, entries, error)) {
        reporter.tell(error);
        return kExitSendFailed;
    }
    std::vector<FoundDevice> devices = DevicesByMac(entries);
    if (request.format == ListFormat::Dorvale) {
        std::set<mac::MacAddress> macs;
        for (const FoundDevice& device : devices) {
            macs.insert(device.mac);
        }
        const std::map<mac::MacAddress, std::string> ethers = EthersNames(request.ethersPath, macs);
        std::vector<sockaddr_storage> unnamed;
        for (const FoundDevice& device : devices) {
            if (!ethers.contains(device.mac)) {
                unnamed.insert(unnamed.end(), device.addresses.begin(), device.addresses.end());
            }
        }
        // Only the devices /etc/ethers does not name are looked up; the
        // names come back in the order of AllAddresses.
        const std::vector<std::optional<std::string>> found = ReverseNames(unnamed);
        std::vector<std::optional<std::string>> reverse;
        std::size_t next = 0;
        for (const FoundDevice& device : devices) {
            // `found` holds names for the unnamed devices alone, so `next` moves on only for
            // those, while `reverse` gets one slot for every address. If ethers names a first
            // device with two addresses but not a second with one, `reverse` is nullopt, nullopt,
            // found[0].
            for (std::size_t i = 0; i < device.addresses.size(); ++i) {
                reverse.push_back(ethers.contains(device.mac) ? std::nullopt : found[next++]);
            }
        }
        NameDevices(devices, ethers, reverse);
    }
    Writer& out = reporter.out();
    for (const FoundDevice& device : devices) {
        out << DeviceLine(device, request.format) << '\n';
    }
    if (request.verbosity == Verbosity::Verbose) {
        reporter.tell(std::to_string(devices.size()) + " device" +
                      (devices.size() == 1 ? "" : "s") + " in the neighbour tables");
    }
    return status;
}

}  // namespace wol
