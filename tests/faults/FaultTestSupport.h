// Folders, files and lists for the fault tests.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "devices/ListFile.h"
#include "platform/FileCalls.h"

namespace faults {

using Entries = std::vector<std::string>;

// A fresh folder, removed with everything in it. Under /dev/shm when there is one: the kill test
// saves hundreds of lists, and fsync there costs nothing.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(bool inMemory = false) {
        // Asking for memory is only a wish: without a /dev/shm directory the folder goes under the
        // usual temporary path.
        const std::filesystem::path base = inMemory && std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = base / "dorvale-faults-XXXXXX";
        // The X characters are replaced inside pattern, so the real name is known only after this
        // call.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    // Each object removes its folder when it ends, so two must never share one.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        // Errors end up here and are dropped, since throwing from a destructor would end the
        // program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Gives bare names, links and dot files included, but does not look into subfolders. A missing
// folder throws.
inline std::set<std::string> NamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A missing file gives an empty string, so a test that must tell the two apart has to check for
// the file itself.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces any earlier content and follows a symbolic link to its target.
inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes a list is stored as: every entry followed by a line feed.
inline std::string BytesOf(const Entries& entries) {
    // The last entry gets its line feed too: "a" and "b" become "a\nb\n", and an empty list gives
    // no bytes at all.
    std::string bytes;
    for (const std::string& entry : entries) {
        bytes += entry;
        bytes += '\n';
    }
    return bytes;
}

inline ListFileWriteResult Save(const std::filesystem::path& path, const Entries& entries,
                                platform::FileCalls& files) {
    // The callback hands out views into entries without copying the text, so the list must stay
    // unchanged until the call returns.
    return WriteListFile(
        path, entries.size(), [&](std::size_t i) -> std::string_view { return entries[i]; }, files);
}

inline struct stat StatOf(const std::filesystem::path& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so the result describes the link itself. A failure
    // throws, so a test cannot go on with zeroed values.
    if (::lstat(path.c_str(), &info) != 0) {
        throw std::runtime_error("lstat failed: " + path.string());
    }
    return info;
}

}  // namespace faults
