// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Wakes.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "wol/Repeats.h"

namespace wol {
namespace {

// The text that tells two destination choices apart.
std::string RouteKey(const Settings* layer) {
    // A null layer gives the empty key, which no real layer can give, since a real layer's key has
    // at least two NULs and three flag characters.
    if (layer == nullptr) {
        return std::string();
    }
    std::string key = layer->address.value_or(std::string());
    // The NULs keep the two texts apart, so "ab" with "c" does not read as "a" with "bc". An unset
    // value and an empty or false one give the same key.
    key += '\0';
    key += layer->interface.value_or(std::string());
    key += '\0';
    key += layer->ipv6.value_or(false) ? '6' : '-';
    key += layer->raw.value_or(false) ? 'r' : '-';
    key += layer->unicast.value_or(false) ? 'u' : '-';
    return key;
}

// The first letter keeps a password file named "x" apart from the inline password "x". Inline
// bytes are taken with their size, so a NUL among them does not cut the key short.
std::string PasswordKey(const PasswordSetting& setting) {
    switch (setting.kind) {
        case PasswordSetting::Kind::None:
            break;
        case PasswordSetting::Kind::File:
            return "f" + setting.file;
        case PasswordSetting::Kind::Inline:
            return "i" + std::string(reinterpret_cast<const char*>(setting.value.bytes.data()),
                                     setting.value.size);
    }
    return std::string();
}

// The wakes by their settings: an open-addressing table of wake numbers,
// four bytes a slot.
class WakeIndex {
  public:
    // A slot holds a wake's number plus one, and 0 marks it empty. The number of slots must stay a
    // power of two, because Hash is cut down with `size - 1` as a mask. The wakes stay in the
    // caller's vector, which must outlive the index and gain entries only through find().
    explicit WakeIndex(std::vector<Wake>& wakes) : wakes_(wakes), slots_(64, 0) {}
    // Swapping with an empty vector gives the memory back, which clear() would not. find() must
    // not be called after this, as there are no slots left to search or to double.
    void release() { std::vector<std::uint32_t>().swap(slots_); }

    // Returns the number of the wake with the same settings, adding `wanted` at the end when there
    // is none. New numbers therefore rise by one, in the order the wakes are first seen.
    std::uint32_t find(const Wake& wanted) {
        // Room is made before the search, so `at` is still right for the insertion, and an empty
        // slot always exists to end the loop. With 64 slots the 48th wake still fits (192 > 192 is
        // false); a search with 48 present doubles them (196 > 192).
        if ((wakes_.size() + 1) * 4 > slots_.size() * 3) {  // at most three quarters full
            grow();
        }
        std::size_t at = Hash(wanted) & (slots_.size() - 1);
        while (slots_[at] != 0) {
            const Wake& known = wakes_[slots_[at] - 1];
            if (Same(known, wanted)) {
                return slots_[at] - 1;
            }
            at = (at + 1) & (slots_.size() - 1);
        }
        wakes_.push_back(wanted);
        // The size after the push is the new wake's number plus one, just what a slot stores.
        slots_[at] = static_cast<std::uint32_t>(wakes_.size());
        return static_cast<std::uint32_t>(wakes_.size() - 1);
    }

