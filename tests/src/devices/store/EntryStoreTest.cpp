// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/EntryStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Contents(const EntryStore& store) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < store.size(); ++i) {
        entries.emplace_back(store.at(i));
    }
    return entries;
}

// What a save writes: every run of lines the store hands out, one after another.
std::string LinesOf(const EntryStore& store) {
    std::string bytes;
    for (std::size_t first = 0; first < store.size();) {
        std::size_t count = 0;
        bytes += store.lines(first, count);
        EXPECT_GE(count, 1u);
        first += count;
    }
    return bytes;
}

std::string FileBytes(const std::vector<std::string>& entries) {
    std::string bytes;
    for (const std::string& entry : entries) {
        bytes += entry + '\n';
    }
    return bytes;
}

EntryLines LinesFrom(const std::string& bytes) {
    EntryLines lines;
    std::memcpy(lines.text.room(bytes.size()), bytes.data(), bytes.size());
    lines.text.added(bytes.size());
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.add(start, end - start);
    }
    return lines;
}

TEST(EntryStore, KeepsEveryTextThroughInsertsRemovesAndMoves) {
    // Random edits against a plain vector, on a list first read as lines; texts include empty
    // ones, line feeds inside a text and texts taken from the store itself.
    std::mt19937 random(14);
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        expected.push_back(i % 50 == 0 ? ""
                                       : "Device " + std::to_string(i) + "| 00:11:22:33:44:55");
    }
    EntryStore store;
    store.append(LinesFrom(FileBytes(expected)));
    for (int step = 0; step < 20000; ++step) {
        const std::size_t size = expected.size();
        switch (random() % 5) {
            case 0:
            case 1: {
                const std::size_t at = random() % (size + 1);
                std::string text(random() % 40, char('a' + step % 26));
                if (step % 97 == 0) {
                    text += "\nmore";
                }
                store.insert(at, text);
                expected.insert(expected.begin() + std::ptrdiff_t(at), text);
                break;
            }
            case 2:
                if (size > 0) {
                    const std::size_t at = random() % size;
                    store.remove(at);
                    expected.erase(expected.begin() + std::ptrdiff_t(at));
                }
                break;
            case 3:
                if (size > 0) {
                    const std::size_t from = random() % size;
                    const std::size_t to = random() % size;
                    store.move(from, to);
                    const std::string moved = expected[from];
                    expected.erase(expected.begin() + std::ptrdiff_t(from));
                    expected.insert(expected.begin() + std::ptrdiff_t(to), moved);
                }
                break;
            case 4:
                if (size > 0) {
                    const std::size_t from = random() % size;
                    store.insert(size, store.at(from));  // a copy of one of its own
                    expected.push_back(expected[from]);
                }
                break;
        }
        ASSERT_EQ(store.size(), expected.size());
        if (step % 1000 == 0) {
            ASSERT_EQ(Contents(store), expected) << "after step " << step;
            ASSERT_EQ(LinesOf(store), FileBytes(expected)) << "after step " << step;
        }
    }
    EXPECT_EQ(Contents(store), expected);
    EXPECT_EQ(LinesOf(store), FileBytes(expected));
}

TEST(EntryStore, GivesBackTheBytesOfRemovedAndEditedEntries) {
    EntryStore store;
    const std::string entry(200, 'x');
    for (int i = 0; i < 100; ++i) {
        store.insert(store.size(), entry);
    }
    const std::size_t living = 100 * (entry.size() + 1);
    for (int edit = 0; edit < 100000; ++edit) {
        // An edit takes the entry out and puts the changed text in its place.
        const std::size_t at = std::size_t(edit) % store.size();
        store.remove(at);
        store.insert(at, entry);
    }
    EXPECT_EQ(store.size(), 100u);
    // Without compaction this would be some 20 MB.
    EXPECT_LE(store.bytesHeld(), 2 * living + (std::size_t{64} << 10) + entry.size() + 1);
    EXPECT_EQ(Contents(store), std::vector<std::string>(100, entry));
}

TEST(EntryStore, AdoptsLinesAsReadAndWritesThemBackInOnePiece) {
    const std::vector<std::string> entries{"Office| 00:1a:2b:3c:4d:5e", "", "Lamp| ", "PC\r",
                                           std::string("zero\0byte", 9)};
    EntryStore store;
    store.append(LinesFrom(FileBytes(entries)));
    EXPECT_EQ(Contents(store), entries);
    std::size_t count = 0;
    EXPECT_EQ(store.lines(0, count), FileBytes(entries));
    EXPECT_EQ(count, entries.size());

    // Lines appended to a store that holds entries are copied in after them.
    store.append(LinesFrom(FileBytes({"More| 11:22:33:44:55:66"})));
    EXPECT_EQ(store.at(5), "More| 11:22:33:44:55:66");

    // An edit in the middle breaks the run there; the bytes written stay the same.
    std::vector<std::string> expected = Contents(store);
    store.remove(2);
    store.insert(2, "Lamp| 00:00:00:00:00:01");
    expected[2] = "Lamp| 00:00:00:00:00:01";
    EXPECT_EQ(store.lines(0, count), FileBytes({entries[0], entries[1]}));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(LinesOf(store), FileBytes(expected));
}

