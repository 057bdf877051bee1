// SPDX-License-Identifier: GPL-3.0-or-later
#include "wol/NeighbourNames.h"

#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "devices/DeviceEntry.h"
#include "utf8/Utf8.h"
#include "wol/Ethers.h"

namespace wol {
namespace {

// What the look-up threads share with the caller. Threads still running
// when the caller has stopped waiting keep it alive until they end.
struct Lookups {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<sockaddr_storage> addresses;
    std::vector<std::optional<std::string>> names;
    std::size_t next = 0;      // the next address to look up
    std::size_t finished = 0;  // look-ups that have ended
    bool abandoned = false;    // the caller has its answer: take no more
    bool outOfMemory = false;  // a name could not be kept: the caller's to tell
};

void LookUpNames(const std::shared_ptr<Lookups>& shared) {
    for (;;) {
        std::size_t i = 0;
        sockaddr_storage address{};
        {
            std::lock_guard lock(shared->mutex);
            if (shared->abandoned || shared->next == shared->addresses.size()) {
                return;
            }
            i = shared->next++;
            address = shared->addresses[i];
        }
        const socklen_t size =
            address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        char host[NI_MAXHOST] = {};
        const bool found = getnameinfo(reinterpret_cast<const sockaddr*>(&address), size, host,
                                       sizeof host, nullptr, 0, NI_NAMEREQD) == 0;
        std::lock_guard lock(shared->mutex);
        if (found) {
            try {
                shared->names[i] = std::string(host);
            } catch (const std::bad_alloc&) {
                shared->outOfMemory = true;  // an exception must not end the thread
            }
        }
        ++shared->finished;
        shared->ended.notify_all();
    }
}

bool IsControl(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7f) {
        return true;
    }
    // U+0080 to U+009F, the C1 controls, as UTF-8.
    return byte == 0xc2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xa0;
}

// The code point at `at` of valid UTF-8 (IsUtf8), and its size in `size`.
char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t& size) {
    size = Utf8CharSize(text, at);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    switch (size) {
        case 2:
            return (char32_t{byte(0)} & 0x1f) << 6 | (byte(1) & 0x3f);
        case 3:
            return (char32_t{byte(0)} & 0x0f) << 12 | (char32_t{byte(1)} & 0x3f) << 6 |
                   (byte(2) & 0x3f);
        case 4:
            return (char32_t{byte(0)} & 0x07) << 18 | (char32_t{byte(1)} & 0x3f) << 12 |
                   (char32_t{byte(2)} & 0x3f) << 6 | (byte(3) & 0x3f);
        default:
            return byte(0);
    }
}

// Characters that break a line where none shows, change the direction of
// the text around them, or show nothing at all: with them one name can look
// like another, or like more than a name.
bool IsHiddenOrDirection(char32_t c) {
    return c == 0x00ad ||                   // soft hyphen
           c == 0x061c ||                   // Arabic letter mark
           c == 0x180e ||                   // Mongolian vowel separator
           (c >= 0x200b && c <= 0x200f) ||  // zero-width space, joiners, direction marks
           (c >= 0x2028 && c <= 0x202e) ||  // line and paragraph separators, embeddings, overrides
           (c >= 0x2060 && c <= 0x2064) ||  // word joiner, invisible operators
           (c >= 0x2066 && c <= 0x2069) ||  // direction isolates
           c == 0xfeff;                     // zero-width no-break space (byte order mark)
}

bool Fits(std::string_view name) {
    if (name.empty() || name.front() == ' ' || name.front() == '#' || !IsUtf8(name) ||
        Utf8Length(name) > kNameFieldLength ||
        name.find_first_of(kEntrySeparators) != std::string_view::npos) {
        return false;
    }
    std::size_t size = 1;
    for (std::size_t i = 0; i < name.size(); i += size) {
        if (IsControl(name, i) || IsHiddenOrDirection(CodePointAt(name, i, size))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::optional<std::string>> ReverseNames(std::span<const sockaddr_storage> addresses,
                                                     int limitMs) {
    auto shared = std::make_shared<Lookups>();
    shared->addresses.assign(addresses.begin(), addresses.end());
    shared->names.resize(addresses.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::size_t started = 0;
    for (; started < std::min(addresses.size(), kReverseLookupThreads); ++started) {
        try {
            std::thread(LookUpNames, shared).detach();
        } catch (const std::system_error&) {
            break;  // as many as could be had
        }
    }
    std::unique_lock lock(shared->mutex);
    if (started > 0) {
        shared->ended.wait_until(lock, deadline,
                                 [&] { return shared->finished == shared->addresses.size(); });
    }
    shared->abandoned = true;
    if (shared->outOfMemory) {
        throw std::bad_alloc();
    }
    return shared->names;
}

std::map<mac::MacAddress, std::string> EthersNames(const std::string& path,
                                                   const std::set<mac::MacAddress>& wanted) {
    std::map<mac::MacAddress, std::string> names;
    if (wanted.empty()) {
        return names;
    }
    // The list names what it can: a file that cannot be read, or not to its
    // end, gives the names of what was read, without a warning.
    ReadEthersFile(path, [&](const EthersEntry& entry) {
        if (wanted.contains(entry.mac)) {
            names.try_emplace(entry.mac, entry.name);  // the first line of a MAC wins
        }
    });
    return names;
}

std::optional<std::string> EntryName(std::string_view name) {
    if (name.ends_with('.')) {
        name.remove_suffix(1);  // a fully qualified name's root
    }
    if (Fits(name)) {
        return std::string(name);
    }
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos && Fits(name.substr(0, dot))) {
        return std::string(name.substr(0, dot));
    }
    return std::nullopt;
}

}  // namespace wol
