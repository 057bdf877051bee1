// SPDX-License-Identifier: GPL-3.0-or-later
// How a run ends when it is not the user's choice, and how the user can call a quit off. A
// signal ends the run through the quit path with nobody asked: the list is saved, or, where the
// file could not be read or another program changed it, put beside it; a failed save is told on
// standard error and leaves the file whole. A key-pressed button acts on the selection of the
// moment its key is pressed.
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "FaultyFileCalls.h"
#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/Window.h"

using namespace steps;

namespace {

const std::string kOldFile = "Office| 00:1a:2b:3c:4d:5e\nLamp| 00:11:22:33:44:55\n";
const std::string kNewFile = "Lamp| 00:11:22:33:44:55\n";
const std::string kOtherFile = "Other| 00:00:5e:00:53:01\n";

void RemoveFirstEntry() {
    ClickEntry(0);
    Click("RemoveButton");
    QCOMPARE(List()->model()->rowCount(), 1);
}

// The files in bin/ but the list file, with their bytes.
std::map<std::string, std::string> Beside(const TemporaryProgramFolder& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "bin")) {
        const std::string name = entry.path().filename().string();
        if (name != "devlist") {
            std::ifstream in(entry.path(), std::ios::binary);
            files[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

}  // namespace

enum class Before { Nothing, SaveFails, OtherProgramWrites, FileUnreadable };
Q_DECLARE_METATYPE(Before)

class EndingTest : public QObject {
    Q_OBJECT

  private slots:
    void signalEndsTheRunWithoutAQuestion_data();
    void signalEndsTheRunWithoutAQuestion();
    void secondSignalChangesNothing();
    void failedSaveCanBeCalledOff();
    void questionsAboutTheFileCanBeCalledOff_data();
    void questionsAboutTheFileCanBeCalledOff();
    void keyPressedButtonActsOnTheSelectionOfItsMoment();
};

void EndingTest::signalEndsTheRunWithoutAQuestion_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<Before>("before");
    QTest::addColumn<QString>("listFile");  // the list file after the end
    QTest::addColumn<QString>("beside");    // what went beside it; empty: nothing
    QTest::addColumn<int>("status");
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        const QByteArray name = strsignal(signal);
        QTest::newRow(name + ", saved") << signal << Before::Nothing << text(kNewFile) << "" << 0;
        QTest::newRow(name + ", save fails")
            << signal << Before::SaveFails << text(kOldFile) << "" << 1;
        QTest::newRow(name + ", changed on disk")
            << signal << Before::OtherProgramWrites << text(kOtherFile) << text(kNewFile) << 0;
    }
    QTest::newRow("SIGTERM, unreadable file")
        << SIGTERM << Before::FileUnreadable << text(kOldFile) << "Added| 00:00:5e:00:53:09\n"
        << 0;
}

void EndingTest::signalEndsTheRunWithoutAQuestion() {
    QFETCH(int, signal);
    QFETCH(Before, before);
    QFETCH(QString, listFile);
    QFETCH(QString, beside);
    QFETCH(int, status);
    FaultyFileCalls files;
    if (before == Before::SaveFails) {
        files.failCall(FileCall::Rename, EIO);
    } else if (before == Before::FileUnreadable) {
        files.failCall(FileCall::Open, EACCES, 0, 1);
    }
    RunningProgram running({.listFile = kOldFile, .files = &files});
    if (before == Before::FileUnreadable) {
        running.program().objects.DeviceListView->insert("Added| 00:00:5e:00:53:09", 0);
    } else {
        RemoveFirstEntry();
    }
    if (before == Before::OtherProgramWrites) {
        running.folder().writeListFile(kOtherFile);
    }
    running.requester().answers = {0, 0, 0};  // would replace or retry, were anyone asked
    ::raise(signal);
    QCOMPARE(running.runUntilQuit(), status);
    QCOMPARE(running.requester().questions, std::vector<std::string>{});
    QCOMPARE(running.folder().readListFile(), listFile.toStdString());
    const auto others = Beside(running.folder());
    if (beside.isEmpty()) {
        QCOMPARE(others.size(), std::size_t(0));
    } else {
        QCOMPARE(others.size(), std::size_t(1));
        QVERIFY2(others.begin()->first.starts_with("devlist.this-run."),
                 others.begin()->first.c_str());
        QCOMPARE(others.begin()->second, beside.toStdString());
    }
}

void EndingTest::secondSignalChangesNothing() {
    RunningProgram running({.listFile = kOldFile});
    RemoveFirstEntry();
    // The second arrives before the loop has looked: one end, one save.
    ::raise(SIGTERM);
    ::raise(SIGINT);
    QCOMPARE(running.runUntilQuit(), 0);
    QCOMPARE(running.folder().readListFile(), kNewFile);
    const auto saves = std::count(running.trace().begin(), running.trace().end(), "save list");
    QCOMPARE(saves, 1);
}