TEST(EntryStore, HoldsATextLongerThanAPackedSpanDescribes) {
    EntryStore store;
    store.insert(0, "short");
    const std::string huge((std::size_t{1} << 24) + 5, 'h');
    store.insert(1, huge);
    store.insert(2, "after");
    store.move(1, 0);
    EXPECT_EQ(store.at(0), huge);
    EXPECT_EQ(store.at(1), "short");
    EXPECT_EQ(store.at(2), "after");
    EXPECT_EQ(LinesOf(store), huge + "\nshort\nafter\n");
}

}  // namespace

// Lines are found many bytes at a time: whatever the line lengths, wherever the text is cut
// into the pieces it is read in, the entries are those of a plain split, and the text after
// the last line feed is left for the next piece.
TEST(EntryStore, FindsTheSameLinesHoweverTheTextIsCutIntoPieces) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> entries;
        const int count = int(random() % 80);
        for (int i = 0; i < count; ++i) {
            // Lengths around the block sizes, with line feeds next to each other too.
            const std::size_t length = random() % 4 == 0 ? random() % 3 : random() % 140;
            std::string entry(length, 'x');
            for (char& c : entry) {
                c = char("ab\r\0| :"[random() % 7]);
            }
            entries.push_back(entry);
        }
        const std::string tail = random() % 2 == 0 ? "" : std::string(random() % 70, 't');
        const std::string bytes = FileBytes(entries) + tail;

        EntryLines lines;
        if (!bytes.empty()) {
            std::memcpy(lines.text.room(bytes.size()), bytes.data(), bytes.size());
            lines.text.added(bytes.size());
        }
        std::size_t lineStart = 0;
        for (std::size_t cut = 0; cut < bytes.size();) {
            const std::size_t next = std::min(bytes.size(), cut + 1 + random() % 200);
            lineStart = lines.addLines(lineStart, next);
            cut = next;
        }
        ASSERT_EQ(lineStart, bytes.size() - tail.size()) << "round " << round;
        EntryStore store;
        store.append(std::move(lines));
        ASSERT_EQ(Contents(store), entries) << "round " << round;
    }
}

TEST(EntryStore, FindsTheFirstEntryThatATestHoldsForAsAPlainSearchDoes) {
    // A list cut into pieces by random edits, with empty texts and texts that hold line feeds;
    // entries are passed over by their first byte, the others go to the test.
    std::mt19937 random(20);
    std::vector<std::string> expected;
    for (int i = 0; i < 2000; ++i) {
        expected.push_back(i % 40 == 0 ? "" : char('a' + i % 7) + std::to_string(i % 300));
    }
    EntryStore store;
    store.append(LinesFrom(FileBytes(expected)));
    for (int step = 0; step < 3000; ++step) {
        const std::size_t size = expected.size();
        if (step % 3 == 0) {
            const std::size_t at = random() % (size + 1);
            std::string text =
                step % 50 == 0 ? "" : char('a' + step % 7) + std::to_string(step % 300);
            if (step % 37 == 0) {
                text += "\nmore";
            }
            store.insert(at, text);
            expected.insert(expected.begin() + std::ptrdiff_t(at), text);
        } else if (step % 3 == 1) {
            const std::size_t from = random() % size;
            const std::size_t to = random() % size;
            store.move(from, to);
            const std::string moved = expected[from];
            expected.erase(expected.begin() + std::ptrdiff_t(from));
            expected.insert(expected.begin() + std::ptrdiff_t(to), moved);
        } else {
            const std::size_t at = random() % size;
            store.remove(at);
            expected.erase(expected.begin() + std::ptrdiff_t(at));
        }
        if (step % 10 != 0) {
            continue;
        }
        const std::string& wanted = expected[random() % expected.size()];
        const std::size_t first = random() % (expected.size() + 1);
        const std::size_t last = first + random() % (expected.size() + 1 - first);
        std::array<bool, 256> firstBytes{};
        firstBytes[static_cast<unsigned char>(wanted.empty() ? '\n' : wanted[0])] = true;
        std::size_t asked = 0;
        const std::size_t found = store.find(first, last, firstBytes, [&](std::string_view entry) {
            ++asked;
            EXPECT_TRUE(firstBytes[static_cast<unsigned char>(entry.empty() ? '\n' : entry[0])]);
            return entry == wanted;
        });
        const auto plain = std::find(expected.begin() + std::ptrdiff_t(first),
                                     expected.begin() + std::ptrdiff_t(last), wanted);
        ASSERT_EQ(found, std::size_t(plain - expected.begin())) << "after step " << step;
        ASSERT_LE(asked, last - first);
    }
}
