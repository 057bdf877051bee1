// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>

#include <cerrno>
#include <memory>

#include "OpenFile.h"
#include "devices/ListFile.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBlockSize = std::size_t{1} << 16;

// Copies the file's bytes to a new file; 0 or the errno of the failure.
int CopyFile(const fs::path& from, const fs::path& to, platform::FileCalls& files) {
    OpenFile in(files, OpenRetrying(files, from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (in.fd() < 0) {
        return errno;
    }
    OpenFile out(files,
                 OpenRetrying(files, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.fd() < 0) {
        return errno;
    }
    const auto block = std::make_unique_for_overwrite<char[]>(kCopyBlockSize);
    for (;;) {
        const ssize_t got = files.read(in.fd(), block.get(), kCopyBlockSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            const int error = got < 0 ? errno : 0;
            if (error == 0 && files.fsync(out.fd()) != 0) {
                return errno;
            }
            if (error != 0 || out.close() != 0) {
                const int failed = error != 0 ? error : errno;
                files.unlink(to.c_str());
                return failed;
            }
            return 0;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = files.write(out.fd(), block.get() + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                const int error = put < 0 ? errno : ENOSPC;
                files.unlink(to.c_str());
                return error;
            }
            done += put;
        }
    }
}

}  // namespace

int KeepListFileAs(const fs::path& list, const fs::path& kept, platform::FileCalls& files) {
    // A second name costs nothing and keeps the very file; where the folder cannot have one
    // (another file system behind a link, or none that knows them), a copy.
    if (files.link(list.c_str(), kept.c_str()) == 0) {
        return 0;
    }
    if (errno == ENOENT) {
        return 0;  // gone meanwhile: nothing to keep
    }
    return CopyFile(list, kept, files);
}
