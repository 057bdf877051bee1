// SPDX-License-Identifier: GPL-3.0-or-later
// Times loading and saving a large device list against the plain costs of the same work:
//   list-file-bench generate FILE [COUNT]   writes COUNT entries (default 1,000,000)
//   list-file-bench load FILE               loads FILE into a vector (for hyperfine)
//   list-file-bench count FILE              loads FILE into a sink that only counts (hyperfine)
//   list-file-bench measure FILE [RUNS]     in-process medians: load, save, one write + fsync
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/EntryStore.h"
#include "devices/ListFile.h"
#include "platform/FileCalls.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each entry has the same address, so only the number sets entries apart and changes their length:
// 42 gives "Device 42| 00:11:22:33:44:55".
std::string EntryNumbered(std::size_t i) {
    return "Device " + std::to_string(i) + "| 00:11:22:33:44:55";
}

// Builds the whole list in memory before the write starts, because the writer's callback hands out
// views into these strings; the vector must stay unchanged until WriteListFile returns.
int Generate(const std::filesystem::path& file, std::size_t count) {
    std::vector<std::string> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back(EntryNumbered(i));
    }
    const ListFileWriteResult result = WriteListFile(
        file, entries.size(), [&](std::size_t i) -> std::string_view { return entries[i]; },
        platform::DefaultFileCalls());
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", result.reason.english().c_str());
        return 1;
    }
    return 0;
}

// Loads without keeping anything: the cost of the reader alone.
std::size_t CountBytes(const std::filesystem::path& file) {
    std::size_t total = 0;
    // The extra 1 stands for the newline that ends an entry. "Device 0| 00:11:22:33:44:55" has 27
    // characters and adds 28, which lets Measure compare the total with the bytes it joined
    // itself.
    ReadListFile(
        file, [&](std::string_view entry) { total += entry.size() + 1; },
        platform::DefaultFileCalls());
    return total;
}

// Appends to the vector without clearing it, so callers pass an empty one. Each view is copied
// into a string of its own, and that allocation is part of what the vector load costs.
bool LoadInto(const std::filesystem::path& file, std::vector<std::string>& entries) {
    const ListFileReadResult result = ReadListFile(
        file, [&](std::string_view entry) { entries.emplace_back(entry); },
        platform::DefaultFileCalls());
    if (result.status != ListFileReadStatus::Loaded) {
        std::fprintf(stderr, "cannot load %s: %s\n", file.c_str(), result.reason.english().c_str());
        return false;
    }
    return true;
}

// Whatever the work creates locally is also destroyed before the second clock reading, so a timed
// load includes freeing what it loaded.
double Milliseconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its own copy to sort and needs at least one time. For an even number it picks the upper of
// the two middle values: with 4 times, index 2, the third smallest.
double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Medians of `runs` calls of each piece of work. The calls take turns, so that a slow phase of
// the disk weighs on all of them alike.
std::vector<double> MedianMilliseconds(int runs, const std::vector<std::function<void()>>& works) {
    // One row of times for each piece of work, in the order given. The medians come back in that
    // same order, and Measure picks them out by position.
    std::vector<std::vector<double>> times(works.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < works.size(); ++i) {
            times[i].push_back(Milliseconds(works[i]));
        }
    }
    std::vector<double> medians;
    for (auto& time : times) {
        medians.push_back(Median(std::move(time)));
    }
    return medians;
}

// The plain cost that saves are measured against: the bytes go straight into the target in a
// single call, with no temporary file or rename. A short write counts as a failure.
bool WriteOnce(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const bool synced = ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when the write or
    // the sync failed.
    return ::close(fd) == 0 && written && synced;
}

