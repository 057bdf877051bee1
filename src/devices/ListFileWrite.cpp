// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OpenFile.h"
#include "UniqueName.h"
#include "devices/ListFile.h"
#include "devices/ListFileTrust.h"
#include "platform/Aside.h"
#include "platform/Errors.h"
#include "texts/Texts.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kWriteBufferSize = std::size_t{1} << 20;
// Runs of lines at least this long are written from where they stand rather than gathered.
constexpr std::size_t kDirectWriteSize = std::size_t{64} << 10;
// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
constexpr std::string_view kTemporarySuffix = ".tmp";

// Callers pass errno straight in: no argument here allocates, so nothing can change it first.
ListFileWriteResult Failed(ListFileSaveStep step, int error, TextId reason, const fs::path& path) {
    return {step, error, {reason, path.string(), platform::ErrorText(error)}, {}, {}};
}

// The directory part of a path, "." for a bare name.
fs::path DirectoryOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Temporary files of the list "devlist" are named ".devlist.<pid>.<random>.tmp": the process id
// tells a leftover of an ended save, the random part makes the name one no one can take ahead.
std::string TemporaryPrefix(const fs::path& target) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + name + ".".
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += '.';
    return prefix;
}

// The process id in a temporary file name of this list; 0 when the name is not one of them.
// Earlier versions named them ".devlist.<pid>.tmp", which count as well.
pid_t TemporaryOwner(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() + kTemporarySuffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(kTemporarySuffix)) {
        return 0;
    }
    std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - kTemporarySuffix.size());
    if (const std::size_t dot = digits.find('.'); dot != std::string_view::npos) {
        if (!LooksLikeRandomNamePart(digits.substr(dot + 1))) {
            return 0;
        }
        digits = digits.substr(0, dot);
    }
    // Only the names this program makes: decimal digits without a leading zero.
    if (digits.empty() || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    return error == std::errc() && end == digits.data() + digits.size() ? pid : 0;
}

struct ResolvedTarget {
    fs::path path;
    bool exists = false;
    struct stat info = {};
};

ListFileWriteResult Refused(int error, TextId reason, const fs::path& path) {
    return {ListFileSaveStep::Refused, error, {reason, path.string(), {}}, {}, {}};
}

// Follows symbolic links from `path` to the file that is to be replaced, which need not exist.
// As the kernel's protected_symlinks rule does, only links of the user or the superuser are
// followed: anyone else's could lead the list onto any of the user's files. A link that leads
// to no file is not followed either, so the save never creates a file somewhere else.
ListFileWriteResult Resolve(const fs::path& path, platform::FileCalls& files,
                            ResolvedTarget& target) {
    target.path = path;
    std::string link(256, '\0');
    for (int links = 0;; ++links) {
        if (files.lstat(target.path.c_str(), &target.info) != 0) {
            if (errno == ENOENT) {
                if (links > 0) {
                    return Refused(ENOENT, texts::kDanglingLink, path);
                }
                target.exists = false;
                break;
            }
            return Failed(ListFileSaveStep::Resolve, errno, texts::kCannotLookUp, target.path);
        }
        if (!S_ISLNK(target.info.st_mode)) {
            target.exists = true;
            break;
        }
        if (!TrustedOwner(target.info.st_uid)) {
            return Refused(EPERM, texts::kForeignLink, target.path);
        }
        if (links == kMaxLinks) {
            return Failed(ListFileSaveStep::Resolve, ELOOP, texts::kCannotFollow, path);
        }
        ssize_t size;
        while ((size = files.readlink(target.path.c_str(), link.data(), link.size())) >= 0 &&
               static_cast<std::size_t>(size) == link.size()) {
            link.resize(link.size() * 2);  // possibly cut: try again with more room
        }
        if (size < 0) {
            return Failed(ListFileSaveStep::Resolve, errno, texts::kCannotFollow, target.path);
        }
        // A relative link is relative to the directory the link is in.
        target.path = DirectoryOf(target.path) / fs::path(link.substr(0, size));
    }
    if (!target.path.has_filename()) {
        return Failed(ListFileSaveStep::Resolve, EISDIR, texts::kCannotSaveTo, target.path);
    }
    return {};
}