  private:
    // `first` is left out, as it is in Hash, because GroupDevices changes it while the index is in
    // use. A field compared here and one hashed there must stay the same set, or equal wakes could
    // land in different slots.
    static bool Same(const Wake& a, const Wake& b) {
        return a.route == b.route && a.password == b.password && a.port == b.port &&
               a.delayMs == b.delayMs && a.count == b.count;
    }
    static std::size_t Hash(const Wake& w) {
        std::uint64_t h = (std::uint64_t{w.route} << 32 | w.password) * 0x9E3779B97F4A7C15ULL;
        h ^=
            (std::uint64_t{w.port} << 24 | std::uint64_t{w.delayMs} << 8 | std::uint64_t{w.count}) *
            0xC2B2AE3D27D4EB4FULL;
        // The route sits above bit 32, so multiplying leaves the low 32 bits untouched by it.
        // Folding the high bits down lets it reach the bits that choose the slot; otherwise wakes
        // differing only in their route would all collide.
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    void grow() {
        std::vector<std::uint32_t> old(slots_.size() * 2, 0);
        old.swap(slots_);
        // A wider mask can change each wake's slot, so all are placed anew from their hashes. No
        // comparison is needed, since the wakes already differ from one another.
        for (std::size_t w = 0; w < wakes_.size(); ++w) {
            std::size_t at = Hash(wakes_[w]) & (slots_.size() - 1);
            while (slots_[at] != 0) {
                at = (at + 1) & (slots_.size() - 1);
            }
            slots_[at] = static_cast<std::uint32_t>(w + 1);
        }
    }

    std::vector<Wake>& wakes_;
    std::vector<std::uint32_t> slots_;
};

// The bytes that tell a plan's destinations apart, without their port
// (each wake sends with its own).
std::string PlanKey(const Plan& plan) {
    std::string key;
    // Fields are added one by one rather than as a whole struct, so padding bytes cannot make
    // equal destinations look different.
    const auto add = [&key](const auto& value) {
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    // The order counts: the same destinations listed the other way round give another key. The
    // kind goes first because it decides which fields follow.
    for (const Destination& d : plan.destinations) {
        add(d.kind);
        add(d.ifindex);
        switch (d.kind) {
            case Destination::Kind::Udp4:
                add(d.v4.sin_addr);
                add(d.source);
                break;
            case Destination::Kind::Udp6:
                add(d.v6.sin6_addr);
                // The scope tells apart the same link-local address on two interfaces.
                add(d.v6.sin6_scope_id);
                break;
            case Destination::Kind::Raw:
                add(d.rawSource.bytes);
                add(d.rawDestination.bytes);
                add(d.unicast);
                break;
        }
    }
    return key;
}

}  // namespace

// Routes are compared by their finished plans, so this has to run once the plans are made; a route
// that is not ready stays as it is. Folded routes keep their place in the table with no devices,
// so route numbers stay valid.
void FoldRoutes(WakeTable& table, const std::function<void(const mac::MacAddress&)>& repeated) {
    std::vector<std::uint32_t> same(table.routes.size());  // the first route of the same plan
    std::unordered_map<std::string, std::uint32_t> byPlan;
    bool folded = false;
    for (std::uint32_t r = 0; r < table.routes.size(); ++r) {
        same[r] = r;
        WakeRoute& route = table.routes[r];
        if (!route.ready) {
            continue;
        }
        // emplace leaves an existing entry alone, so the lowest route number of a plan wins. If
        // routes 0 and 2 share a plan with 3 and 4 devices, `same` becomes {0, 1, 0}, route 0 has
        // 7 devices and route 2 has none.
        const auto [first, added] = byPlan.emplace(PlanKey(route.plan), r);
        if (!added) {
            same[r] = first->second;
            table.routes[first->second].devices += route.devices;
            route.devices = 0;
            folded = true;
        }
    }
    if (!folded) {
        return;
    }
    // The wakes that are now alike as one, in the order of their first;
    // their devices together, in order.
    std::vector<Wake> wakes;
    std::vector<std::vector<std::uint32_t>> members;
    WakeIndex index(wakes);
    for (std::uint32_t w = 0; w < table.wakes.size(); ++w) {
        Wake wake = table.wakes[w];
        wake.route = same[wake.route];
        wake.first = 0;
        const std::uint32_t at = index.find(wake);
        // find() has just added a wake when its number equals the size of `members`, which keeps
        // the two lists in step.
        if (at == members.size()) {
            members.emplace_back();
        }
        members[at].push_back(w);
    }
    std::vector<mac::MacAddress> macs;
    macs.reserve(table.macs.size());
    for (std::size_t w = 0; w < wakes.size(); ++w) {
        wakes[w].first = static_cast<std::uint32_t>(macs.size());
        for (const std::uint32_t old : members[w]) {
            // macsOf reads the old wakes and the old MACs, so both are replaced only after this
            // loop.
            const std::span<const mac::MacAddress> own = table.macsOf(old);
            macs.insert(macs.end(), own.begin(), own.end());
        }
    }
    table.wakes = std::move(wakes);
    table.macs = std::move(macs);
    // A device that was in two wakes may now be twice in one, which could not be seen before the
    // merge.
    DropRepeats(table, repeated);
}

Resolved RouteSettings(const WakeRoute& route) {
    Resolved settings;
    if (route.layer != nullptr) {
        const Settings* layers[1] = {route.layer};
        settings = Resolve(layers);
    }
    // The port belongs to the wake, so layers differing only in port can end up with the same
    // plan.
    settings.port = kDefaultPort;
    return settings;
}

// Finds each device's settings, numbers its route, password and wake, then sorts the MACs by wake.
// The routes keep pointers into `listed`, `commandLine` and `files`, which must outlive the table.
// `macs` is left empty.
WakeTable GroupDevices(std::vector<mac::MacAddress>&& macs,
                       const std::vector<std::uint32_t>& destinationOf,
                       std::span<const Settings> listed, const Settings& commandLine,
                       std::span<const ConfigFile> files) {
    WakeTable table;
    // Each lookup goes by the layer's address first, which is cheap, and builds the text key only
    // for a layer not met before. The text then joins different layers that say the same.
    std::unordered_map<const Settings*, std::uint32_t> routeOfLayer;
    std::unordered_map<std::string, std::uint32_t> routeOfKey;
    std::unordered_map<const Settings*, std::uint32_t> passwordOfLayer;
    std::unordered_map<std::string, std::uint32_t> passwordOfKey;
    std::vector<std::uint32_t> wakeOf(macs.size());
    // There are at most as many wakes as devices. Pages of the reserve that
    // are never written are never taken from the system, and the vector
    // never moves, as it would (holding two copies a moment) growing.
    table.wakes.reserve(macs.size());
    WakeIndex index(table.wakes);

    const Settings* general[2] = {files.size() > 0 ? &files[0].general : nullptr,
                                  files.size() > 1 ? &files[1].general : nullptr};
    const bool sections = (files.size() > 0 && files[0].hasSections()) ||
                          (files.size() > 1 && files[1].hasSections());
    for (std::size_t device = 0; device < macs.size(); ++device) {
        // Destinations are numbered from 1; 0, or no entry for the device, means that none is
        // listed for it.
        const std::uint32_t destination = device < destinationOf.size() ? destinationOf[device] : 0;
        // Strongest first: the loop below takes the first layer that has a say.
        const Settings* layers[6] = {
            destination != 0 ? &listed[destination - 1] : nullptr,
            &commandLine,
            sections && files.size() > 0 ? files[0].sectionFor(macs[device]) : nullptr,
            sections && files.size() > 1 ? files[1].sectionFor(macs[device]) : nullptr,
            general[0],
            general[1]};
        Wake wake;
        const Settings* routeLayer = nullptr;
        const Settings* passwordLayer = nullptr;
        CopyKeys copies;
        for (const Settings* layer : layers) {
            if (layer == nullptr) {
                continue;
            }
            // The destination comes whole from one layer, so an address from one is never joined
            // with an interface from another.
            if (routeLayer == nullptr && layer->setsDestination()) {
                routeLayer = layer;
            }
            copies.takeUnset(*layer);
            // A password of kind None also ends the search, so a stronger layer can switch off a
            // password set in a weaker one.
            if (passwordLayer == nullptr && layer->password) {
                passwordLayer = layer;
            }
        }
        wake.port = copies.port.value_or(kDefaultPort);
        wake.count = copies.count.value_or(kDefaultCount);
        wake.delayMs = static_cast<std::uint16_t>(copies.delayMs.value_or(kDefaultDelayMs));
        // A null layer is a key like the others: devices for which no layer sets a destination
        // share one route.
        auto route = routeOfLayer.find(routeLayer);
        if (route == routeOfLayer.end()) {
            const auto [known, added] = routeOfKey.emplace(
                RouteKey(routeLayer), static_cast<std::uint32_t>(table.routes.size()));
            if (added) {
                table.routes.push_back(WakeRoute{routeLayer, 0, macs[device], Plan{}, false});
            }
            route = routeOfLayer.emplace(routeLayer, known->second).first;
        }
        wake.route = route->second;
        ++table.routes[wake.route].devices;
        if (passwordLayer != nullptr &&
            passwordLayer->password->kind != PasswordSetting::Kind::None) {
            auto password = passwordOfLayer.find(passwordLayer);
            if (password == passwordOfLayer.end()) {
                const PasswordSetting& setting = *passwordLayer->password;
                // Password numbers start at 1, so number n is `passwords[n - 1]`.
                const auto [known, added] = passwordOfKey.emplace(
                    PasswordKey(setting), static_cast<std::uint32_t>(table.passwords.size() + 1));
                if (added) {
                    table.passwords.push_back(setting);
                }
                password = passwordOfLayer.emplace(passwordLayer, known->second).first;
            }
            wake.password = password->second;
        }
        wakeOf[device] = index.find(wake);
        ++table.wakes[wakeOf[device]].first;  // counted here, placed below
    }
    // The slots are given back before the second list of MACs is allocated, so the two do not add
    // up.
    index.release();

    // The devices of each wake together, in their order: `first` becomes
    // the end of each wake's devices, then, placing them from the last, its
    // start.
    std::uint32_t end = 0;
    for (Wake& wake : table.wakes) {
        end += wake.first;
        wake.first = end;
    }
    table.macs.resize(macs.size());
    // Going backwards keeps the devices in order. For A, B, C in wakes 0, 1, 0 the counts 2 and 1
    // become the ends 2 and 3; C goes to 1, B to 2 and A to 0, giving A, C, B with starts 0 and 2.
    for (std::size_t device = macs.size(); device-- > 0;) {
        table.macs[--table.wakes[wakeOf[device]].first] = macs[device];
    }
    std::vector<mac::MacAddress>().swap(macs);
    return table;
}

// Closes the gaps in place, so the wakes must lie in `macs` in the order of their numbers, as
// GroupDevices and FoldRoutes leave them. A MAC is a repeat only within its own wake; the same one
// in two wakes stays in both.
void DropRepeats(WakeTable& table, const std::function<void(const mac::MacAddress&)>& repeated) {
    std::vector<mac::MacAddress>& macs = table.macs;
    std::vector<mac::MacAddress> left;  // of one wake
    std::size_t kept = 0;
    for (std::size_t w = 0; w < table.wakes.size(); ++w) {
        Wake& wake = table.wakes[w];
        const std::uint32_t devices = table.devicesOf(w);  // before its start moves
        const std::span<mac::MacAddress> own(macs.data() + wake.first, devices);
        left.clear();
        const std::size_t keep = RemoveRepeats(own, left);
        // `kept` never passes the wake's old start, so later wakes are not overwritten before they
        // are read. If wake 0 starts at 0 with 3 devices and loses one, wake 1 moves from 3 to 2.
        std::copy(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(keep),
                  macs.begin() + static_cast<std::ptrdiff_t>(kept));
        wake.first = static_cast<std::uint32_t>(kept);
        kept += keep;
        // Keeps the route's count equal to the devices its wakes still hold.
        table.routes[wake.route].devices -= devices - keep;
        if (repeated) {
            for (const mac::MacAddress& mac : left) {
                repeated(mac);
            }
        }
    }
    macs.resize(kept);
}

}  // namespace wol
