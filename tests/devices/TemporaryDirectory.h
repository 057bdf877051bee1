/*
 * Gives each test a directory of its own that disappears with the object, plus helpers to read,
 * write and list what is in it. The directory exists from construction on, so paths made with the
 * / operator can be used at once. They must not be used after the object is gone.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

// A fresh directory under the system's temporary directory, removed with all its contents.
class TemporaryDirectory {
  public:
    TemporaryDirectory() {
        // mkdtemp overwrites the six X in place, so it needs a writable string, and path_ is taken
        // only after it succeeds.
        std::string pattern = (std::filesystem::temp_directory_path() / "dorvale-devices-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    // A copy would remove the directory while the other object still uses it.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory() {
        // With an error code remove_all reports failures there, so the destructor does not throw.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Names of everything in the directory.
    std::set<std::string> names() const { return NamesIn(path_); }

    // Static, so that subfolders can be listed too. It does not descend into them, and it throws
    // if the directory does not exist.
    static std::set<std::string> NamesIn(const std::filesystem::path& directory) {
        std::set<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            result.insert(entry.path().filename().string());
        }
        return result;
    }

  private:
    std::filesystem::path path_;
};

// A file that cannot be opened reads as empty, just like an empty one.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
