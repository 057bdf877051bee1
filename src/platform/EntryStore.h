#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

// The list's own copies of its entry texts. Texts are packed into large
// blocks, so a million short entries cost little more than their bytes, and
// rows can be inserted, removed and moved without copying any text. The
// bytes of a removed entry are given back only when the list is cleared.
class EntryStore {
  public:
    std::size_t size() const { return spans_.size(); }
    std::string_view at(std::size_t position) const;
    void insert(std::size_t position, std::string_view text);
    void remove(std::size_t position);
    // Moves the entry at `from` so that it ends up at position `to`.
    void move(std::size_t from, std::size_t to);
    void clear();

  private:
    struct Span {
        const char* data;
        std::size_t size;
    };
    const char* keep(std::string_view text);

    static constexpr std::size_t kBlockSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* block_ = nullptr;  // where short texts go, until it is full
    std::size_t blockUsed_ = kBlockSize;
    std::deque<Span> spans_;
};

}  // namespace platform
