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

void SleepMs(unsigned ms) {
    timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// Fills the tables; returns the exit status so far.
int Probe(const NeighbourRequest& request, Writer& out, Writer& err) {
    const bool quiet = request.verbosity == Verbosity::Quiet;
    std::vector<Interface> interfaces;
    std::string error;
    if (!ReadInterfaces(interfaces, error)) {
        out.flush();
        err << "WakeOnLAN: cannot list the network interfaces: " << error << '\n';
        return kExitSendFailed;
    }
    const ProbePlan plan = PlanProbe(interfaces, request.interface);
    if (!plan.error.empty()) {
        err << "WakeOnLAN: " << plan.error << '\n';
        return kExitUsage;
    }
    if (!quiet) {
        for (const std::string& note : plan.notes) {
            err << "WakeOnLAN: " << note << '\n';
        }
    }
    if (request.dryRun || request.verbosity == Verbosity::Verbose) {
        for (const ProbeRange& range : plan.ranges) {
            err << "WakeOnLAN: " << (request.dryRun ? "would probe " : "probing ")
                << range.describe() << " (" << std::to_string(range.count()) << " addresses)\n";
        }
    }
    if (request.dryRun || plan.ranges.empty()) {
        return kExitOk;
    }
    const ProbeResult result = SendProbes(plan);
    for (const std::string& problem : result.problems) {
        err << "WakeOnLAN: " << problem << '\n';
    }
    if (result.sent == 0) {
        return kExitSendFailed;  // the tables are still read: what they hold is shown
    }
    // Answers to the last datagrams are still on their way.
    SleepMs(kProbeSettleMs);
    return kExitOk;
}

}  // namespace

int ListNeighbours(const NeighbourRequest& request, Writer& out, Writer& err) {
    unsigned ifindex = 0;
    if (!request.interface.empty()) {
        ifindex = if_nametoindex(request.interface.c_str());
        if (ifindex == 0) {
            err << "WakeOnLAN: there is no interface " << Quote(request.interface, 32) << '\n';
            return kExitUsage;
        }
    }
    int status = kExitOk;
    if (request.probe) {
        status = Probe(request, out, err);
        if (status == kExitUsage) {
            return status;
        }
    }
    std::vector<Neighbour> entries;
    std::string error;
    if (!ReadNeighbours(ifindex, entries, error)) {
        err << "WakeOnLAN: " << error << '\n';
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
            for (std::size_t i = 0; i < device.addresses.size(); ++i) {
                reverse.push_back(ethers.contains(device.mac) ? std::nullopt : found[next++]);
            }
        }
        NameDevices(devices, ethers, reverse);
    }
    for (const FoundDevice& device : devices) {
        out << DeviceLine(device, request.format) << '\n';
    }
    if (request.verbosity == Verbosity::Verbose) {
        out.flush();
        err << "WakeOnLAN: " << std::to_string(devices.size()) << " device"
            << (devices.size() == 1 ? "" : "s") << " in the neighbour tables\n";
    }
    return status;
}

}  // namespace wol
