// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileCalls.h"

// What the list file was when this run last read or wrote it, so that a save can tell whether
// another program has changed it since. The file's identity, size and modification time tell
// almost always; where they cannot (the file was written within a tick of the clock of the moment
// it was seen, so a later change could keep all three), a hash of its bytes is kept as well.
struct ListFileStamp {
    bool present = false;  // false: there was no file
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    std::optional<std::uint64_t> hash;  // only where the stamps cannot tell

    // Whether the file's stamps alone cannot tell a later change: it was modified so shortly
    // before `seen` that another change within the same clock tick would leave them as they are.
    static bool NeedsHash(const struct stat& info, timespec seen);
    static ListFileStamp Of(const struct stat& info);
};

// An incremental hash of a file's bytes, fast enough to run beside a read or write.
class ContentHash {
  public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;
    void add(const void* bytes, std::size_t size);
    std::uint64_t digest() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The current time, as the file system stamps files.
timespec FileClockNow();

enum class ListFileChange {
    Unchanged,  // the file is as this run last saw it
    Gone,       // the file was there and is not any more: nothing to overwrite
    Changed,    // another program created, replaced or rewrote it
};

// Compares the file at `path` (links followed) with what this run last saw of it. Reads and
// hashes the file only when the stamp holds a hash and the stamps are all equal.
ListFileChange CompareWithDisk(const std::filesystem::path& path, const ListFileStamp& seen,
                               platform::FileCalls& files);
