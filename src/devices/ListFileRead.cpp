#include "devices/ListFile.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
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

}  // namespace

ListFileReadResult ReadListFile(const std::filesystem::path& path,
                                const std::function<void(std::string_view entry)>& appendEntry,
                                platform::FileCalls& files) {
    ListFileReadResult result;
    OpenFile file(files, OpenRetrying(files, path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (file.fd() < 0) {
        const int error = errno;
        if (error == ENOENT) {
            result.status = ListFileReadStatus::Missing;
            return result;
        }
        return Unreadable(std::move(result), "Cannot open", path, error);
    }
    // One block more than the file's size lets a small file arrive in one read.
    std::size_t blockSize = kBlockSize;
    struct stat info;
    if (files.fstat(file.fd(), &info) == 0 && info.st_size >= 0) {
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
    return result;
}
