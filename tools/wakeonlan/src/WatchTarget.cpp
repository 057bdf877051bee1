// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/WatchTarget.h"

#include <linux/neighbour.h>

#include <limits>
#include <optional>

#include "wol/AddressText.h"
#include "wol/Connect.h"
#include "wol/Entries.h"
#include "wol/Ethers.h"
#include "wol/Text.h"

namespace wol {
namespace {

// The first place FindWatchTarget tries. The files are asked in their given order, and the first
// with a host for the MAC decides, even if a later one names another.
std::optional<WaitTarget> FromSection(const mac::MacAddress& mac,
                                      std::span<const ConfigFile> config) {
    for (const ConfigFile& file : config) {
        if (const std::string* host = file.hostFor(mac)) {
            std::string error;
            return ParseWaitTarget(*host, error);  // checked as it was read
        }
    }
    return std::nullopt;
}

// The MAC's name in the ethers file, when it is an address or a host name
// that has one; `why` says what kept it out.
std::optional<WaitTarget> FromEthers(const mac::MacAddress& mac, const WatchPlaces& places,
                                     std::string& why) {
    std::optional<std::string> name;
    const std::string problem = ReadEthersFile(places.ethersPath, [&](const EthersEntry& entry) {
        // The first line for the MAC wins. The name is copied, as it is needed after the reading
        // is over.
        if (!name && entry.mac == mac) {
            name = std::string(entry.name);
        }
    });
    if (!name) {
        // A problem with the file matters only when no name was found; a name read in spite of it
        // is still used.
        why = problem.empty() ? Escape(places.ethersPath) + " does not name it" : problem;
        return std::nullopt;
    }
    std::string error;
    const std::optional<AddressText> parsed = ParseAddressText(*name, error);
    if (!parsed) {
        why = Escape(places.ethersPath) + " names it " + Quote(*name) + ", which is no host name";
        return std::nullopt;
    }
    // An address needs no lookup. A name is refused only when it is known to have no address; a
    // lookup that fails in another way lets it through, since it may work later.
    if (parsed->kind == AddressText::Kind::HostName) {
        const HostAddresses found = places.lookUp(*name, false);
        if (found.outcome == HostAddresses::Outcome::NoSuchName ||
            (found.outcome == HostAddresses::Outcome::Found && found.all.empty())) {
            why =
                Escape(places.ethersPath) + " names it " + Quote(*name) + ", which has no address";
            return std::nullopt;
        }
    }
    WaitTarget target;
    // The name itself is kept, not the addresses the lookup found.
    target.host = *name;
    return target;
}

// The address the kernel heard the MAC at last.
std::optional<WaitTarget> FromNeighbours(const mac::MacAddress& mac, const WatchPlaces& places,
                                         std::string& why) {
    std::vector<Neighbour> entries;
    std::string error;
    if (!places.readNeighbours(entries, error)) {
        why = error;
        return std::nullopt;
    }
    const Neighbour* latest = nullptr;
    for (const Neighbour& entry : entries) {
        const auto ago = [](const Neighbour& e) {
            // A negative age means unknown and counts as the oldest, so an entry seen 5000 ms ago
            // beats one with -1. On a tie the earlier entry stays, so a MAC with only unknown ages
            // still gets an address.
            return e.seenAgoMs < 0 ? std::numeric_limits<long long>::max() : e.seenAgoMs;
        };
        if (entry.mac == mac && (!latest || ago(entry) < ago(*latest))) {
            latest = &entry;
        }
    }
    if (!latest) {
        why = "the neighbour tables do not know it";
        return std::nullopt;
    }
    WaitTarget target;
    target.host = AddressOnly(latest->address);
    return target;
}

}  // namespace

// Tries the configuration, the ethers file, the neighbour tables and then the device's own name,
// and stops at the first that gives a target. `place` says where it came from. The later places
// are not read once one has answered.
WatchTarget FindWatchTarget(const mac::MacAddress& mac, const std::string& name,
                            const WatchPlaces& places) {
    WatchTarget watch;
    watch.found = true;
    if (std::optional<WaitTarget> target = FromSection(mac, places.config)) {
        watch.target = *target;
        watch.place = "its configuration section";
        return watch;
    }
    std::string ethersWhy;
    if (std::optional<WaitTarget> target = FromEthers(mac, places, ethersWhy)) {
        watch.target = *target;
        watch.place = Escape(places.ethersPath);
        return watch;
    }
    std::string neighboursWhy;
    if (std::optional<WaitTarget> target = FromNeighbours(mac, places, neighboursWhy)) {
        watch.target = *target;
        watch.place = "the neighbour tables";
        return watch;
    }
    // Only the form of the name is checked here; unlike a name from the ethers file, it is not
    // looked up.
    if (LooksLikeHostName(name)) {
        watch.target.host = name;
        watch.place = "its name";
        return watch;
    }
    watch.found = false;
    // Both reasons are filled in by now, because FromEthers and FromNeighbours each set theirs
    // whenever they return nothing.
    watch.notFound = "--wait-up: no address to watch " + mac::FormatMac(mac) +
                     " at: no section for it has a host key, " + ethersWhy + ", " + neighboursWhy +
                     ", and " +
                     (name.empty() ? std::string("it has no name (give one with --name NAME)")
                                   : "its name " + Quote(name) + " is no host name") +
                     "; nothing was sent";
    return watch;
}

// Tells whether the kernel has confirmed the MAC within the last `withinMs`. False can also mean
// that the tables could not be read, so it does not prove that the device is silent.
bool NeighbourAnswered(const mac::MacAddress& mac, long long withinMs) {
    std::vector<Neighbour> entries;
    std::string error;
    if (!ReadNeighbours(0, entries, error)) {
        return false;
    }
    for (const Neighbour& entry : entries) {
        // The state is a set of bits, hence the mask. A negative age is unknown and does not
        // count, and the limit itself does: with 3000, an entry confirmed 3000 ms ago passes and
        // one at 3001 does not. The search goes on past entries that fail, as a MAC may have
        // several.
        if (entry.mac == mac && (entry.state & NUD_REACHABLE) != 0 && entry.confirmedAgoMs >= 0 &&
            entry.confirmedAgoMs <= withinMs) {
            return true;
        }
    }
    return false;
}

}  // namespace wol
