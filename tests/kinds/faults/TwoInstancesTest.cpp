// SPDX-License-Identifier: GPL-3.0-or-later
// Two instances of the program on the same program folder, each with its own change, quitting
// one after the other or at the same moment: the list file is always the whole list of one of
// them; when they quit in turn, the earlier one's, with the later one's list beside it, as the
// later one finds the file changed since it read it.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <ostream>
#include <string>

#include "ListFiles.h"
#include "TemporaryFolder.h"

extern char** environ;

namespace faults {
namespace {

namespace fs = std::filesystem;

// The list both instances start from.
Entries StartingList(std::size_t count) {
    Entries entries;
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back("Device " + std::to_string(i) + "| 00:11:22:33:44:55");
    }
    return entries;
}

// What the instance called `name` saves: its entry on top, the last one gone.
Entries ChangedBy(const std::string& name, Entries entries) {
    entries.pop_back();
    entries.insert(entries.begin(), name + "| 00:00:5e:00:53:01");
    return entries;
}

// faults_list_instance in a process of its own, talked to through its standard input and output.
class Instance {
  public:
    Instance(const fs::path& folder, const std::string& name) {
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        for (const int fd : {input[0], input[1], output[0], output[1]}) {
            posix_spawn_file_actions_addclose(&actions, fd);
        }
        const std::string program = LIST_INSTANCE_PATH;
        const std::string folderText = folder.string();
        char* const argv[] = {const_cast<char*>(program.c_str()),
                              const_cast<char*>(folderText.c_str()),
                              const_cast<char*>(name.c_str()), nullptr};
        const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        toChild_ = input[1];
        fromChild_ = output[0];
        if (error != 0) {
            pid_ = -1;
        }
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance() {
        quit();
        wait();
        ::close(fromChild_);
    }

    // The line the instance writes once its change is made ("ready COUNT"), or what it wrote
    // before it ended.
    std::string ready() {
        std::string line;
        char c;
        while (::read(fromChild_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    void quit() {
        if (toChild_ >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(toChild_, "quit\n", 5);
            ::close(toChild_);
            toChild_ = -1;
        }
    }
    // The exit status, -1 when it did not exit normally.
    int wait() {
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        return status_;
    }

  private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int status_ = -1;
};

class ProgramFolder {
  public:
    explicit ProgramFolder(const Entries& list) {
        fs::create_directories(folder_ / "bin");
        WriteBytes(listFile(), BytesOf(list));
    }
    const fs::path& path() const { return folder_.path(); }
    fs::path listFile() const { return folder_ / "bin" / "devlist"; }

  private:
    TemporaryFolder folder_;
};

struct Order {
    const char* label;
    bool firstQuitsFirst;
    friend void PrintTo(const Order& order, std::ostream* out) { *out << order.label; }
};

class TwoInstances : public testing::TestWithParam<Order> {};

// The names in bin/ beside the list file, with the bytes each holds.
std::map<std::string, std::string> FilesBeside(const fs::path& bin) {
    std::map<std::string, std::string> beside;
    for (const std::string& name : NamesIn(bin)) {
        if (name != "devlist") {
            beside[name] = ReadBytes(bin / name);
        }
    }
    return beside;
}

TEST_P(TwoInstances, TheLaterOneNeverOverwritesTheEarlierSave) {
    const Entries start = StartingList(20);
    ProgramFolder folder(start);
    Instance first(folder.path(), "First");
    Instance second(folder.path(), "Second");
    ASSERT_EQ(first.ready(), "ready 20");
    ASSERT_EQ(second.ready(), "ready 20");

    Instance& early = GetParam().firstQuitsFirst ? first : second;
    Instance& late = GetParam().firstQuitsFirst ? second : first;
    const std::string lateName = GetParam().firstQuitsFirst ? "Second" : "First";
    const std::string earlyName = GetParam().firstQuitsFirst ? "First" : "Second";
    early.quit();
    ASSERT_EQ(early.wait(), 0);
    EXPECT_EQ(ReadBytes(folder.listFile()), BytesOf(ChangedBy(earlyName, start)));
    late.quit();
    // The later one is asked (1); no one answers, so the earlier save stays and the later
    // list goes beside it.
    ASSERT_EQ(late.wait(), 1);
    EXPECT_EQ(ReadBytes(folder.listFile()), BytesOf(ChangedBy(earlyName, start)));
    const auto beside = FilesBeside(folder.path() / "bin");
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_TRUE(beside.begin()->first.starts_with("devlist.this-run.")) << beside.begin()->first;
    EXPECT_EQ(beside.begin()->second, BytesOf(ChangedBy(lateName, start)));
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoInstances,
                         testing::Values(Order{"FirstThenSecond", true},
                                         Order{"SecondThenFirst", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// An instance that changed nothing has nothing to save: the other's save is no conflict to it,
// whenever it quits, and nothing goes beside the file.
TEST_P(TwoInstances, OneThatChangedNothingLeavesTheOthersSave) {
    const Entries start = StartingList(20);
    ProgramFolder folder(start);
    Instance changing(folder.path(), "Changing");
    Instance idle(folder.path(), "--unchanged");
    ASSERT_EQ(changing.ready(), "ready 20");
    ASSERT_EQ(idle.ready(), "ready 20");
    Instance& early = GetParam().firstQuitsFirst ? changing : idle;
    Instance& late = GetParam().firstQuitsFirst ? idle : changing;
    early.quit();
    ASSERT_EQ(early.wait(), 0);
    late.quit();
    ASSERT_EQ(late.wait(), 0);  // neither was asked anything
    EXPECT_EQ(ReadBytes(folder.listFile()), BytesOf(ChangedBy("Changing", start)));
    EXPECT_EQ(FilesBeside(folder.path() / "bin").size(), 0u);
}

// Both started without a list file. The one that changed nothing leaves the first, empty list
// file when it quits first, which the other's save then replaces without asking, as it held
// nothing; when it quits last, it leaves the other's list as it is. Two that changed nothing
// leave one empty file. Nothing goes beside it, and no one is asked.
TEST_P(TwoInstances, WithoutAFileNeitherOverwritesTheOther) {
    for (const bool bothIdle : {false, true}) {
        SCOPED_TRACE(bothIdle ? "both unchanged" : "one changes");
        TemporaryFolder folder;
        fs::create_directories(folder / "bin");
        Instance changing(folder.path(), bothIdle ? "--unchanged" : "Changing");
        Instance idle(folder.path(), "--unchanged");
        ASSERT_EQ(changing.ready(), bothIdle ? "ready 0" : "ready 1");
        ASSERT_EQ(idle.ready(), "ready 0");
        Instance& early = GetParam().firstQuitsFirst ? changing : idle;
        Instance& late = GetParam().firstQuitsFirst ? idle : changing;
        early.quit();
        ASSERT_EQ(early.wait(), 0);
        EXPECT_TRUE(fs::exists(folder / "bin" / "devlist"));
        late.quit();
        ASSERT_EQ(late.wait(), 0);
        EXPECT_EQ(ReadBytes(folder / "bin" / "devlist"),
                  bothIdle ? "" : BytesOf({"Changing| 00:00:5e:00:53:01"}));
        EXPECT_EQ(NamesIn(folder / "bin"), std::set<std::string>{"devlist"});
    }
}

// Long lists, so that the two saves overlap.
TEST(TwoInstancesAtOnce, NeverTearTheFile) {
    const Entries start = StartingList(100'000);
    const std::string first = BytesOf(ChangedBy("First", start));
    const std::string second = BytesOf(ChangedBy("Second", start));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ProgramFolder folder(start);
        Instance a(folder.path(), "First");
        Instance b(folder.path(), "Second");
        ASSERT_EQ(a.ready(), "ready 100000");
        ASSERT_EQ(b.ready(), "ready 100000");
        a.quit();
        b.quit();
        // One saves (0), the other is asked (1) when it finds that save in place.
        EXPECT_EQ(a.wait() + b.wait(), 1);
        const std::string bytes = ReadBytes(folder.listFile());
        EXPECT_TRUE(bytes == first || bytes == second)
            << "a torn list of " << bytes.size() << " bytes";
        // The other list is beside it, whole: one of the two found the other's save in place.
        // No temporary file stays.
        const auto beside = FilesBeside(folder.path() / "bin");
        ASSERT_EQ(beside.size(), 1u);
        EXPECT_TRUE(beside.begin()->first.starts_with("devlist.this-run."))
            << beside.begin()->first;
        EXPECT_TRUE(beside.begin()->second == (bytes == first ? second : first));
    }
}

}  // namespace
}  // namespace faults
