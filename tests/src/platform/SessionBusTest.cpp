// SPDX-License-Identifier: GPL-3.0-or-later
// Which session bus the program takes when none is given: the socket in the user's runtime
// folder, and only when the user owns it and the folder; another user's bus is never used.
#include "SessionBus.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "TemporaryFolder.h"

namespace {

// A listening socket at `path`, as a bus has.
int ListenAt(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 1) != 0) {
        return -1;
    }
    return fd;
}

std::string AddressTaken(const std::string& runtime) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    platform::KeepToTheUsersSessionBus();
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address != nullptr ? address : "";
}

// A user id no one on the machine has, unique to this test process.
uid_t StrangerId() {
    return static_cast<uid_t>(300000 + ::getpid() % 100000);
}

}  // namespace

TEST(SessionBus, OnlyTheUsersOwnSocketIsTaken) {
    enum class Owner { User, Stranger };
    struct Case {
        const char* label;
        Owner socketOwner;
        Owner folderOwner;
        mode_t folderMode;
        bool taken;
    };
    const Case cases[] = {
        {"the user's", Owner::User, Owner::User, 0700, true},
        {"another user's socket", Owner::Stranger, Owner::User, 0700, false},
        {"another user's folder", Owner::User, Owner::Stranger, 0700, false},
        {"a folder others can write", Owner::User, Owner::User, 0777, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool needsRoot = c.socketOwner == Owner::Stranger || c.folderOwner == Owner::Stranger;
        if (needsRoot && ::geteuid() != 0) {
            std::cout << "skipped \"" << c.label << "\": only root can give a file away\n";
            continue;
        }
        TemporaryFolder folder;
        const std::string runtime = (folder / "run").string();
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        const std::string socket = runtime + "/bus";
        const int bus = ListenAt(socket);
        ASSERT_GE(bus, 0);
        if (c.socketOwner == Owner::Stranger) {
            ASSERT_EQ(::lchown(socket.c_str(), StrangerId(), StrangerId()), 0);
        }
        if (c.folderOwner == Owner::Stranger) {
            ASSERT_EQ(::chown(runtime.c_str(), StrangerId(), StrangerId()), 0);
        }
        ASSERT_EQ(::chmod(runtime.c_str(), c.folderMode), 0);
        EXPECT_EQ(AddressTaken(runtime), c.taken ? "unix:path=" + socket : "disabled:");
        ::close(bus);
    }
}

// A link at the socket's place is not followed, whoever made it.
TEST(SessionBus, ALinkAtTheSocketsPlaceIsNotTaken) {
    TemporaryFolder folder;
    const std::string runtime = (folder / "run").string();
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    const int bus = ListenAt((folder / "elsewhere").string());
    ASSERT_GE(bus, 0);
    ASSERT_EQ(::symlink((folder / "elsewhere").c_str(), (runtime + "/bus").c_str()), 0);
    EXPECT_EQ(AddressTaken(runtime), "disabled:");
    ::close(bus);
}
