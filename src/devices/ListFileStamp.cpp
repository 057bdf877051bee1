// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/ListFileStamp.h"

#include <fcntl.h>
#include <xxhash.h>

#include <cerrno>
#include <memory>

#include "OpenFile.h"

namespace {

// Coarse file systems stamp to the second or two (FAT); most to a kernel tick.
constexpr std::time_t kStampResolutionSeconds = 2;
constexpr std::size_t kHashBlockSize = std::size_t{1} << 20;

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The hash of the whole file at `path`; none when it cannot be read to its end.
std::optional<std::uint64_t> HashOfFile(const std::filesystem::path& path,
                                        platform::FileCalls& files) {
    OpenFile file(
        files, OpenRetrying(files, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (file.fd() < 0) {
        return std::nullopt;
    }
    const auto block = std::make_unique_for_overwrite<char[]>(kHashBlockSize);
    ContentHash hash;
    for (;;) {
        const ssize_t got = files.read(file.fd(), block.get(), kHashBlockSize);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            return hash.digest();
        }
        hash.add(block.get(), static_cast<std::size_t>(got));
    }
}

}  // namespace

struct ContentHash::State {
    XXH3_state_t* xxh = XXH3_createState();
    ~State() { XXH3_freeState(xxh); }
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) {
    XXH3_64bits_reset(state_->xxh);
}

ContentHash::~ContentHash() = default;

void ContentHash::add(const void* bytes, std::size_t size) {
    XXH3_64bits_update(state_->xxh, bytes, size);
}

std::uint64_t ContentHash::digest() const {
    return XXH3_64bits_digest(state_->xxh);
}

timespec FileClockNow() {
    timespec now{};
    // The coarse clock is the one file systems stamp with; it may lag the fine one.
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

bool ListFileStamp::NeedsHash(const struct stat& info, timespec seen) {
    return info.st_mtim.tv_sec + kStampResolutionSeconds >= seen.tv_sec;
}

ListFileStamp ListFileStamp::Of(const struct stat& info) {
    ListFileStamp stamp;
    stamp.present = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    return stamp;
}

ListFileChange CompareWithDisk(const std::filesystem::path& path, const ListFileStamp& seen,
                               platform::FileCalls& files) {
    struct stat info {};
    if (files.stat(path.c_str(), &info) != 0) {
        // Missing now: nothing would be overwritten. Cannot look: as good as changed.
        if (errno == ENOENT) {
            return seen.present ? ListFileChange::Gone : ListFileChange::Unchanged;
        }
        return ListFileChange::Changed;
    }
    if (!seen.present || info.st_dev != seen.device || info.st_ino != seen.inode ||
        info.st_size != seen.size || !SameTime(info.st_mtim, seen.modified)) {
        return ListFileChange::Changed;
    }
    if (seen.hash && HashOfFile(path, files) != seen.hash) {
        return ListFileChange::Changed;
    }
    return ListFileChange::Unchanged;
}
