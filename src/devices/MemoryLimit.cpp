// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

std::uint64_t ResourceLimit(int resource) {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kNoLimit;
    }
    return limit.rlim_cur;
}

// The smallest memory.max of the process's control group and those above it (cgroup v2).
std::uint64_t ControlGroupLimit() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::uint64_t smallest = kNoLimit;
    while (std::getline(groups, line)) {
        if (!line.starts_with("0::/")) {
            continue;
        }
        for (std::filesystem::path group = "/sys/fs/cgroup" + line.substr(3);
             group.string().starts_with("/sys/fs/cgroup"); group = group.parent_path()) {
            std::ifstream max(group / "memory.max");
            std::uint64_t value = 0;
            if (max >> value) {
                smallest = std::min(smallest, value);
            }
            if (group == group.parent_path() || group == "/sys/fs/cgroup") {
                break;
            }
        }
    }
    return smallest;
}

// What the kernel says could be had now without pushing anything out: memory available (free
// and reclaimable) and free swap. Beyond it a read would not fail cleanly but wake the
// out-of-memory killer, which may end some other program.
std::uint64_t AvailableNow() {
    std::ifstream info("/proc/meminfo");
    std::string name;
    std::uint64_t kibibytes = 0;
    std::string unit;
    std::uint64_t available = 0;
    bool found = false;
    while (info >> name >> kibibytes) {
        std::getline(info, unit);
        if (name == "MemAvailable:" || name == "SwapFree:") {
            available += kibibytes * 1024;
            found = found || name == "MemAvailable:";
        }
    }
    return found ? available : kNoLimit;
}

}  // namespace

std::uint64_t MemoryThisProcessMayTake() {
    std::uint64_t most = kNoLimit;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        most = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
    most = std::min({most, AvailableNow(), ResourceLimit(RLIMIT_AS), ResourceLimit(RLIMIT_DATA)});
    return std::min(most, ControlGroupLimit());
}