// The permissions the new file takes from the old one. A list its owner cannot read would be
// lost again on the next start: such a file becomes readable and writable by its owner.
mode_t KeptMode(mode_t old) {
    const mode_t mode = old & 07777;
    return (mode & S_IRUSR) != 0 ? mode : mode | S_IRUSR | S_IWUSR;
}

// Returns 0 or the errno of the failure; short writes continue where they stopped.
int WriteFully(platform::FileCalls& files, int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = files.write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {  // no progress and no reason given: treat it as a full disk
            return ENOSPC;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Writes every entry followed by a line feed, gathering small entries into large writes.
// Returns 0 or the errno of the failed write.
int WriteLines(platform::FileCalls& files, int fd, std::size_t count,
               const std::function<std::string_view(std::size_t)>& entryAt, ContentHash& hash) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
    std::size_t used = 0;
    const auto flush = [&] {
        hash.add(buffer.get(), used);
        return WriteFully(files, fd, buffer.get(), std::exchange(used, 0));
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view entry = entryAt(i);
        if (entry.size() + 1 > kWriteBufferSize - used) {
            if (const int error = flush(); error != 0) {
                return error;
            }
            // An entry longer than the buffer goes out as it is.
            if (entry.size() + 1 > kWriteBufferSize) {
                hash.add(entry.data(), entry.size());
                if (const int error = WriteFully(files, fd, entry.data(), entry.size()); error) {
                    return error;
                }
            }
        }
        if (entry.size() + 1 <= kWriteBufferSize) {
            std::memcpy(buffer.get() + used, entry.data(), entry.size());
            used += entry.size();
        }
        buffer[used++] = kLineFeed;
    }
    return flush();
}

// Writes runs of whole lines as they stand: long runs straight from where they are, short ones
// gathered into large writes. Returns 0 or the errno of the failed write.
int WriteLineRuns(platform::FileCalls& files, int fd, const std::vector<std::string_view>& runs) {
    std::unique_ptr<char[]> buffer;  // only made when a short run comes
    std::size_t used = 0;
    const auto flush = [&] {
        if (used == 0) {
            return 0;
        }
        return WriteFully(files, fd, buffer.get(), std::exchange(used, 0));
    };
    for (const std::string_view lines : runs) {
        if (lines.size() >= kDirectWriteSize) {
            if (const int error = flush(); error != 0) {
                return error;
            }
            if (const int error = WriteFully(files, fd, lines.data(), lines.size()); error != 0) {
                return error;
            }
            continue;
        }
        if (lines.size() > kWriteBufferSize - used) {
            if (const int error = flush(); error != 0) {
                return error;
            }
        }
        if (!buffer) {
            buffer = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
        }
        std::memcpy(buffer.get() + used, lines.data(), lines.size());
        used += lines.size();
    }
    return flush();
}

// The runs that make up the whole list, in order.
std::vector<std::string_view> LineRunsOf(std::size_t count, const ListLineRuns& linesFrom) {
    std::vector<std::string_view> runs;
    for (std::size_t first = 0; first < count;) {
        std::size_t entries = 0;
        runs.push_back(linesFrom(first, entries));
        first += std::max<std::size_t>(entries, 1);
    }
    return runs;
}

// The hash of the runs' bytes, worked out on a thread of its own while the file is written and
// flushed.
std::future<std::uint64_t> HashOfRuns(const std::vector<std::string_view>& runs) {
    return platform::StartAside([&runs] {
        ContentHash hash;
        for (const std::string_view lines : runs) {
            hash.add(lines.data(), lines.size());
        }
        return hash.digest();
    });
}

// Removes the temporary file unless the save got as far as renaming it.
class TemporaryFile {
  public:
    TemporaryFile(platform::FileCalls& files, fs::path path)
        : files_(files), path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!kept_) {
            files_.unlink(path_.c_str());
        }
    }
    const fs::path& path() const { return path_; }
    void keep() { kept_ = true; }

  private:
    platform::FileCalls& files_;
    fs::path path_;
    bool kept_ = false;
};

