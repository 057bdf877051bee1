// SPDX-License-Identifier: GPL-3.0-or-later
// The scripting port, called the way a script calls it: through gdbus on the session bus
// that dbus-run-session starts for this test alone.
#include <gtest/gtest.h>

#include <QtCore/qtestsupport_core.h>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <string>
#include <thread>
#include <vector>

#include "platform/ScriptPort.h"
#include "texts/Version.h"

namespace {

using platform::ApplicationInfo;
using platform::ScriptPort;
using platform::ScriptPortCommands;

// Ports are opened in this process and called from a gdbus child process, so one thread has to
// answer the call and also wait for the caller. RunToEnd manages both by turning the Qt event loop
// until the child ends, and Recorder notes which commands the port ran meanwhile or afterwards. A
// port keeps its bus name for as long as it lives, so tests that expect the plain DORVALE name
// need the ports of earlier tests to be gone. This limit bounds the wait for a child and the wait
// for a command.
constexpr int kProcessTimeoutMs = 30000;

// exitCode stays -1 when the program did not start, crashed or ran out of time, so none of these
// can pass for an exit with 0 or 1.
struct Finished {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs a program to its end while this event loop keeps turning, so that the port opened
// here can answer it.
Finished RunToEnd(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    // gdbus prints the answers in the locale's character set: UTF-8 whatever the caller's is.
    QProcessEnvironment utf8 = environment;
    // LC_ALL outranks LANG and the other LC_ variables. The Info test compares "©" and "–"
    // literally, which needs UTF-8 output.
    utf8.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(utf8);
    process.start(program, arguments);
    // QProcess::waitForFinished() would block this thread, and a port opened here could then never
    // reply. A program that cannot be started also ends up as NotRunning, so the wait ends early
    // for it.
    const bool ended =
        QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kProcessTimeoutMs);
    Finished finished;
    // UnknownError is what QProcess reports when no error has occurred. All three conditions are
    // needed, because exitCode() means nothing after a crash or a failed start.
    if (ended && process.error() == QProcess::UnknownError &&
        process.exitStatus() == QProcess::NormalExit) {
        finished.exitCode = process.exitCode();
    }
    // Read whatever the outcome, so that a failed call can still show its errors. After a timeout
    // the QProcess destructor kills the program on return.
    finished.output = QString::fromUtf8(process.readAllStandardOutput());
    finished.errors = QString::fromUtf8(process.readAllStandardError());
    return finished;
}

Finished Call(const std::string& service, const std::string& method,
              const QStringList& arguments = {}) {
    // "Info" becomes io.github.dorvale.Port.Info on the object /DORVALE. The path stays the same
    // for numbered ports: DORVALE_2 is called at /DORVALE too. gdbus exits with a nonzero code
    // when the call is answered with an error.
    return RunToEnd(
        QStringLiteral(DORVALE_GDBUS),
        QStringList{"call", "--session", "--dest", QString::fromStdString(service), "--object-path",
                    "/DORVALE", "--method",
                    QStringLiteral("io.github.dorvale.Port.") + QString::fromStdString(method)} +
            arguments);
}

// Commands that write down which of them ran, and check they run on this thread.
class Recorder {
  public:
    // The commands keep a pointer to this recorder, so it must outlive the port that holds them;
    // the tests declare it first, which destroys it last. The tag tells several ports apart:
    // "second:" and "hide" are recorded as "second:hide".
    ScriptPortCommands commands(const std::string& tag = "") {
        const auto record = [this, tag](const std::string& name) {
            return [this, name = tag + name] {
                EXPECT_EQ(std::this_thread::get_id(), thread_);
                runs.push_back(name);
            };
        };
        // The order must be that of the fields in ScriptPortCommands, or a command would be
        // recorded under another's name. Info adds nothing to runs; it returns the tag as the base
        // name, so the reply itself shows which port gave it.
        return {record("quit"), record("hide"), record("show"),
                [tag] { return ApplicationInfo{"Dorvale", "", "", "", "", tag, ""}; }};
    }

