// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Routes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wol/AddressText.h"
#include "wol/ExitStatus.h"
#include "wol/Interfaces.h"
#include "wol/Output.h"
#include "wol/Plan.h"

namespace wol {
namespace {

// The interfaces, read by getifaddrs when a plan first needs them.
class InterfacesOnDemand {
  public:
    // nullptr and `error` when they cannot be listed.
    const std::vector<Interface>* get(std::string& error) {
        // The optional records that a read was tried, not that it worked, so a failure is not
        // repeated for every route: later calls give the same `error_` again.
        if (!interfaces_) {
            interfaces_.emplace();
            if (!ReadInterfaces(*interfaces_, error_)) {
                interfaces_->clear();
            }
        }
        error = error_;
        // Success is judged by the error text having stayed empty. The pointer reaches into this
        // object and is good only as long as it lives.
        return error_.empty() ? &*interfaces_ : nullptr;
    }

  private:
    std::optional<std::vector<Interface>> interfaces_;
    std::string error_;
};

// " for MAC" or " for N devices": whom a route's problem concerns. Named only
// for a route of some devices' own: a list line's address or a section.
std::string ForWhom(const WakeRoute& route, std::span<const Settings* const> sharedLayers) {
    // A layer found in `sharedLayers` is no device's own, so the problem stands without a name.
    // The search compares pointers, not the settings behind them.
    if (route.layer == nullptr ||
        std::find(sharedLayers.begin(), sharedLayers.end(), route.layer) != sharedLayers.end()) {
        return std::string();
    }
    // One device is shown by its address; with 3 the text is " for 3 devices".
    if (route.devices == 1) {
        return " for " + mac::FormatMac(route.firstMac);
    }
    return " for " + std::to_string(route.devices) + " devices";
}

// Turns one route into a plan ready for sending. `ready` is set only on the last line, so each
// early return leaves it untouched, after the problem has been reported.
void PlanRoute(WakeRoute& route, const HostLookup& lookUp, InterfacesOnDemand& allInterfaces,
               std::span<const Settings* const> sharedLayers, Reporter& reporter) {
    const Resolved r = RouteSettings(route);
    Target target;
    const Resolution resolution = TargetFor(r, lookUp, target);
    if (resolution.status != kExitOk) {
        reporter.problem(resolution.status, resolution.error + ForWhom(route, sharedLayers));
        return;
    }

    std::span<const Interface> interfaces;
    // A plain address with no interface named is planned with an empty span, so a failing
    // interface list cannot stop it.
    if (target.mode != Mode::Address || !target.interface.empty()) {
        std::string error;
        const std::vector<Interface>* listed = allInterfaces.get(error);
        if (listed == nullptr) {
            reporter.problem(kExitSendFailed, "cannot list the network interfaces: " + error);
            return;
        }
        interfaces = *listed;
    }
    route.plan = MakePlan(target, interfaces);
    for (const std::string& note : route.plan.notes) {
        reporter.note(note);
    }
    // The notes have been passed on; swapping with a temporary gives their memory back, which
    // clear() would not.
    std::vector<std::string>().swap(route.plan.notes);
    if (!route.plan.error.empty()) {
        reporter.problem(route.plan.errorIsUsage ? kExitUsage : kExitSendFailed,
                         route.plan.error + ForWhom(route, sharedLayers));
        // Drops whatever MakePlan had filled in before it failed.
        route.plan = Plan{};
        return;
    }
    route.plan.destinations.shrink_to_fit();
    route.ready = true;
}

}  // namespace

// Gathers the host names of all routes first, so that they are asked for in one go and not one
// after another. It reports nothing: parse errors end in `ignored`.
void AskForHostNames(const WakeTable& table, const HostLookup& once) {
    std::vector<std::pair<std::string, bool>> names;
    for (const WakeRoute& route : table.routes) {
        const Resolved settings = RouteSettings(route);
        // Raw routes and routes without an address have no name to look up.
        if (settings.raw || settings.address.empty()) {
            continue;
        }
        std::string ignored;
        const std::optional<AddressText> text = ParseAddressText(settings.address, ignored);
        if (text && text->kind == AddressText::Kind::HostName) {
            // The address family goes along with the name. Duplicates are not removed here.
            names.emplace_back(text->host, settings.ipv6);
        }
    }
    AskTogether(once, names);
}

// One interface list serves every route of the call, so it is read at most once. The problems of
// all routes fall between beginCapped and endCapped.
void PlanRoutes(WakeTable& table, const HostLookup& lookUp,
                std::span<const Settings* const> sharedLayers, Reporter& reporter) {
    InterfacesOnDemand interfaces;
    reporter.beginCapped("destinations that cannot be sent to");
    for (WakeRoute& route : table.routes) {
        PlanRoute(route, lookUp, interfaces, sharedLayers, reporter);
    }
    reporter.endCapped();
}

}  // namespace wol
