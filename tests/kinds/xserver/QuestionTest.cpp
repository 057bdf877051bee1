// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own questions and notices as the user meets them, on a real X server: Return
// takes the safe answer and Escape calls the quit off. A session that ends while a question is
// shown leaves one line on standard error of what was done, not the question no one can answer. A
// list file that cannot be read, a named pipe or a folder among them, is told over the window
// without a hang, and kept at quit unless the user chooses otherwise; another program's change is
// kept unless the user replaces it.
#include <sys/stat.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>

#include "FaultyFileCalls.h"
#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "XServer.h"
#include "platform/Application.h"
#include "platform/Window.h"

using namespace steps;

namespace {

const std::string kOldFile = "Office| 00:1a:2b:3c:4d:5e\nLamp| 00:11:22:33:44:55\n";
const std::string kNewFile = "Lamp| 00:11:22:33:44:55\n";

QMessageBox* Shown(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (box != nullptr && box->objectName() == QLatin1String(name) && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Runs `act` with the next question once it is on the screen.
void WhenAsked(std::function<void(QMessageBox*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        if (QMessageBox* question = Shown("Requester")) {
            poll->deleteLater();
            act(question);
        }
    });
    poll->start(10);
}

// Presses `key` in the next question once it is on the screen, and hands over its text.
void AnswerNextQuestionWith(Qt::Key key, QString& text) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, key, &text] {
        if (QMessageBox* question = Shown("Requester")) {
            text = question->text();
            poll->deleteLater();
            QTest::keyClick(question, key);
        }
    });
    poll->start(10);
}

// Clicks the answer labelled `label` in the next question once it is on the screen, and hands
// over its text.
void ClickInNextQuestion(const QString& label, QString& text) {
    WhenAsked([label, &text](QMessageBox* question) {
        text = question->text();
        for (QAbstractButton* button : question->buttons()) {
            if (button->text().remove(u'&') == label) {
                button->click();
                return;
            }
        }
        QFAIL(qPrintable("no answer " + label + " in " + question->text()));
    });
}

std::size_t FilesIn(const std::filesystem::path& folder) {
    return std::size_t(std::distance(std::filesystem::directory_iterator(folder),
                                     std::filesystem::directory_iterator()));
}

}  // namespace

enum class Unreadable { OpenRefused, NamedPipe, Folder };
Q_DECLARE_METATYPE(Unreadable)
enum class AtQuit { ChangedOnDisk, SaveFails, FileUnreadable };
Q_DECLARE_METATYPE(AtQuit)

class QuestionTest : public QObject {
    Q_OBJECT

  private slots:
    void unreadableFileIsToldAndKept_data();
    void unreadableFileIsToldAndKept();
    void changedFileIsKeptByDefault();
    void escapeCallsAFailedQuitOff();
    void sessionEndDuringAQuestionSaysWhatWasDone_data();
    void sessionEndDuringAQuestionSaysWhatWasDone();
};

void QuestionTest::unreadableFileIsToldAndKept_data() {
    QTest::addColumn<Unreadable>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused, Return")
        << Unreadable::OpenRefused << int(Qt::Key_Return) << "Permission denied";
    QTest::newRow("refused, Escape")
        << Unreadable::OpenRefused << int(Qt::Key_Escape) << "Permission denied";
    QTest::newRow("named pipe, Return")
        << Unreadable::NamedPipe << int(Qt::Key_Return) << "named pipe";
    QTest::newRow("folder, Return") << Unreadable::Folder << int(Qt::Key_Return) << "folder";
}

void QuestionTest::unreadableFileIsToldAndKept() {
    QFETCH(Unreadable, kind);
    QFETCH(int, key);
    QFETCH(QString, reason);
    FaultyFileCalls refusing;
    refusing.failCall(FileCall::Open, EACCES, 0, 1);
    const bool refused = kind == Unreadable::OpenRefused;
    // The pipe and the folder are made before the start, in the folder the program gets.
    RunningProgram running({.listFile = kOldFile,
                            .noListFile = !refused,
                            .files = refused ? &refusing : nullptr,
                            .noRequester = true,
                            .beforeStart = [kind](const TemporaryProgramFolder& folder) {
                                if (kind == Unreadable::NamedPipe) {
                                    ::mkfifo(folder.listFile().c_str(), 0600);
                                } else if (kind == Unreadable::Folder) {
                                    std::filesystem::create_directory(folder.listFile());
                                }
                            }});
    QCOMPARE(running.started(), ErrNone);  // no hang on the way here
    QTRY_VERIFY(Shown("Notice") != nullptr);
    QMessageBox* notice = Shown("Notice");
    QVERIFY(running.program().objects.MainWindow->isOpen());
    QVERIFY2(notice->text().contains(QString::fromStdString(running.folder().listFile().string())),
             qPrintable(notice->text()));
    QVERIFY2(notice->text().contains(reason), qPrintable(notice->text()));
    notice->button(QMessageBox::Ok)->click();

    running.program().objects.DeviceListView->insert("New| 00:00:5e:00:53:01", 0);
    QString question;
    AnswerNextQuestionWith(Qt::Key(key), question);
    // Neither Return nor Escape drops the new device: both call the quit off. The window is
    // still there, and the user quits again, this time choosing to quit without saving.
    bool backInTheProgram = false;
    QString again;
    auto* after = new QTimer;
    QObject::connect(after, &QTimer::timeout, after, [&, after] {
        if (!question.isEmpty() && Shown("Requester") == nullptr) {
            after->deleteLater();
            backInTheProgram = running.program().objects.MainWindow->isOpen();
            ClickInNextQuestion(QStringLiteral("Quit without saving"), again);
            running.program().objects.App->returnId(platform::Application::kReturnIdQuit);
        }
    });
    after->start(10);
    QCOMPARE(running.quit(), 0);
    QVERIFY2(question.contains("did not come from that file"), qPrintable(question));
    QVERIFY(backInTheProgram);
    QVERIFY2(again.contains("did not come from that file"), qPrintable(again));
    const std::filesystem::path list = running.folder().listFile();
    switch (kind) {
        case Unreadable::OpenRefused:
            QCOMPARE(running.folder().readListFile(), kOldFile);
            break;
        case Unreadable::NamedPipe:
            QVERIFY(std::filesystem::is_fifo(list));
            break;
        case Unreadable::Folder:
            QVERIFY(std::filesystem::is_directory(list));
            break;
    }
    QCOMPARE(FilesIn(running.folder().path() / "bin"), std::size_t(1));
}

