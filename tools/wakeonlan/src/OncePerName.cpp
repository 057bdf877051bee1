// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "wol/Connect.h"
#include "wol/Resolve.h"

namespace wol {
namespace {

struct Answers {
    std::mutex lock;
    std::map<std::pair<std::string, bool>, HostAddresses> byName;
};

}  // namespace

HostLookup OncePerName(HostLookup lookUp) {
    auto answers = std::make_shared<Answers>();
    return [lookUp = std::move(lookUp), answers](const std::string& host, bool ipv6Only) {
        auto key = std::make_pair(host, ipv6Only);
        {
            const std::lock_guard<std::mutex> held(answers->lock);
            if (const auto found = answers->byName.find(key); found != answers->byName.end()) {
                return found->second;
            }
        }
        HostAddresses found = lookUp(host, ipv6Only);  // not under the lock: others go on
        const std::lock_guard<std::mutex> held(answers->lock);
        return answers->byName.emplace(std::move(key), std::move(found)).first->second;
    };
}

void AskTogether(const HostLookup& once, std::vector<std::pair<std::string, bool>> names) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (names.size() < 2) {
        return;  // one name is asked when it is needed, as well as now
    }
    // A few askers, each taking the next name until none is left. The
    // first failure of any (memory) ends the asking and is the caller's.
    std::atomic<std::size_t> next{0};
    std::mutex failedLock;
    std::exception_ptr failed;
    const auto ask = [&] {
        try {
            for (std::size_t i = next++; i < names.size(); i = next++) {
                once(names[i].first, names[i].second);
            }
        } catch (...) {
            const std::lock_guard<std::mutex> held(failedLock);
            if (!failed) {
                failed = std::current_exception();
            }
            next = names.size();
        }
    };
    std::vector<std::thread> askers;
    // Each look-up opens a file or a socket or two: with few descriptors
    // allowed, fewer go at once rather than fail for want of them.
    const std::size_t count = std::min({names.size(), kLookupsTogether, AttemptWindow()});
    askers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        try {
            askers.emplace_back(ask);
        } catch (const std::system_error&) {
            break;  // as many as could be had; none: each is asked when needed
        }
    }
    for (std::thread& asker : askers) {
        asker.join();
    }
    if (failed) {
        std::rethrow_exception(failed);
    }
}

}  // namespace wol