void EndingTest::failedSaveCanBeCalledOff() {
    FaultyFileCalls files;
    files.failCall(FileCall::Rename, EIO, 0, 1);
    RunningProgram running({.listFile = kOldFile, .files = &files});
    RemoveFirstEntry();
    platform::Application* app = running.program().objects.App;
    bool openAfterCancel = false;
    running.requester().whenAsked = [&] {
        // Once back in the program, the user looks and quits again.
        QTimer::singleShot(0, [&] {
            openAfterCancel = running.program().objects.MainWindow->isOpen();
            app->returnId(platform::Application::kReturnIdQuit);
        });
    };
    running.requester().answers = {2};  // Cancel
    QCOMPARE(running.quit(), 0);
    QVERIFY(openAfterCancel);
    QCOMPARE(running.requester().questions.size(), std::size_t(1));
    QCOMPARE(running.folder().readListFile(), kNewFile);
}

void EndingTest::questionsAboutTheFileCanBeCalledOff_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<QString>("asked");     // what the question says
    QTest::addColumn<QString>("listFile");  // the list file after the second quit
    QTest::newRow("unreadable file") << Before::FileUnreadable << "did not come from that file"
                                     << QString::fromStdString(kOldFile);
    QTest::newRow("changed on disk") << Before::OtherProgramWrites << "Another program changed"
                                     << QString::fromStdString(kOtherFile);
}

void EndingTest::questionsAboutTheFileCanBeCalledOff() {
    QFETCH(Before, before);
    QFETCH(QString, asked);
    QFETCH(QString, listFile);
    FaultyFileCalls files;
    if (before == Before::FileUnreadable) {
        files.failCall(FileCall::Open, EACCES, 0, 1);
    }
    RunningProgram running({.listFile = kOldFile, .files = &files});
    running.program().objects.DeviceListView->insert("Added| 00:00:5e:00:53:09", 0);
    if (before == Before::OtherProgramWrites) {
        running.folder().writeListFile(kOtherFile);
    }
    platform::Application* app = running.program().objects.App;
    bool openAfterCancel = false;
    bool fileAsItWas = false;
    running.requester().whenAsked = [&] {
        if (running.requester().questions.size() == 1) {
            // Once back in the program, the user looks and quits again.
            QTimer::singleShot(0, [&] {
                openAfterCancel = running.program().objects.MainWindow->isOpen();
                fileAsItWas = running.folder().readListFile() ==
                              (before == Before::OtherProgramWrites ? kOtherFile : kOldFile);
                app->returnId(platform::Application::kReturnIdQuit);
            });
        }
    };
    running.requester().answers = {2, 1};  // Cancel, then keep the file
    QCOMPARE(running.quit(), 0);
    QVERIFY(openAfterCancel);
    QVERIFY(fileAsItWas);
    const std::vector<std::string>& questions = running.requester().questions;
    QCOMPARE(questions.size(), std::size_t(2));
    QVERIFY2(QString::fromStdString(questions[0]).contains(asked), questions[0].c_str());
    QCOMPARE(questions[1], questions[0]);
    // Each time with Cancel, the way back, as its last answer.
    const std::vector<std::string>& offered = running.requester().offered;
    QCOMPARE(offered.size(), std::size_t(6));
    QCOMPARE(offered[2], "Cancel");
    QCOMPARE(offered[5], "Cancel");
    QCOMPARE(running.folder().readListFile(), listFile.toStdString());
}

void EndingTest::keyPressedButtonActsOnTheSelectionOfItsMoment() {
    RunningProgram running({.listFile = kOldFile});
    QWidget* main = RunningProgram::find<QWidget>("MainWindow");
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    ClickEntry(0);
    auto* remove = RunningProgram::find<QPushButton>("RemoveButton");
    // Alt and the button's key, then at once another entry: the one selected at the key goes.
    QTest::keyClick(main, Qt::Key_R, Qt::AltModifier);
    QCOMPARE(Entries(running), std::vector<std::string>{"Lamp| 00:11:22:33:44:55"});
    ClickEntry(0);
    // Nothing of the key is left to fire later.
    QVERIFY(!remove->isDown());
    QCoreApplication::processEvents();
    QCOMPARE(Entries(running), std::vector<std::string>{"Lamp| 00:11:22:33:44:55"});
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.folder().readListFile(), kNewFile);
}

QTEST_APPLESS_MAIN(EndingTest)
#include "EndingTest.moc"