    std::vector<std::string> runs;

  private:
    // Taken when the recorder is built, which must therefore happen on the thread that turns the
    // event loop.
    std::thread::id thread_ = std::this_thread::get_id();
};

TEST(ScriptPort, InfoTellsTheProgramAndItsListFile) {
    const auto info = [] {
        return ApplicationInfo{"Dorvale",
                               "the Dorvale developers",
                               "© 2022–2026 the Dorvale developers",
                               "Wake On Lan",
                               "$VER: Dorvale " DORVALE_VERSION " (" DORVALE_RELEASE_DAY ")",
                               "DORVALE",
                               "/home/user/.local/share/dorvale/devlist"};
    };
    // The three empty commands are never called here; Info alone is asked for.
    const auto port = ScriptPort::Open("DORVALE", {{}, {}, {}, info});
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->serviceName(), "io.github.dorvale.DORVALE");
    EXPECT_EQ(port->objectPath(), "/DORVALE");

    const Finished call = Call(port->serviceName(), "Info");
    ASSERT_EQ(call.exitCode, 0) << call.errors.toStdString();
    // gdbus prints the reply as a tuple holding one dictionary. As the whole text is compared, the
    // order of the keys counts as well as their values.
    EXPECT_EQ(call.output.toStdString(),
              "({'title': 'Dorvale', 'author': 'the Dorvale developers', "
              "'copyright': '© 2022–2026 the Dorvale developers', 'description': 'Wake On Lan', "
              "'version': '$VER: Dorvale " DORVALE_VERSION " (" DORVALE_RELEASE_DAY
              ")', "
              "'base': 'DORVALE', 'list': '/home/user/.local/share/dorvale/devlist'},)\n");
}

TEST(ScriptPort, EachCallRunsItsOwnCommandAfterTheReply) {
    struct Case {
        std::string method;
        QStringList arguments;
        bool answered;
        std::vector<std::string> runs;
    };
    // Info is answered but leaves no run. Hide with an argument it does not take and a method that
    // does not exist must both be refused without running anything.
    const Case cases[] = {
        {"Hide", {}, true, {"hide"}}, {"Show", {}, true, {"show"}}, {"Quit", {}, true, {"quit"}},
        {"Info", {}, true, {}},       {"Hide", {"1"}, false, {}},   {"Frobnicate", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.arguments.join(' ').toStdString());
        Recorder recorder;
        // The port of the previous case is destroyed at the end of the loop's body, which frees
        // the name for this one.
        const auto port = ScriptPort::Open("DORVALE", recorder.commands());
        ASSERT_NE(port, nullptr);
        const Finished call = Call(port->serviceName(), c.method, c.arguments);
        EXPECT_EQ(call.exitCode == 0, c.answered) << call.errors.toStdString();
        // A command runs once the caller has its answer: wait for it, then give any other
        // a turn of the event loop to show up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.runs.size() >= c.runs.size(); },
                                    kProcessTimeoutMs));
        // Where no run is expected, the wait above is over at once, as 0 >= 0; this turn is then
        // what would bring an unwanted command to light.
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder.runs, c.runs);
    }
}

