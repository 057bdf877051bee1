// SPDX-License-Identifier: GPL-3.0-or-later
// /etc/ethers (ethers(5)) as an index from names to MAC addresses, read once
// per run, so that looking up many names costs one reading of the file and
// a search per name, not a reading of the file per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mac/Mac.h"

namespace wol {

inline constexpr const char* kEthersPath = "/etc/ethers";
// The file is read as far as these, like a list: lines of at most
// kMaxLineBytes, and no more than this many lines or bytes.
inline constexpr std::size_t kMaxEthersLines = 1000000;
inline constexpr std::size_t kMaxEthersBytes = std::size_t{64} << 20;

// The names of one ethers text. A line is "MAC NAME", blanks (spaces and
// tabs) between and around; '#' starts a comment anywhere on a line; words
// after the name are ignored, and a line whose first word is no MAC is
// skipped. A name is any run of bytes other than blanks (UTF-8 too), up to
// the line's length, and matches without regard to the case of ASCII
// letters, as the C library's look-up does. The first line of a name wins.
class EthersIndex {
  public:
    // Adds one line of the text (without its line feed).
    void addLine(std::string_view line);
    // Sorts what was added; call once, before find().
    void seal();
    std::optional<mac::MacAddress> find(std::string_view name) const;
    std::size_t size() const { return entries_.size(); }

    static EthersIndex FromText(std::string_view text);

  private:
    struct Entry {
        std::uint32_t offset;  // into names_
        std::uint32_t length;
        std::uint32_t line;  // order in the file: the first line of a name wins
        mac::MacAddress mac;
    };
    std::string_view nameOf(const Entry& entry) const {
        return std::string_view(names_).substr(entry.offset, entry.length);
    }
    std::string names_;  // every name, ASCII letters in lower case, one after the other
    std::vector<Entry> entries_;
};

// The index of an ethers file, read when the first name is looked up.
class EthersFile {
  public:
    explicit EthersFile(std::string path = kEthersPath) : path_(std::move(path)) {}
    std::optional<mac::MacAddress> find(std::string_view name);
    // Why the file was not read to its end ("" when it was, or was missing),
    // once it has been read.
    const std::string& problem() const { return problem_; }

  private:
    void read();
    std::string path_;
    bool read_ = false;
    std::string problem_;
    EthersIndex index_;
};

}  // namespace wol
