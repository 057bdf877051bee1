#include "devices/ListFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "devices/OpenFile.h"

namespace {

// Large blocks keep the number of calls small; a list of a million entries is some 34 MB.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kSmallestBlock = 4096;

ListFileReadResult Unreadable(ListFileReadResult result, std::string_view action,
                              const std::filesystem::path& path, int error) {
    result.status = ListFileReadStatus::Unreadable;
    result.error = error;
    result.reason = std::string(action) + " " + path.string() + ": " + ErrorText(error);
    return result;
}

// What a file that is not a regular one is, for the user; null for a regular file.
const char* KindOfSpecialFile(mode_t mode) {
    if (S_ISREG(mode)) {
        return nullptr;
    }
    if (S_ISDIR(mode)) {
        return "it is a folder";
    }
    if (S_ISFIFO(mode)) {
        return "it is a named pipe (FIFO), not a regular file";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket, not a regular file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a regular file";
    }
    return "it is not a regular file";
}

ListFileReadResult NotRegular(ListFileReadResult result, const std::filesystem::path& path,
                              mode_t mode) {
    result.status = ListFileReadStatus::Unreadable;
    result.error = S_ISDIR(mode) ? EISDIR : EINVAL;
    result.reason = "Cannot read " + path.string() + ": " + KindOfSpecialFile(mode);
    return result;
}

}  // namespace

ListFileReadResult ReadListFile(const std::filesystem::path& path,
                                const std::function<void(std::string_view entry)>& appendEntry,
                                platform::FileCalls& files) {
    ListFileReadResult result;
    // A named pipe would block the open until a writer came, and opening a device can act on
    // it: only a regular file is opened at all, and without waiting, should it have been
    // swapped for something else in between.
    struct stat info {};
    if (files.stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return NotRegular(std::move(result), path, info.st_mode);
    }
    OpenFile file(
        files, OpenRetrying(files, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (file.fd() < 0) {
        const int error = errno;
        if (error == ENOENT) {
            result.status = ListFileReadStatus::Missing;
            return result;
        }
        return Unreadable(std::move(result), "Cannot open", path, error);
    }
    if (files.fstat(file.fd(), &info) != 0) {
        const int error = errno;
        return Unreadable(std::move(result), "Cannot look up", path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        return NotRegular(std::move(result), path, info.st_mode);
    }
    result.stamp = ListFileStamp::Of(info);
    // Only a file written a moment ago needs its bytes hashed to tell a later change.
    std::optional<ContentHash> hash;
    if (ListFileStamp::NeedsHash(info, FileClockNow())) {
        hash.emplace();
    }
    // One block more than the file's size lets a small file arrive in one read.
    std::size_t blockSize = kBlockSize;
    if (info.st_size >= 0) {
        blockSize =
            std::clamp(static_cast<std::size_t>(info.st_size) + 1, kSmallestBlock, kBlockSize);
    }
    const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
    // The start of a line that runs on into the next block.
    std::string carry;
    for (;;) {
        const ssize_t got = files.read(file.fd(), block.get(), blockSize);
        if (got < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            return Unreadable(std::move(result), "Cannot read", path, error);
        }
        if (got == 0) {
            break;
        }
        result.bytes += static_cast<std::uint64_t>(got);
        if (hash) {
            hash->add(block.get(), static_cast<std::size_t>(got));
        }
        const char* next = block.get();
        const char* const end = next + got;
        while (next < end) {
            const auto* lineFeed = static_cast<const char*>(
                std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
            if (lineFeed == nullptr) {
                carry.append(next, end);
                break;
            }
            if (carry.empty()) {
                appendEntry({next, static_cast<std::size_t>(lineFeed - next)});
            } else {
                carry.append(next, lineFeed);
                appendEntry(carry);
                carry.clear();
            }
            ++result.entries;
            next = lineFeed + 1;
        }
    }
    if (!carry.empty()) {
        appendEntry(carry);
        ++result.entries;
    }
    if (hash) {
        result.stamp.hash = hash->digest();
    }
    return result;
}