TEST(ScriptPort, LaterPortsAreNumberedAndAFreedNameIsTakenAgain) {
    Recorder recorder;
    auto first = ScriptPort::Open("DORVALE", recorder.commands("first:"));
    const auto second = ScriptPort::Open("DORVALE", recorder.commands("second:"));
    const auto third = ScriptPort::Open("DORVALE", recorder.commands("third:"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(first->serviceName(), "io.github.dorvale.DORVALE");
    EXPECT_EQ(second->serviceName(), "io.github.dorvale.DORVALE_2");
    EXPECT_EQ(third->serviceName(), "io.github.dorvale.DORVALE_3");

    EXPECT_EQ(Call(second->serviceName(), "Hide").exitCode, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.runs.empty(); }, kProcessTimeoutMs));
    // The tag proves that the call reached the port that owns DORVALE_2 and neither of the other
    // two.
    EXPECT_EQ(recorder.runs, std::vector<std::string>{"second:hide"});

    // Destroying the port gives its name back, so the next call finds no service there and fails.
    first.reset();
    EXPECT_NE(Call("io.github.dorvale.DORVALE", "Info").exitCode, 0);
    // The second and third ports are still open, yet the new one gets the free plain name and not
    // DORVALE_4.
    const auto again = ScriptPort::Open("DORVALE", recorder.commands("again:"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->serviceName(), "io.github.dorvale.DORVALE");
    EXPECT_EQ(Call(again->serviceName(), "Info").output.toStdString(),
              "({'title': 'Dorvale', 'author': '', 'copyright': '', 'description': '', "
              "'version': '', 'base': 'again:', 'list': ''},)\n");
}

TEST(ScriptPort, IntrospectionShowsTheCommands) {
    // Describing the interface calls no command, so the port can be opened with none.
    const auto port = ScriptPort::Open("DORVALE", {});
    ASSERT_NE(port, nullptr);
    const Finished introspection =
        RunToEnd(QStringLiteral(DORVALE_GDBUS),
                 {"introspect", "--session", "--dest", QString::fromStdString(port->serviceName()),
                  "--object-path", "/DORVALE"});
    ASSERT_EQ(introspection.exitCode, 0) << introspection.errors.toStdString();
    // Only these parts are looked for, as the output also holds the layout and any other
    // interfaces of the object. a{ss} is a dictionary from strings to strings.
    for (const char* expected : {"interface io.github.dorvale.Port", "Quit();", "Hide();",
                                 "Show();", "Info(out a{ss} info);"}) {
        EXPECT_TRUE(introspection.output.contains(QLatin1String(expected))) << expected;
    }
}

TEST(ScriptPort, BaseNamesThatCannotNameAServiceGetNoPort) {
    // The base becomes part of the service name and of the object path, so it has to suit both.
    // D-Bus lets no element of a service name start with a digit, and allows a hyphen there but
    // not in a path; "DOR.VALE" would add an element to the name.
    for (const char* base : {"", "2DORVALE", "DOR.VALE", "DOR-VALE", "DOR/VALE", "DÖRVALE"}) {
        EXPECT_EQ(ScriptPort::Open(base, {}), nullptr) << base;
    }
}

TEST(ScriptPort, WithoutASessionBusThereIsNoPortAndNoWord) {
    struct Case {
        const char* name;
        const char* address;  // null: unset
    };
    const Case cases[] = {
        {"unreachable bus", "unix:path=/nonexistent"},
        {"no bus address, no display, no user bus", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With no address given, a bus can still be found through the runtime folder or the
        // display. These variables are removed so that the second case really has no bus to fall
        // back on.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));  // holds the user bus, if any
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (c.address != nullptr) {
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               QString::fromLatin1(c.address));
        }
        const Finished probe = RunToEnd(QStringLiteral(DORVALE_SCRIPT_PORT_PROBE), {}, environment);
        // Exactly 1, the probe's own answer for no port; a crash or a failed start would give -1.
        EXPECT_EQ(probe.exitCode, 1);
        EXPECT_EQ(probe.output.toStdString(), "");
        EXPECT_EQ(probe.errors.toStdString(), "");
    }
    // The same probe, given the bus, does get its port.
    const Finished probe = RunToEnd(QStringLiteral(DORVALE_SCRIPT_PORT_PROBE), {});
    // Shows that the failures above come from the missing bus and not from the probe itself.
    EXPECT_EQ(probe.exitCode, 0) << probe.errors.toStdString();
    EXPECT_EQ(probe.output.toStdString(), "io.github.dorvale.DORVALE\n");
}

}  // namespace

// The event loop and QProcess need an application object, which GoogleTest's own main would not
// create. It has to exist before the first test runs.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
