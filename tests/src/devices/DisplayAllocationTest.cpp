// SPDX-License-Identifier: GPL-3.0-or-later
// Rows are drawn while the list scrolls; drawing one must not allocate. This program replaces
// the global operator new to count allocations made during the calls under test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "devices/DeviceEntry.h"
#include "devices/ListDisplay.h"

namespace {

// Counts the allocations made through operator new, and requires that splitting entries into
// display columns adds none. The replaced operators below pass through Allocate, which raises this
// counter, and the tests compare its value before and after the code they measure. Only the
// difference means anything, since the test framework and the set-up allocate as well.
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    ++allocations;
    // malloc may return null for size 0, but operator new must return a real pointer, so one byte
    // is asked for instead.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The replaced operator new takes its memory from malloc, so each form of delete has to give it
// back with free.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

TEST(DisplayAllocation, DrawingRowsAllocatesNothing) {
    // Built before the counter is first read: the long strings allocate here, outside the measured
    // part.
    const std::vector<std::string> entries = {"Office| 00:1a:2b:3c:4d:5e",
                                              "no separator",
                                              "",
                                              "Lamp| ",
                                              std::string(300, 'n') + "| 00:11:22:33:44:55",
                                              "Küche| " + std::string(400, 'x')};
    DisplayBuffer buffer;
    DisplayColumns columns;
    std::size_t drawn = 0;

    const long before = allocations.load();
    for (int pass = 0; pass < 3; ++pass) {
        for (const std::string& entry : entries) {
            DisplayEntryColumns(buffer, entry, columns);
            // Adding up the sizes uses the results, and the check on the sum shows that text
            // really came out of the calls.
            drawn += columns.name.size() + columns.mac.size();
        }
    }
    const long during = allocations.load() - before;

    EXPECT_EQ(during, 0);
    EXPECT_GT(drawn, 0u);
}

// Guards the test above, where a counter that never moved would also give 0. The string object is
// one allocation and its 100 characters, too long to be stored inside the object, are a second.
TEST(DisplayAllocation, CounterSeesAllocations) {
    const long before = allocations.load();
    auto* text = new std::string(100, 'x');
    delete text;
    EXPECT_GE(allocations.load() - before, 2);
}

}  // namespace
