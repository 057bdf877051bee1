// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/Rounds.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <queue>
#include <string>
#include <string_view>
#include <tuple>

#include "wol/ExitStatus.h"
#include "wol/Output.h"
#include "wol/PacketText.h"
#include "wol/Report.h"
#include "wol/Send.h"

namespace wol {
namespace {

// How long after its last copy is due a packet that could not be queued is
// still tried again.
constexpr unsigned kRetryMs = 1000;

timespec After(const timespec& start, unsigned ms) {
    timespec when = start;
    when.tv_sec += ms / 1000;
    when.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (when.tv_nsec >= 1000000000L) {
        when.tv_sec += 1;
        when.tv_nsec -= 1000000000L;
    }
    return when;
}

void SleepUntil(const timespec& start, unsigned ms) {
    const timespec when = After(start, ms);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

}  // namespace

Rounds::Rounds(WakeTable& table, std::vector<std::optional<Password>> passwords,
               RoundSettings settings, Reporter& reporter)
    : table_(table), passwords_(std::move(passwords)), settings_(settings), reporter_(reporter) {
    std::size_t counters = 0;
    for (Wake& wake : table_.wakes) {
        wake.taken = static_cast<std::uint32_t>(counters);
        counters += table_.routes[wake.route].plan.destinations.size();
    }
    taken_.assign(counters, 0);
}

bool Rounds::ready(const Wake& wake) const {
    return table_.routes[wake.route].ready &&
           (wake.password == 0 || passwords_[wake.password - 1].has_value());
}

bool Rounds::anyTaken() const {
    return std::any_of(taken_.begin(), taken_.end(), [](std::uint32_t taken) { return taken > 0; });
}

void Rounds::send() {
    // Copies due at the same time go out together, in the order of the
    // wakes, many destinations to a system call. The copies are taken in
    // time order from a queue that holds the next copy of each wake: its
    // size is the number of wakes, not of copies.
    struct Event {
        unsigned atMs;
        std::uint32_t wake;
        unsigned copy;
    };
    const auto later = [](const Event& a, const Event& b) {
        return std::tie(a.atMs, a.wake, a.copy) > std::tie(b.atMs, b.wake, b.copy);
    };
    std::vector<Event> queue;
    queue.reserve(table_.wakes.size());  // one event a wake: it never moves as it grows
    std::priority_queue<Event, std::vector<Event>, decltype(later)> events(later, std::move(queue));
    unsigned lastMs = 0;
    for (std::uint32_t w = 0; w < table_.wakes.size(); ++w) {
        const Wake& wake = table_.wakes[w];
        if (ready(wake) && wake.count > 0 && table_.devicesOf(w) > 0) {
            events.push(Event{0, w, 0});
            lastMs = std::max(lastMs, (wake.count - 1u) * wake.delayMs);
        }
    }

    Writer& out = reporter_.out();
    Sender sender;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    sender.retryUntil(After(start, lastMs + kRetryMs));
    const bool verbose = settings_.verbose;
    std::vector<Event> due;
    std::vector<SendItem> items;
    // -v: a line for each packet taken, "sent MAC to DESTINATION, copy K of N".
    const SendItem* described = nullptr;
    std::string tail;
    const SentCallback onSent = [&](const SendItem& item, const mac::MacAddress& mac) {
        if (described != &item) {
            const Event& event = due[item.tag];
            const Destination d = WithPort(*item.destination, item.port);
            const bool routed =
                d.ifindex == 0 && (d.kind != Destination::Kind::Udp6 || d.v6.sin6_scope_id == 0);
            tail = " to " + d.describe() + (routed ? " (routed)" : "") + ", copy " +
                   std::to_string(event.copy + 1) + " of " +
                   std::to_string(table_.wakes[event.wake].count) + "\n";
            described = &item;
        }
        char text[17];
        mac::FormatMac(mac, text);
        out << "sent " << std::string_view(text, sizeof text) << tail;
    };
    // The copies due at one time are taken a few thousand at a time, so
    // that nothing grows with the number of wakes but the queue.
    constexpr std::size_t kEventsPerCall = 4096;
    while (!events.empty()) {
        const unsigned atMs = events.top().atMs;
        if (atMs && !settings_.dryRun) {
            SleepUntil(start, atMs);
        }
        while (!events.empty() && events.top().atMs == atMs) {
            due.clear();
            while (!events.empty() && events.top().atMs == atMs && due.size() < kEventsPerCall) {
                const Event event = events.top();
                events.pop();
                const Wake& wake = table_.wakes[event.wake];
                if (event.copy + 1 < wake.count) {
                    events.push(Event{event.atMs + wake.delayMs, event.wake, event.copy + 1});
                }
                due.push_back(event);
            }
            if (settings_.dryRun) {
                for (const Event& event : due) {
                    const Wake& wake = table_.wakes[event.wake];
                    const Password* password =
                        wake.password ? &*passwords_[wake.password - 1] : nullptr;
                    for (const Destination& planned : table_.routes[wake.route].plan.destinations) {
                        const Destination d = WithPort(planned, wake.port);
                        for (const mac::MacAddress& mac : table_.macsOf(event.wake)) {
                            out << PacketText(d, mac, password,
                                              CopyInfo{event.copy + 1, wake.count, event.atMs});
                        }
                    }
                }
                continue;
            }
            items.clear();
            for (std::size_t e = 0; e < due.size(); ++e) {
                const Wake& wake = table_.wakes[due[e].wake];
                const Password* password =
                    wake.password ? &*passwords_[wake.password - 1] : nullptr;
                const auto& destinations = table_.routes[wake.route].plan.destinations;
                for (std::size_t k = 0; k < destinations.size(); ++k) {
                    items.push_back(
                        SendItem{&destinations[k], wake.port, table_.macsOf(due[e].wake), password,
                                 &taken_[wake.taken + k], static_cast<std::uint32_t>(e)});
                }
            }
            described = nullptr;
            sender.send(items, verbose ? &onSent : nullptr);
        }
        if (verbose) {
            out.flush();  // each copy's lines as it goes, not all at the end
        }
    }
    reporter_.beginCapped("send failures");
    for (const SendFailure& failure : sender.failures()) {
        if (failureLog_.tell(failure)) {
            reporter_.problem(kExitSendFailed, FailureText(failure));
        } else {
            reporter_.raise(kExitSendFailed);
        }
    }
    reporter_.endCapped();
    failureLog_.endRound();
}

}  // namespace wol