int Measure(const std::filesystem::path& file, int runs) {
    std::vector<std::string> entries;
    // This untimed load supplies the reference that the timed runs are checked against, and the
    // entries that are saved later.
    if (!LoadInto(file, entries)) {
        return 1;
    }
    std::string bytes;
    for (const std::string& entry : entries) {
        bytes += entry;
        bytes += '\n';
    }
    // Shared by all the timed lambdas. Since |= does not short-circuit, the work on its right
    // still runs after an earlier failure.
    bool failed = false;

    // Both outputs sit beside the input under longer names, as in list.txt.saved, so the input is
    // never overwritten and the writes go to the same directory.
    const std::filesystem::path saved = file.string() + ".saved";
    const std::filesystem::path once = file.string() + ".once";
    const std::vector<double> loads = MedianMilliseconds(
        runs, {[&] {
                   std::vector<std::string> loaded;
                   failed |= !LoadInto(file, loaded);
               },
               [&] { failed |= CountBytes(file) != bytes.size(); },
               [&] {
                   // Into the list's own store, as the program loads.
                   EntryLines lines;
                   const auto result = ReadListFile(file, lines, platform::DefaultFileCalls());
                   EntryStore store;
                   store.append(std::move(lines));
                   failed |= result.status != ListFileReadStatus::Loaded ||
                             store.size() != entries.size();
               }});
    // The program saves from its store, which holds the entries as lines.
    EntryLines lines;
    // Filled once outside the timing, so the save from the store measures writing alone.
    failed |= ReadListFile(file, lines, platform::DefaultFileCalls()).status !=
              ListFileReadStatus::Loaded;
    EntryStore store;
    store.append(std::move(lines));
    const std::vector<double> saves = MedianMilliseconds(
        runs, {[&] {
                   failed |= !WriteListFile(
                                  saved, entries.size(),
                                  [&](std::size_t i) -> std::string_view { return entries[i]; },
                                  platform::DefaultFileCalls())
                                  .ok();
               },
               [&] {
                   // This callback takes a first index and a count by reference, so one call can
                   // cover several entries, where the vector's callback above returns a single
                   // entry per call.
                   failed |= !WriteListFile(
                                  saved, store.size(),
                                  [&](std::size_t first, std::size_t& count) {
                                      return store.lines(first, count);
                                  },
                                  platform::DefaultFileCalls())
                                  .ok();
               },
               [&] { failed |= !WriteOnce(once, bytes); }});
    // Removed before the check on failure, so a failed measurement leaves no output files behind
    // either.
    std::filesystem::remove(saved);
    std::filesystem::remove(once);
    if (failed) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }

    std::printf("entries %zu, bytes %zu, median of %d runs\n", entries.size(), bytes.size(), runs);
    std::printf("load into vector<string>  %8.2f ms\n", loads[0]);
    std::printf("load into counting sink   %8.2f ms\n", loads[1]);
    std::printf("load into the list store  %8.2f ms\n", loads[2]);
    std::printf("save from vector<string>  %8.2f ms\n", saves[0]);
    std::printf("save from the list store  %8.2f ms\n", saves[1]);
    std::printf("one write + fsync         %8.2f ms\n", saves[2]);
    // A ratio, not a time: a save of 30 ms against a plain write of 20 ms prints 1.50.
    std::printf("save / write-once         %8.2f (from the list store)\n", saves[1] / saves[2]);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: list-file-bench generate FILE [COUNT]\n"
                 "       list-file-bench load FILE\n"
                 "       list-file-bench count FILE\n"
                 "       list-file-bench measure FILE [RUNS]\n");
    // Differs from the 1 returned for failed work, so a script can tell a wrong call from a failed
    // run.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    const std::string_view command = argv[1];
    const std::filesystem::path file = argv[2];
    if (command == "generate") {
        // Text that does not start with a number parses as 0 and generates an empty list.
        return Generate(file, argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1'000'000);
    }
    if (command == "load") {
        std::vector<std::string> entries;
        if (!LoadInto(file, entries)) {
            return 1;
        }
        std::printf("%zu\n", entries.size());
        return 0;
    }
    if (command == "count") {
        // Prints bytes with newlines counted, whereas load prints the number of entries.
        std::printf("%zu\n", CountBytes(file));
        return 0;
    }
    if (command == "measure") {
        // The default of 7 is odd, so the median is a true middle value, the fourth smallest.
        return Measure(file, argc > 3 ? std::atoi(argv[3]) : 7);
    }
    return Usage();
}
