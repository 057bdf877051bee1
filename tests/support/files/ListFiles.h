// SPDX-License-Identifier: GPL-3.0-or-later
// Lists as the tests write and read them through the list file code.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "devices/ListFile.h"
#include "platform/FileCalls.h"

using Entries = std::vector<std::string>;

inline ListFileReadResult Load(const std::filesystem::path& path, Entries& entries,
                               platform::FileCalls& files) {
    return ReadListFile(
        path, [&](std::string_view entry) { entries.emplace_back(entry); }, files);
}

inline ListFileWriteResult Save(const std::filesystem::path& path, const Entries& entries,
                                platform::FileCalls& files) {
    return WriteListFile(
        path, entries.size(), [&](std::size_t i) -> std::string_view { return entries[i]; }, files);
}

// The bytes a list is stored as: every entry followed by a line feed.
inline std::string BytesOf(const Entries& entries) {
    std::string bytes;
    for (const std::string& entry : entries) {
        bytes += entry;
        bytes += '\n';
    }
    return bytes;
}

// `count` entries of the usual shape, numbered.
inline Entries NumberedEntries(std::size_t count) {
    Entries entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back("Device " + std::to_string(i) + "| 00:11:22:33:44:55");
    }
    return entries;
}

// What lstat tells of a path; a test that asks for it counts on it being there.
inline struct stat StatOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        throw std::runtime_error("lstat failed: " + path.string());
    }
    return info;
}
