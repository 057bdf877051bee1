// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <string>

#include "OpenFile.h"
#include "UniqueName.h"
#include "devices/ListFile.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBlockSize = std::size_t{1} << 16;

// Copies the file's bytes to a new file beside it, at a name no one held; 0 or the errno of the
// failure.
int CopyFile(const fs::path& from, std::string_view what, fs::path& to,
             platform::FileCalls& files) {
    OpenFile in(files, OpenRetrying(files, from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (in.fd() < 0) {
        return errno;
    }
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    int made = -1;
    for (int tries = 0; tries < kNameTries && made < 0; ++tries) {
        to = BesideName(from, what);
        made = OpenRetrying(files, to.c_str(), kFlags, 0600);
        if (made < 0 && errno != EEXIST) {
            break;
        }
    }
    OpenFile out(files, made);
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

fs::path BesideName(const fs::path& list, std::string_view what) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H-%M-%S", &local);
    std::string name = list.filename().string();
    name += '.';
    name += what;
    name += '.';
    name += when;
    name += '.';
    name += RandomNamePart();
    return list.parent_path() / name;
}

int KeepListFileAs(const fs::path& list, std::string_view what, platform::FileCalls& files,
                   fs::path& kept) {
    // A second name costs nothing and keeps the very file; where the folder cannot have one
    // (another file system behind a link, or none that knows them), a copy. A name taken
    // meanwhile is drawn again: link never replaces what is there.
    for (int tries = 0; tries < kNameTries; ++tries) {
        kept = BesideName(list, what);
        if (files.link(list.c_str(), kept.c_str()) == 0) {
            return 0;
        }
        if (errno == ENOENT) {
            kept.clear();
            return 0;  // gone meanwhile: nothing to keep
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return CopyFile(list, what, kept, files);
}

int MoveListFileAside(const fs::path& list, std::string_view what, platform::FileCalls& files,
                      fs::path& kept) {
    // Renaming needs no right to read the file, and keeps its bytes whatever they are.
    for (int tries = 0; tries < kNameTries; ++tries) {
        kept = BesideName(list, what);
        if (files.renameNoReplace(list.c_str(), kept.c_str()) == 0) {
            return 0;
        }
        int error = errno;
        // A file system that cannot rename without replacing (some network ones): a second
        // name, which never replaces either, then the first one taken away.
        if (error == EINVAL) {
            if (files.link(list.c_str(), kept.c_str()) == 0) {
                if (files.unlink(list.c_str()) == 0) {
                    return 0;
                }
                error = errno;
                files.unlink(kept.c_str());
                return error;
            }
            error = errno;
        }
        if (error == ENOENT) {
            kept.clear();
            return 0;  // gone meanwhile: nothing to keep
        }
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
}
