// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed with SIGKILL at a random moment, 200 times over: the list file is always a whole
// list, the one before the save or the one being saved, and the next save by anyone leaves no
// temporary file behind. The moment comes from the saving child itself: before each call of the
// save (each write moves at most 2 KiB) it reports the call through a pipe and waits for the
// parent to let it go on; the parent lets it make a random number of calls, then a random number
// of yields into the last one, and kills it. Nothing here sleeps or measures time.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ListFiles.h"
#include "TemporaryFolder.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
constexpr std::size_t kEntries = 6000;    // some 330 kB
constexpr std::size_t kWriteSize = 2048;  // the most a write moves: some 160 writes a save

// The list of one generation. Every line names the generation, so a file put together from two
// generations cannot pass for either.
class Generation {
  public:
    explicit Generation(unsigned number) {
        starts_.reserve(kEntries + 1);
        char line[80];
        for (std::size_t i = 0; i < kEntries; ++i) {
            starts_.push_back(bytes_.size());
            const int size = std::snprintf(
                line, sizeof line, "Device %zu of generation %u| 00:11:22:33:44:55\n", i, number);
            bytes_.append(line, static_cast<std::size_t>(size));
        }
        starts_.push_back(bytes_.size());
    }
    std::string_view operator()(std::size_t i) const {
        return std::string_view(bytes_).substr(starts_[i], starts_[i + 1] - starts_[i] - 1);
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
    std::vector<std::size_t> starts_;
};

ListFileWriteResult SaveGeneration(const fs::path& list, unsigned number,
                                   platform::FileCalls& files) {
    const Generation generation(number);
    return WriteListFile(list, kEntries, std::cref(generation), files);
}

// The real calls, each one reported through a pipe before it is made, and made only once the
// parent answers: 'c' create, 'w' write, 's' fsync, 'r' rename; 'R' once a rename is done.
class ReportingFileCalls : public platform::PosixFileCalls {
  public:
    ReportingFileCalls(int reports, int answers) : reports_(reports), answers_(answers) {}
    int open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_CREAT) != 0) {
            report('c');
        }
        return PosixFileCalls::open(path, flags, mode);
    }
    ssize_t write(int fd, const void* buffer, std::size_t size) override {
        report('w');
        return PosixFileCalls::write(fd, buffer, std::min(size, kWriteSize));
    }
    int fsync(int fd) override {
        report('s');
        return PosixFileCalls::fsync(fd);
    }
    int rename(const char* from, const char* to) override {
        report('r');
        const int result = PosixFileCalls::rename(from, to);
        if (result == 0) {
            report('R');
        }
        return result;
    }

  private:
    void report(char what) {
        if (::write(reports_, &what, 1) != 1 || ::read(answers_, &what, 1) != 1) {
            ::_exit(4);  // the parent is gone
        }
    }
    int reports_;
    int answers_;
};

// Saves generation first, first + 1, ... until killed.
[[noreturn]] void SaveForever(const fs::path& list, unsigned first, int reports, int answers) {
    ReportingFileCalls files(reports, answers);
    for (unsigned number = first;; ++number) {
        if (!SaveGeneration(list, number, files).ok()) {
            ::_exit(3);
        }
    }
}

TEST(KillDuringSave, ListIsAlwaysWholeAndNoTemporaryFileOutlivesTheNextSave) {
    TemporaryFolder folder(TemporaryFolder::Where::Memory);
    const fs::path list = folder / "devlist";
    ASSERT_TRUE(SaveGeneration(list, 0, platform::DefaultFileCalls()).ok());

    std::mt19937 random(20240611);    // the same sequence of moments on every run
    std::map<char, int> killedAfter;  // the last call reported before each kill
    int unchanged = 0;
    int replaced = 0;
    int temporaryLeft = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        // Generation numbers: base is on disk; the child saves base + 1, base + 2, ...
        const auto base = static_cast<unsigned>(kill) * 1000;
        int reports[2];
        int answers[2];
        ASSERT_EQ(::pipe(reports), 0);
        ASSERT_EQ(::pipe(answers), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            ::close(answers[1]);
            SaveForever(list, base + 1, reports[1], answers[0]);
        }
        ::close(reports[1]);
        ::close(answers[0]);

        // Somewhere in the first one and a half saves.
        const int calls = std::uniform_int_distribution<int>(1, 250)(random);
        std::string seen;
        char what;
        while (::read(reports[0], &what, 1) == 1) {
            seen += what;
            ASSERT_EQ(::write(answers[1], "+", 1), 1);
            if (static_cast<int>(seen.size()) == calls) {
                break;
            }
        }
        for (int yields = std::uniform_int_distribution<int>(0, 64)(random); yields > 0; --yields) {
            ::sched_yield();
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(reports[0]);
        ::close(answers[1]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended on its own, status " << status;
        ASSERT_EQ(static_cast<int>(seen.size()), calls);
        killedAfter[seen.back()]++;

        // Whole, and either the last generation the child finished or the one it was on (its
        // rename may have happened without its report).
        const auto done = static_cast<unsigned>(std::count(seen.begin(), seen.end(), 'R'));
        const std::string bytes = ReadBytes(list);
        const bool last = bytes == Generation(base + done).bytes();
        const bool next =
            !last && seen.back() == 'r' && bytes == Generation(base + done + 1).bytes();
        ASSERT_TRUE(last || next) << "a torn or unknown list of " << bytes.size() << " bytes after "
                                  << done << " saves; last call " << seen.back();
        (done == 0 && last ? unchanged : replaced)++;

        // The killed save's temporary file, if any: ".devlist.<pid>.<random>.tmp".
        const std::string temporary = ".devlist." + std::to_string(child) + ".";
        std::set<std::string> names = NamesIn(folder.path());
        const bool left = std::erase_if(names, [&](const std::string& name) {
                              return name.starts_with(temporary) && name.ends_with(".tmp");
                          }) == 1;
        ASSERT_EQ(names, std::set<std::string>({"devlist"}));
        temporaryLeft += left ? 1 : 0;

        // The next save, by a process of its own, cleans up after the killed one.
        ASSERT_TRUE(SaveGeneration(list, base + 1000, platform::DefaultFileCalls()).ok());
        ASSERT_EQ(NamesIn(folder.path()), std::set<std::string>{"devlist"});
    }
    std::cout << "kills: " << kKills << ", list unchanged: " << unchanged
              << ", replaced: " << replaced << ", temporary file left: " << temporaryLeft
              << "; last call before the kill:";
    for (const auto& [what, count] : killedAfter) {
        std::cout << ' ' << what << '=' << count;
    }
    std::cout << '\n';
    // The kills fell both before and after renames, and in the middle of writing.
    EXPECT_GT(unchanged, 0);
    EXPECT_GT(replaced, 0);
    EXPECT_GT(temporaryLeft, 0);
}

}  // namespace
}  // namespace faults