void QuestionTest::changedFileIsKeptByDefault() {
    RunningProgram running({.listFile = kOldFile, .noRequester = true});
    running.program().objects.DeviceListView->remove(0);
    running.folder().writeListFile("Theirs| 00:00:5e:00:53:0a\n");
    QString question;
    AnswerNextQuestionWith(Qt::Key_Return, question);
    QCOMPARE(running.quit(), 0);
    QVERIFY2(question.contains("Another program changed"), qPrintable(question));
    QCOMPARE(running.folder().readListFile(), "Theirs| 00:00:5e:00:53:0a\n");
    QCOMPARE(FilesIn(running.folder().path() / "bin"), std::size_t(2));  // and this list beside
}

void QuestionTest::escapeCallsAFailedQuitOff() {
    FaultyFileCalls files;
    files.failCall(FileCall::Rename, EIO, 0, 1);
    RunningProgram running({.listFile = kOldFile, .files = &files, .noRequester = true});
    running.program().objects.DeviceListView->remove(0);
    platform::Application* app = running.program().objects.App;
    QString question;
    AnswerNextQuestionWith(Qt::Key_Escape, question);
    bool backInTheProgram = false;
    // After the question is gone, the window is still there; the user quits again.
    auto* after = new QTimer;
    QObject::connect(after, &QTimer::timeout, after, [&, after] {
        if (!question.isEmpty() && Shown("Requester") == nullptr) {
            after->deleteLater();
            backInTheProgram = running.program().objects.MainWindow->isOpen();
            app->returnId(platform::Application::kReturnIdQuit);
        }
    });
    after->start(10);
    QCOMPARE(running.quit(), 0);
    QVERIFY2(question.contains("could not be saved"), qPrintable(question));
    QVERIFY(backInTheProgram);
    QCOMPARE(running.folder().readListFile(), kNewFile);
}

void QuestionTest::sessionEndDuringAQuestionSaysWhatWasDone_data() {
    QTest::addColumn<AtQuit>("atQuit");
    QTest::addColumn<QString>("done");  // what the line on standard error says
    QTest::addColumn<int>("status");
    QTest::newRow("changed on disk") << AtQuit::ChangedOnDisk << "was saved as" << 0;
    QTest::newRow("save fails") << AtQuit::SaveFails
                                << "could not be saved, and the list file on disk is unchanged"
                                << 1;
    QTest::newRow("unreadable file") << AtQuit::FileUnreadable << "was saved as" << 0;
}

void QuestionTest::sessionEndDuringAQuestionSaysWhatWasDone() {
    QFETCH(AtQuit, atQuit);
    QFETCH(QString, done);
    QFETCH(int, status);
    FaultyFileCalls files;
    if (atQuit == AtQuit::SaveFails) {
        files.failCall(FileCall::Rename, EIO);
    } else if (atQuit == AtQuit::FileUnreadable) {
        files.failCall(FileCall::Open, EACCES, 0, 1);
    }
    RunningProgram running({.listFile = kOldFile, .files = &files, .noRequester = true});
    if (atQuit == AtQuit::FileUnreadable) {
        QTRY_VERIFY(Shown("Notice") != nullptr);
        Shown("Notice")->button(QMessageBox::Ok)->click();
        running.program().objects.DeviceListView->insert("New| 00:00:5e:00:53:01", 0);
    } else {
        running.program().objects.DeviceListView->remove(0);
    }
    if (atQuit == AtQuit::ChangedOnDisk) {
        running.folder().writeListFile("Theirs| 00:00:5e:00:53:0a\n");
    }
    // The session ends while the question is on the screen.
    QString question;
    WhenAsked([&question](QMessageBox* shown) {
        question = shown->text();
        ::raise(SIGTERM);
    });
    std::ostringstream errors;
    std::streambuf* const standardError = std::cerr.rdbuf(errors.rdbuf());
    const int ended = running.quit();
    std::cerr.rdbuf(standardError);
    QCOMPARE(ended, status);
    QVERIFY(!question.isEmpty());
    const QString said = QString::fromStdString(errors.str());
    QVERIFY2(said.endsWith(u'\n') && said.count(u'\n') == 1, qPrintable(said));
    QVERIFY2(said.startsWith(QStringLiteral("Dorvale: ")), qPrintable(said));
    QVERIFY2(said.contains(done), qPrintable(said));
    QVERIFY2(!said.contains(question.section(QStringLiteral("\n\n"), 0, 0)),
             qPrintable(said + " repeats the question " + question));
}

int main(int argc, char** argv) {
    // A display of this test's own, for the real dialogs.
    session::XServer server;
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QuestionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "QuestionTest.moc"
