// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wol/Password.h"
#include "wol/Text.h"

namespace wol {
namespace {

// Reads a small file whole, in pieces of at most kReadPiece bytes. ReadSmallFile checks the open
// descriptor, not the path, so the checks and the reads concern the same file. The first check or
// read that fails returns through Failed, which carries the reason and no text, and FileDescriptor
// closes the file on each way out.
constexpr std::size_t kReadPiece = 16 * 1024;

SmallFile Failed(SmallFile::Problem problem, int error, std::string reason) {
    SmallFile file;
    file.problem = problem;
    file.error = error;
    file.reason = std::move(reason);
    return file;
}

// Copying is ruled out because two owners would close the same descriptor twice.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

SmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes, bool mustBePrivate) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below as not a regular file.
    const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        const int error = errno;
        return Failed(SmallFile::Problem::Open, error, ErrorText(error));
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) {
        const int error = errno;
        return Failed(SmallFile::Problem::Open, error, ErrorText(error));
    }
    if (S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 3)) {
        return SmallFile{};  // /dev/null: an empty file, as "reads none" expects
    }
    if (!S_ISREG(info.st_mode)) {
        return Failed(SmallFile::Problem::NotRegular, 0, "not a regular file");
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return Failed(SmallFile::Problem::TooLarge, 0, tooLarge);
    }
    if (mustBePrivate && ReadableByOthers(info.st_mode)) {
        return Failed(SmallFile::Problem::NotPrivate, 0, "readable by others");
    }
    if (mustBePrivate && WritableByOthers(info.st_mode)) {
        return Failed(SmallFile::Problem::NotPrivate, 0, std::string(kWritableByOthers));
    }
    SmallFile file;
    file.mode = info.st_mode;
    file.owner = info.st_uid;
    file.group = info.st_gid;
    std::size_t used = 0;
    for (;;) {
        // One byte beyond the limit shows a file that grew since fstat.
        const std::size_t room = std::min(kReadPiece, maxBytes + 1 - used);
        file.text.resize(used + room);
        const ssize_t got = read(fd.get(), file.text.data() + used, room);
        if (got < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            return Failed(SmallFile::Problem::Read, error, ErrorText(error));
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
        if (used > maxBytes) {
            return Failed(SmallFile::Problem::TooLarge, 0, tooLarge);
        }
    }
    file.text.resize(used);
    return file;
}

}  // namespace wol
