// SPDX-License-Identifier: GPL-3.0-or-later
// Every way a session ends, on a real X server that this test starts: the Quit menu item, the
// close button, the scripting port's Quit, SIGTERM, SIGHUP, SIGINT, and the display going away.
// Each ends a whole program that has changed its list. With the list file as the program read
// it, the file then holds the change, byte for byte, and nothing else is left beside it. With
// the file changed by another program after the start, that file stays as it is and the change
// is beside it, whole: both versions survive. Only where someone could answer is a question
// asked.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TemporaryFolder.h"
#include "XServer.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using session::Child;
using session::Environment;
using session::XServer;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kStart =
    "Office| 00:1a:2b:3c:4d:5e\nLamp| 00:11:22:33:44:55\nPrinter| 00:00:5e:00:53:02\n";
// What the instance makes of it.
const std::string kChanged =
    "Added| 00:00:5e:00:53:07\nLamp| 00:11:22:33:44:55\nPrinter| 00:00:5e:00:53:02\n";
const std::string kOthers = "Theirs| 00:00:5e:00:53:0a\n";

enum class Way { QuitItem, CloseButton, PortQuit, Term, HangUp, Interrupt, DisplayGone };

struct Ending {
    const char* label;
    Way way;
    bool someoneCanAnswer;
    friend void PrintTo(const Ending& e, std::ostream* out) { *out << e.label; }
};

const Ending kEveryWay[] = {
    {"QuitMenuItem", Way::QuitItem, true},    {"CloseButton", Way::CloseButton, true},
    {"PortQuit", Way::PortQuit, true},        {"SIGTERM", Way::Term, false},
    {"SIGHUP", Way::HangUp, false},           {"SIGINT", Way::Interrupt, false},
    {"DisplayGone", Way::DisplayGone, false},
};

// A program folder with the starting list, and a run of the program on it.
class Session {
  public:
    Session() {
        fs::create_directories(folder_ / "bin");
        WriteBytes(list(), kStart);
    }
    fs::path list() const { return folder_ / "bin" / "devlist"; }

    // Everything in bin/ but the list file, with its bytes.
    std::map<std::string, std::string> beside() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder_ / "bin")) {
            if (entry.path().filename() != "devlist") {
                files[entry.path().filename().string()] = ReadBytes(entry.path());
            }
        }
        return files;
    }

    void start(const XServer& server) {
        Environment environment({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", server.display()}});
        instance_.emplace(std::vector<std::string>{SESSION_INSTANCE_PATH, folder_.path().string()},
                          environment.get());
    }
    Child& instance() { return *instance_; }

  private:
    TemporaryFolder folder_;
    std::optional<Child> instance_;
};

void End(Way way, Child& instance, XServer& server) {
    switch (way) {
        case Way::QuitItem:
            instance.say("quit\n");
            break;
        case Way::CloseButton:
            instance.say("close\n");
            break;
        case Way::PortQuit: {
            Environment environment({});
            Child call({GDBUS_PATH, "call", "--session", "--dest", "io.github.dorvale.DORVALE",
                        "--object-path", "/DORVALE", "--method", "io.github.dorvale.Port.Quit"},
                       environment.get());
            EXPECT_EQ(call.wait(), 0);
            break;
        }
        case Way::Term:
            ::kill(instance.pid(), SIGTERM);
            break;
        case Way::HangUp:
            ::kill(instance.pid(), SIGHUP);
            break;
        case Way::Interrupt:
            ::kill(instance.pid(), SIGINT);
            break;
        case Way::DisplayGone:
            server.stop();
            break;
    }
}

class SessionEnds : public testing::TestWithParam<Ending> {};

TEST_P(SessionEnds, SaveTheChangeWhole) {
    XServer server;
    Session session;
    session.start(server);
    ASSERT_EQ(session.instance().line(), "ready");
    End(GetParam().way, session.instance(), server);
    EXPECT_EQ(session.instance().wait(), 0);
    EXPECT_EQ(session.instance().rest(), "");  // nothing was asked
    EXPECT_EQ(ReadBytes(session.list()), kChanged);
    EXPECT_EQ(session.beside().size(), 0u);
}

TEST_P(SessionEnds, KeepAFileChangedMeanwhileAndTheChangeBesideIt) {
    XServer server;
    Session session;
    session.start(server);
    ASSERT_EQ(session.instance().line(), "ready");
    // Another program saves its own list, as editors and other instances do.
    WriteBytes(session.list().string() + ".new", kOthers);
    fs::rename(session.list().string() + ".new", session.list());

    End(GetParam().way, session.instance(), server);
    EXPECT_EQ(session.instance().wait(), 0);
    // Asked where someone could answer; no one did, and the default keeps the other's list.
    EXPECT_EQ(session.instance().rest(), GetParam().someoneCanAnswer ? "asked\n" : "");
    EXPECT_EQ(ReadBytes(session.list()), kOthers);
    const auto beside = session.beside();
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_TRUE(beside.begin()->first.starts_with("devlist.this-run.")) << beside.begin()->first;
    EXPECT_EQ(beside.begin()->second, kChanged);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, SessionEnds, testing::ValuesIn(kEveryWay),
                         [](const auto& info) { return std::string(info.param.label); });

// The buses that dbus-launch started for a display: it notes each in ~/.dbus/session-bus, with
// the process id of the bus. Each is ended here, as this test caused it.
std::vector<std::string> BusesLaunchedFor(const fs::path& home) {
    std::vector<std::string> buses;
    const fs::path notes = home / ".dbus" / "session-bus";
    std::error_code error;
    for (const auto& note : fs::directory_iterator(notes, error)) {
        buses.push_back(note.path().filename().string());
        std::ifstream in(note.path());
        std::string line;
        constexpr std::string_view kPid = "DBUS_SESSION_BUS_PID=";
        while (std::getline(in, line)) {
            if (line.starts_with(kPid)) {
                ::kill(static_cast<pid_t>(std::stol(line.substr(kPid.size()))), SIGTERM);
            }
        }
    }
    return buses;
}

// Started on a display without a session bus, where the D-Bus library would start one of its
// own, the program starts none: no bus outlives it.
TEST(WithoutASessionBus, NoBusIsStartedForTheProgram) {
    XServer server;
    Session session;
    TemporaryFolder home;
    Environment environment(
        {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", server.display()}, {"HOME", home.path()}});
    environment.without("DBUS_SESSION_BUS_ADDRESS").without("XDG_RUNTIME_DIR");
    Child instance({SESSION_INSTANCE_PATH, session.list().parent_path().parent_path().string()},
                   environment.get());
    ASSERT_EQ(instance.line(), "ready");
    ::kill(instance.pid(), SIGTERM);
    EXPECT_EQ(instance.wait(), 0);
    EXPECT_EQ(ReadBytes(session.list()), kChanged);
    EXPECT_EQ(BusesLaunchedFor(home.path()), std::vector<std::string>{});
}

}  // namespace
