// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of the program in a folder its user cannot write, as an install puts it: the list is
// the user's own, in ~/.local/share/dorvale/devlist, made with its folder at the first save; a
// list in the program folder is the starting list of a user who has none yet, taken over once
// and never written. Run as an unprivileged user where the test runs as root, to whom a
// read-only folder is no obstacle.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TemporaryFolder.h"
#include "XServer.h"

namespace {

namespace fs = std::filesystem;
using session::Child;
using session::Environment;

// Debian's unprivileged user.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

const std::string kAdministrators =
    "Office| 00:1a:2b:3c:4d:5e\nLamp| 00:11:22:33:44:55\nPrinter| 00:00:5e:00:53:02\n";
// What the instance makes of it: the first entry removed, one added on top.
const std::string kChanged =
    "Added| 00:00:5e:00:53:07\nLamp| 00:11:22:33:44:55\nPrinter| 00:00:5e:00:53:02\n";

void Own(const fs::path& path) {
    if (::geteuid() == 0 && ::chown(path.c_str(), kNobody, kNoGroup) != 0) {
        throw std::runtime_error("chown failed: " + path.string());
    }
}

class InstalledCopy : public testing::Test {
  protected:
    InstalledCopy() {
        // Everyone may look into the test's folder; the user's home is the user's.
        fs::permissions(folder_.path(), fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
        fs::create_directories(program() / "bin");
        fs::copy_file(SESSION_INSTANCE_PATH, program() / "session_instance");
        WriteBytes(program() / "bin" / "devlist", kAdministrators);
        fs::create_directories(home());
        Own(home());
        // The program folder as an install leaves it: nobody but root writes there.
        for (const fs::path& path : {program() / "bin" / "devlist", program() / "bin", program()}) {
            fs::permissions(
                path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
        }
    }

    ~InstalledCopy() override {
        // Writable again, so that the folder can go; a user who is not root could not empty it.
        std::error_code ignored;
        for (const fs::path& path : {program(), program() / "bin"}) {
            fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
        }
    }

    fs::path program() const { return folder_ / "lib" / "dorvale"; }
    fs::path home() const { return folder_ / "home"; }
    fs::path userList() const { return home() / ".local" / "share" / "dorvale" / "devlist"; }
    fs::path adminList() const { return program() / "bin" / "devlist"; }

    // Runs the copy as the user until it has made its change, then ends it with SIGTERM.
    // Returns the exit status and what it said on standard output after "ready".
    // With `dataHome`, $XDG_DATA_HOME names the user's data folder.
    std::pair<int, std::string> runAndTerminate(const std::string& dataHome = "") {
        std::vector<std::string> command;
        if (::geteuid() == 0) {
            command = {"setpriv", "--reuid=" + std::to_string(kNobody),
                       "--regid=" + std::to_string(kNoGroup), "--clear-groups", "--"};
        }
        command.push_back((program() / "session_instance").string());
        command.push_back(program().string());
        Environment environment({{"HOME", home().string()},
                                 {"XDG_DATA_HOME", dataHome},  // empty: ~/.local/share
                                 {"XDG_CONFIG_HOME", (home() / ".config").string()}});
        Child instance(command, environment.get());
        EXPECT_EQ(instance.line(), "ready");
        ::kill(instance.pid(), SIGTERM);
        const std::optional<int> status = instance.wait();
        return {status.value_or(-1), instance.rest()};
    }

  private:
    TemporaryFolder folder_;
};

TEST_F(InstalledCopy, KeepsTheChangeInTheUsersOwnList) {
    const auto [status, said] = runAndTerminate();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(said, "");  // nothing asked: taking the starting list over is no conflict
    EXPECT_EQ(ReadBytes(userList()), kChanged);
    // The folder was made for the user alone; the program folder is as it was.
    struct stat info {};
    ASSERT_EQ(::stat(userList().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid() == 0 ? kNobody : ::geteuid());  // made by the user
    EXPECT_EQ(ReadBytes(adminList()), kAdministrators);
    EXPECT_EQ(NamesIn(program() / "bin"), std::set<std::string>{"devlist"});
    EXPECT_EQ(NamesIn(userList().parent_path()), std::set<std::string>{"devlist"});
}

TEST_F(InstalledCopy, TakesTheStartingListOverOnce) {
    ASSERT_EQ(runAndTerminate().first, 0);
    ASSERT_EQ(ReadBytes(userList()), kChanged);
    // The administrator changes the starting list; the user has a list of its own by now.
    const std::string later = "New office| 00:00:5e:00:53:0b\nNew lamp| 00:00:5e:00:53:0c\n";
    fs::permissions(adminList(), fs::perms::owner_write, fs::perm_options::add);
    WriteBytes(adminList(), later);
    fs::permissions(adminList(), fs::perms::owner_write, fs::perm_options::remove);

    const auto [status, said] = runAndTerminate();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(said, "");
    // The second run read the user's list: from the administrator's it would have made
    // "Added", "New lamp".
    EXPECT_EQ(ReadBytes(userList()), kChanged);
    EXPECT_EQ(ReadBytes(adminList()), later);
}

TEST_F(InstalledCopy, KeepsTheListWhereXdgDataHomeSays) {
    const fs::path data = home() / "data";
    ASSERT_EQ(runAndTerminate(data.string()).first, 0);
    EXPECT_EQ(ReadBytes(data / "dorvale" / "devlist"), kChanged);
    EXPECT_FALSE(fs::exists(userList()));
}

// $XDG_DATA_HOME under a folder everyone can write, where another user made dorvale/ first,
// open to all, with a list of theirs: nothing is read from it, and this run's list is not saved
// as the list there for the other user to read. Ended by a signal, the run's list survives in a
// new file of the user's alone beside it, and the other user's list keeps its bytes.
TEST_F(InstalledCopy, RefusesADataFolderOfAnotherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user's folder takes the superuser to make";
    }
    const uid_t stranger = static_cast<uid_t>(300000 + ::getpid() % 100000);
    const fs::path shared = home().parent_path() / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path theirs = shared / "dorvale";
    fs::create_directory(theirs);
    const std::string planted = "Planted| 00:00:5e:00:53:66\n";
    WriteBytes(theirs / "devlist", planted);
    ASSERT_EQ(::chown((theirs / "devlist").c_str(), stranger, stranger), 0);
    ASSERT_EQ(::chmod((theirs / "devlist").c_str(), 0666), 0);
    ASSERT_EQ(::chown(theirs.c_str(), stranger, stranger), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);

    const auto [status, said] = runAndTerminate(shared.string());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(theirs / "devlist"), planted);
    EXPECT_EQ(ReadBytes(adminList()), kAdministrators);
    std::set<std::string> names = NamesIn(theirs);
    ASSERT_EQ(names.size(), 2u);
    names.erase("devlist");
    const std::string copy = *names.begin();
    EXPECT_TRUE(copy.starts_with("devlist.this-run.")) << copy;
    struct stat info {};
    ASSERT_EQ(::lstat((theirs / copy).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(theirs / copy).find("Planted"), std::string::npos);
}

}  // namespace
