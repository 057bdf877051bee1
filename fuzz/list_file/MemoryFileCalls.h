// SPDX-License-Identifier: GPL-3.0-or-later
// The file calls of the list file code on an in-memory folder: fast enough to run a save for
// every fuzz input, and able to cut reads and writes short at chosen sizes. Regular files and
// one level of directories only; no links.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/FileCalls.h"

namespace fuzz {

class MemoryFileCalls : public platform::FileCalls {
  public:
    struct File {
        std::string bytes;
        // Permission bits only; stat adds the file type.
        mode_t mode = 0644;
        uid_t owner = 0;
        gid_t group = 0;
    };

    static constexpr pid_t kOwnPid = 4242;

    // Paths are compared as exact strings, so they are stored without a trailing slash.
    std::set<std::string> directories;
    std::map<std::string, File> files;
    // Most bytes a single read or write moves; 0: no limit.
    std::size_t readLimit = 0;
    std::size_t writeLimit = 0;

    // Zero once every opened descriptor has been closed, which lets a caller detect leaks.
    std::size_t openDescriptors() const { return open_.size(); }

    int open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_DIRECTORY) != 0) {
            return directories.contains(path) ? add({path, false, true}) : fail(ENOENT);
        }
        const auto found = files.find(path);
        if ((flags & O_CREAT) != 0) {
            if (found != files.end() && (flags & O_EXCL) != 0) {
                return fail(EEXIST);
            }
            if (!directories.contains(DirectoryOf(path))) {
                return fail(ENOENT);
            }
            File& file = files[path];
            file.mode = mode & ~mode_t{022};
            if ((flags & O_TRUNC) != 0) {
                file.bytes.clear();
            }
            return add({path, true, false});
        }
        return found == files.end() ? fail(ENOENT) : add({path, (flags & O_ACCMODE) != O_RDONLY});
    }
    ssize_t read(int fd, void* buffer, std::size_t size) override {
        Descriptor* d = descriptor(fd);
        if (d == nullptr || d->directory) {
            return fail(EBADF);
        }
        const std::string& bytes = files.at(d->path).bytes;
        std::size_t count = std::min(size, bytes.size() - std::min(d->position, bytes.size()));
        if (readLimit != 0) {
            count = std::min(count, readLimit);
        }
        std::memcpy(buffer, bytes.data() + d->position, count);
        d->position += count;
        return static_cast<ssize_t>(count);
    }
    ssize_t write(int fd, const void* buffer, std::size_t size) override {
        Descriptor* d = descriptor(fd);
        if (d == nullptr || !d->writable) {
            return fail(EBADF);
        }
        const std::size_t count = writeLimit != 0 ? std::min(size, writeLimit) : size;
        std::string& bytes = files.at(d->path).bytes;
        bytes.replace(d->position, count, static_cast<const char*>(buffer), count);
        d->position += count;
        return static_cast<ssize_t>(count);
    }
    int fsync(int fd) override { return descriptor(fd) != nullptr ? 0 : fail(EBADF); }
    int close(int fd) override { return open_.erase(fd) == 1 ? 0 : fail(EBADF); }
    int fchmod(int fd, mode_t mode) override {
        File* file = fileOf(fd);
        return file != nullptr ? (file->mode = mode & 07777, 0) : fail(EBADF);
    }
    int fchown(int fd, uid_t owner, gid_t group) override {
        File* file = fileOf(fd);
        return file != nullptr ? (file->owner = owner, file->group = group, 0) : fail(EBADF);
    }
    int fstat(int fd, struct stat* info) override {
        const Descriptor* d = descriptor(fd);
        return d != nullptr ? stat(d->path.c_str(), info) : fail(EBADF);
    }
    int stat(const char* path, struct stat* info) override {
        *info = {};
        if (directories.contains(path)) {
            info->st_mode = S_IFDIR | 0755;
            return 0;
        }
        const auto found = files.find(path);
        if (found == files.end()) {
            return fail(ENOENT);
        }
        info->st_mode = S_IFREG | found->second.mode;
        info->st_uid = found->second.owner;
        info->st_gid = found->second.group;
        info->st_size = static_cast<off_t>(found->second.bytes.size());
        return 0;
    }
    int lstat(const char* path, struct stat* info) override { return stat(path, info); }
    ssize_t readlink(const char*, char*, std::size_t) override { return fail(EINVAL); }
    int link(const char* from, const char* to) override {
        const auto found = files.find(from);
        if (found == files.end()) {
            return fail(ENOENT);
        }
        if (files.contains(to)) {
            return fail(EEXIST);
        }
        // A copy: nothing here writes through a second name.
        files[to] = found->second;
        return 0;
    }
    int rename(const char* from, const char* to) override {
        const auto found = files.find(from);
        if (found == files.end()) {
            return fail(ENOENT);
        }
        File moved = std::move(found->second);
        files.erase(found);
        files[to] = std::move(moved);
        for (auto& [fd, d] : open_) {
            if (d.path == from) {
                d.path = to;
            }
        }
        return 0;
    }
    int renameNoReplace(const char* from, const char* to) override {
        return files.contains(to) ? fail(EEXIST) : rename(from, to);
    }
    int unlink(const char* path) override { return files.erase(path) == 1 ? 0 : fail(ENOENT); }
    int listDirectory(const char* path,
                      const std::function<void(std::string_view name)>& visit) override {
        if (!directories.contains(path)) {
            return fail(ENOENT);
        }
        for (const auto& [name, file] : files) {
            if (DirectoryOf(name) == path) {
                visit(std::string_view(name).substr(std::strlen(path) + 1));
            }
        }
        return 0;
    }
    // Only this process runs.
    int kill(pid_t pid, int) override { return pid == kOwnPid ? 0 : fail(ESRCH); }
    pid_t getpid() override { return kOwnPid; }

  private:
    // The defaults describe a read-only regular file at its start, so callers of add name only
    // what differs.
    struct Descriptor {
        std::string path;
        bool writable = false;
        bool directory = false;
        std::size_t position = 0;
    };

    static std::string DirectoryOf(std::string_view path) {
        // "/list/devlist" gives "/list"; a path without a slash belongs to ".".
        const std::size_t slash = path.rfind('/');
        return std::string(slash == std::string_view::npos ? "." : path.substr(0, slash));
    }
    // Returns -1 so that a call can set errno and return in one expression.
    static int fail(int error) {
        errno = error;
        return -1;
    }
    // Numbers only go up and are not reused, so a descriptor used after its close gives EBADF
    // instead of reaching a newer file.
    int add(Descriptor d) {
        open_.emplace(next_, std::move(d));
        return next_++;
    }
    // The pointer stays valid while other descriptors are opened or closed, until this one is
    // closed.
    Descriptor* descriptor(int fd) {
        const auto found = open_.find(fd);
        return found == open_.end() ? nullptr : &found->second;
    }
    // Null for directories too, so changing the mode or owner through a directory descriptor fails
    // with EBADF.
    File* fileOf(int fd) {
        Descriptor* d = descriptor(fd);
        return d == nullptr || d->directory ? nullptr : &files.at(d->path);
    }

    std::map<int, Descriptor> open_;
    int next_ = 3;
};

}  // namespace fuzz
