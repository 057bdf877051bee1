// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/ListFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <string>

#include "MemoryLimit.h"
#include "OpenFile.h"
#include "platform/Errors.h"
#include "texts/Texts.h"

namespace {

// Reads go straight into the buffer the entries stay in, a piece at a time so that each piece is
// split into lines while it is still in the cache.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;

ListFileReadResult Unreadable(ListFileReadResult result, TextId reason,
                              const std::filesystem::path& path, int error) {
    result.status = ListFileReadStatus::Unreadable;
    result.error = error;
    result.reason = {reason, path.string(), platform::ErrorText(error)};
    return result;
}

// Why a file that is not a regular one cannot be read, naming what it is.
TextId NotRegularReason(mode_t mode) {
    if (S_ISDIR(mode)) {
        return texts::kIsFolder;
    }
    if (S_ISFIFO(mode)) {
        return texts::kIsNamedPipe;
    }
    if (S_ISSOCK(mode)) {
        return texts::kIsSocket;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return texts::kIsDevice;
    }
    return texts::kIsNotRegular;
}

ListFileReadResult NotRegular(ListFileReadResult result, const std::filesystem::path& path,
                              mode_t mode) {
    result.status = ListFileReadStatus::Unreadable;
    result.error = S_ISDIR(mode) ? EISDIR : EINVAL;
    result.reason = {NotRegularReason(mode), path.string(), {}};
    return result;
}

}  // namespace

ListFileReadResult ReadListFile(const std::filesystem::path& path, EntryLines& into,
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
        return Unreadable(std::move(result), texts::kCannotOpen, path, error);
    }
    if (files.fstat(file.fd(), &info) != 0) {
        const int error = errno;
        return Unreadable(std::move(result), texts::kCannotLookUp, path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        return NotRegular(std::move(result), path, info.st_mode);
    }
    // A file larger than the memory the program may take cannot be read whole: it fails as
    // one that cannot be read, at once, rather than when the memory runs out.
    if (static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0)) >=
        MemoryThisProcessMayTake()) {
        return Unreadable(std::move(result), texts::kTooLargeToRead, path, ENOMEM);
    }
    result.stamp = ListFileStamp::Of(info);
    // Only a file written a moment ago needs its bytes hashed to tell a later change.
    std::optional<ContentHash> hash;
    if (ListFileStamp::NeedsHash(info, FileClockNow())) {
        hash.emplace();
    }
    // Room for the whole file and one byte more, so that its end shows without a second buffer.
    const std::size_t expected = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    GrowingBuffer& text = into.text;
    const std::size_t start = text.size();
    std::size_t lineStart = start;  // where the line being read began
    const std::size_t entriesBefore = into.size();
    // Memory that runs out all the same (a file that grew, other limits) fails the read as
    // well; only whole lines count as read.
    try {
        text.room(expected + 1);
    } catch (const std::bad_alloc&) {
        return Unreadable(std::move(result), texts::kTooLargeToRead, path, ENOMEM);
    }
    for (;;) {
        const std::size_t have = text.size() - start;
        const std::size_t piece =
            have < expected ? std::min(expected - have + 1, kReadPiece) : kReadPiece;
        char* place = nullptr;
        try {
            place = text.room(piece);
        } catch (const std::bad_alloc&) {
            text.truncate(lineStart);
            result.entries = into.size() - entriesBefore;
            return Unreadable(std::move(result), texts::kTooLargeToRead, path, ENOMEM);
        }
        const ssize_t got = files.read(file.fd(), place, piece);
        if (got < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            // Only whole lines count as read.
            text.truncate(lineStart);
            result.entries = into.size() - entriesBefore;
            return Unreadable(std::move(result), texts::kCannotRead, path, error);
        }
        if (got == 0) {
            break;
        }
        text.added(static_cast<std::size_t>(got));
        result.bytes += static_cast<std::uint64_t>(got);
        if (hash) {
            hash->add(place, static_cast<std::size_t>(got));
        }
        // The lines that end in this piece; the one begun last is finished by a later piece.
        lineStart = into.addLines(lineStart, text.size());
    }
    // Text after the last line feed is the last entry.
    into.finish(lineStart);
    result.entries = into.size() - entriesBefore;
    if (hash) {
        result.stamp.hash = hash->digest();
    }
    return result;
}

ListFileReadResult ReadListFile(const std::filesystem::path& path,
                                const std::function<void(std::string_view entry)>& appendEntry,
                                platform::FileCalls& files) {
    EntryLines lines;
    ListFileReadResult result = ReadListFile(path, lines, files);
    lines.forEach(appendEntry);
    return result;
}