// Creates a new file at a name drawn by `nameFor` (from a random part) that nothing held: a name
// taken, by a file or a link of anyone's, is never opened but drawn again. Returns the descriptor
// and sets `made`, or -1 with errno.
int CreateUnique(platform::FileCalls& files,
                 const std::function<fs::path(const std::string&)>& nameFor, mode_t mode,
                 fs::path& made) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    for (int tries = 0; tries < kNameTries; ++tries) {
        made = nameFor(RandomNamePart());
        const int fd = OpenRetrying(files, made.c_str(), kFlags, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Whether the list file is protected against writing: one that can be read but not written
// (0444, 0400) is so on purpose, and is not replaced behind that protection. One that even its
// owner cannot read is not a list kept safe but one lost, which the save mends (KeptMode).
bool WriteProtected(const struct stat& file) {
    if (file.st_uid == ::geteuid()) {
        return (file.st_mode & S_IRUSR) != 0 && (file.st_mode & S_IWUSR) == 0;
    }
    return (file.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) != 0 &&
           (file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Why the list's folder, or the list file there, is not this user's to replace: a folder others
// can change, a file of another user, a write-protected one. Empty when the save may go on.
ListFileWriteResult CheckReplaceable(const fs::path& directory, const ResolvedTarget& target,
                                     platform::FileCalls& files) {
    struct stat folder {};
    if (files.stat(directory.c_str(), &folder) == 0) {
        if (const TextId refusal = FolderRefusal(folder); refusal.id >= 0) {
            return Refused(EPERM, refusal, directory);
        }
    } else if (errno != ENOENT) {  // a missing folder fails where the file is made
        return Failed(ListFileSaveStep::Resolve, errno, texts::kCannotLookUp, directory);
    }
    if (target.exists && !TrustedOwner(target.info.st_uid)) {
        return Refused(EPERM, texts::kForeignFile, target.path);
    }
    if (target.exists && S_ISREG(target.info.st_mode) && WriteProtected(target.info)) {
        return Refused(EACCES, texts::kWriteProtected, target.path);
    }
    return {};
}

// The directory entry of a rename only lasts a crash once the directory itself is flushed.
// Returns 0 or the errno of the failure.
int SyncDirectory(platform::FileCalls& files, const fs::path& directory) {
    OpenFile handle(files,
                    OpenRetrying(files, directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (handle.fd() < 0) {
        return errno;
    }
    // Some file systems cannot flush a directory at all; there is nothing more to do there.
    if (files.fsync(handle.fd()) != 0 && errno != EINVAL) {
        return errno;
    }
    return 0;
}

// An exclusive lock on the list's directory from the check of the old file to the rename, taken
// by every save that checks. Best effort: where the directory cannot be locked, the saves go on
// as they would without it.
class SavesOneAtATime {
  public:
    SavesOneAtATime(platform::FileCalls& files, const fs::path& directory, bool wanted)
        : directory_(files, wanted ? OpenRetrying(files, directory.c_str(),
                                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0)
                                   : -1) {
        if (directory_.fd() >= 0) {
            while (::flock(directory_.fd(), LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }

  private:
    OpenFile directory_;  // closing it lets the lock go
};

// Best effort: a failure here leaves a stale file, never a damaged list.
void RemoveStaleTemporaries(platform::FileCalls& files, const fs::path& directory,
                            const std::string& prefix) {
    // This process makes one temporary file at a time and has renamed it by now: one with its
    // id was left by an ended process that had the same id.
    const pid_t self = files.getpid();
    std::vector<std::string> stale;
    files.listDirectory(directory.c_str(), [&](std::string_view name) {
        const pid_t owner = TemporaryOwner(name, prefix);
        if (owner > 0 && (owner == self || (files.kill(owner, 0) != 0 && errno == ESRCH))) {
            stale.emplace_back(name);
        }
    });
    // Only the user's own leftovers: a file of that name that someone else made is theirs.
    std::erase_if(stale, [&](const std::string& name) {
        struct stat info {};
        return files.lstat((directory / name).c_str(), &info) != 0 || info.st_uid != ::geteuid();
    });
    for (const std::string& name : stale) {
        files.unlink((directory / name).c_str());
    }
}

// Replaces the list file with what `writeBody` writes to the temporary file (0 or an errno);
// `digest` gives the hash of those bytes once they are written and flushed.
ListFileWriteResult ReplaceListFile(const std::filesystem::path& path,
                                    const std::function<int(int fd)>& writeBody,
                                    const std::function<std::uint64_t()>& digest,
                                    platform::FileCalls& files, const ListFileStamp* expected) {
    ResolvedTarget target;
    if (ListFileWriteResult resolved = Resolve(path, files, target); !resolved.ok()) {
        return resolved;
    }
    const fs::path directory = DirectoryOf(target.path);
    if (ListFileWriteResult refused = CheckReplaceable(directory, target, files); !refused.ok()) {
        return refused;
    }
    const std::string prefix = TemporaryPrefix(target.path) + std::to_string(files.getpid()) + ".";
    fs::path temporaryPath;
    // 0666 lets the umask decide a new list's permissions, as for any file the user creates.
    OpenFile file(files, CreateUnique(
                             files,
                             [&](const std::string& random) {
                                 return directory /
                                        (prefix + random + std::string(kTemporarySuffix));
                             },
                             0666, temporaryPath));
    if (file.fd() < 0) {
        return Failed(ListFileSaveStep::Create, errno, texts::kCannotCreateTemporary, directory);
    }
    TemporaryFile temporary(files, temporaryPath);

    if (target.exists) {
        // Owner first: changing it may clear set-id bits that the mode then puts back. Only
        // the superuser may give a file away, so a refusal is not a reason to stop.
        files.fchown(file.fd(), target.info.st_uid, target.info.st_gid);
        if (files.fchmod(file.fd(), KeptMode(target.info.st_mode)) != 0) {
            return Failed(ListFileSaveStep::Permissions, errno, texts::kCannotKeepPermissions,
                          target.path);
        }
    }
    if (const int error = writeBody(file.fd()); error != 0) {
        return Failed(ListFileSaveStep::Write, error, texts::kCannotWrite, target.path);
    }
    int synced;
    do {
        synced = files.fsync(file.fd());
    } while (synced != 0 && errno == EINTR);
    if (synced != 0) {
        return Failed(ListFileSaveStep::Sync, errno, texts::kCannotFlush, target.path);
    }
    // The new file keeps its identity, size and modification time through the rename; its
    // time is always that of a moment ago, so the hash goes with it.
    struct stat written {};
    if (files.fstat(file.fd(), &written) != 0) {
        return Failed(ListFileSaveStep::Close, errno, texts::kCannotFinish, target.path);
    }
    if (file.close() != 0) {
        return Failed(ListFileSaveStep::Close, errno, texts::kCannotFinish, target.path);
    }
    // Another instance saving the same list at this moment waits for this one's rename, and
    // then finds the file changed; without the lock both could find it unchanged.
    const SavesOneAtATime lock(files, directory, expected != nullptr);
    if (expected != nullptr &&
        CompareWithDisk(target.path, *expected, files) == ListFileChange::Changed) {
        return {ListFileSaveStep::Changed,
                0,
                {texts::kChangedSinceRead, target.path.string(), {}},
                {},
                {}};
    }
    if (files.rename(temporary.path().c_str(), target.path.c_str()) != 0) {
        return Failed(ListFileSaveStep::Rename, errno, texts::kCannotReplace, target.path);
    }
    temporary.keep();

    ListFileWriteResult result;
    result.file = target.path;
    result.stamp = ListFileStamp::Of(written);
    result.stamp.hash = digest();
    if (const int error = SyncDirectory(files, directory); error != 0) {
        ListFileStamp stamp = std::move(result.stamp);
        result =
            Failed(ListFileSaveStep::SyncDirectory, error, texts::kFolderNotFlushed, target.path);
        result.stamp = std::move(stamp);
        result.file = target.path;
    }
    RemoveStaleTemporaries(files, directory, TemporaryPrefix(target.path));
    return result;
}

}  // namespace

ListFileWriteResult WriteListFile(const std::filesystem::path& path, std::size_t count,
                                  const std::function<std::string_view(std::size_t)>& entryAt,
                                  platform::FileCalls& files, const ListFileStamp* expected) {
    ContentHash hash;
    return ReplaceListFile(
        path, [&](int fd) { return WriteLines(files, fd, count, entryAt, hash); },
        [&hash] { return hash.digest(); }, files, expected);
}

ListFileWriteResult WriteListFile(const std::filesystem::path& path, std::size_t count,
                                  const ListLineRuns& linesFrom, platform::FileCalls& files,
                                  const ListFileStamp* expected) {
    // The runs stay where they are until the save is over: the list does not change meanwhile.
    const std::vector<std::string_view> runs = LineRunsOf(count, linesFrom);
    std::future<std::uint64_t> hash = HashOfRuns(runs);
    return ReplaceListFile(
        path, [&](int fd) { return WriteLineRuns(files, fd, runs); },
        [&hash] { return hash.get(); }, files, expected);
}

ListFileWriteResult CheckListFileReplaceable(const std::filesystem::path& path,
                                             platform::FileCalls& files) {
    ResolvedTarget target;
    if (ListFileWriteResult resolved = Resolve(path, files, target); !resolved.ok()) {
        return resolved;
    }
    return CheckReplaceable(DirectoryOf(target.path), target, files);
}

ListFileWriteResult WriteListFileBeside(const std::filesystem::path& list, std::string_view what,
                                        std::size_t count, const ListLineRuns& linesFrom,
                                        platform::FileCalls& files) {
    // A new file for the user alone, at a name nothing held, is safe in any folder: no one else
    // can read it or change what it holds, so this run's list may go beside a list that is not
    // the user's to replace.
    const fs::path directory = DirectoryOf(list);
    fs::path beside;
    OpenFile file(files, CreateUnique(
                             files, [&](const std::string&) { return BesideName(list, what); },
                             0600, beside));
    if (file.fd() < 0) {
        return Failed(ListFileSaveStep::Create, errno, texts::kCannotSaveTo, directory);
    }
    TemporaryFile made(files, beside);  // removed again unless whole
    const std::vector<std::string_view> runs = LineRunsOf(count, linesFrom);
    if (const int error = WriteLineRuns(files, file.fd(), runs); error != 0) {
        return Failed(ListFileSaveStep::Write, error, texts::kCannotWrite, beside);
    }
    int synced;
    do {
        synced = files.fsync(file.fd());
    } while (synced != 0 && errno == EINTR);
    if (synced != 0) {
        return Failed(ListFileSaveStep::Sync, errno, texts::kCannotFlush, beside);
    }
    if (file.close() != 0) {
        return Failed(ListFileSaveStep::Close, errno, texts::kCannotFinish, beside);
    }
    made.keep();
    ListFileWriteResult result;
    result.file = beside;
    if (const int error = SyncDirectory(files, directory); error != 0) {
        result = Failed(ListFileSaveStep::SyncDirectory, error, texts::kFolderNotFlushed, beside);
        result.file = beside;
    }
    return result;
}
