// SPDX-License-Identifier: GPL-3.0-or-later
// The save at quit when the list file, a link at its place or its folder is not the user's to
// replace: another user's link (one the kernel refused to follow among them), a folder others
// can change, a write-protected file. Nothing outside the list's folder is written and the
// user's other files keep their bytes. Asked, the user is told why and may fix it and retry;
// where no one can answer (a signal), this run's list goes beside the list, in a new file for
// the user alone, and standard error says where. The other user is an id no account has,
// unique to the test process; giving files to it takes the superuser, so without it the cases
// say so and are skipped.
#include <sys/stat.h>
#include <unistd.h>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "TemporaryFolder.h"
#include "platform/ListView.h"

using namespace steps;

namespace {

namespace fs = std::filesystem;

const std::string kOldFile = "Office| 00:1a:2b:3c:4d:5e\n";
const std::string kAdded = "Added| 00:00:5e:00:53:09";
const std::string kNotes = "my notes\n";
enum Answer : std::size_t { kRetry = 0, kQuitWithoutSaving = 1 };

uid_t Stranger() {
    return static_cast<uid_t>(300000 + ::getpid() % 100000);
}

// The kernel's protected_symlinks rule, which this machine may not have on: in a sticky folder
// that others can write, a link is followed only by its owner or the folder's.
class ProtectedSymlinks : public platform::PosixFileCalls {
  public:
    int open(const char* path, int flags, mode_t mode) override {
        return Refused(path) ? Fail() : PosixFileCalls::open(path, flags, mode);
    }
    int stat(const char* path, struct stat* info) override {
        return Refused(path) ? Fail() : PosixFileCalls::stat(path, info);
    }

  private:
    static int Fail() {
        errno = EACCES;
        return -1;
    }
    static bool Refused(const char* path) {
        struct stat link {};
        struct stat folder {};
        return ::lstat(path, &link) == 0 && S_ISLNK(link.st_mode) &&
               ::stat(fs::path(path).parent_path().c_str(), &folder) == 0 &&
               (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
               link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
    }
};

// The files in bin/ but the list file, with their bytes.
std::map<std::string, std::string> Beside(const fs::path& bin) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(bin)) {
        if (entry.path().filename() != "devlist") {
            files[entry.path().filename().string()] = ReadBytes(entry.path());
        }
    }
    return files;
}

}  // namespace

enum class Planted { KernelRefusedLink, LinkInGroupFolder, FileOfAnotherUser, WriteProtected };
Q_DECLARE_METATYPE(Planted)

class ForeignListTest : public QObject {
    Q_OBJECT

  private slots:
    void neverReplacedInSilence_data();
    void neverReplacedInSilence();
    void writeProtectedListIsSavedOnceUnprotected();
};

void ForeignListTest::neverReplacedInSilence_data() {
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<bool>("signal");   // the run ends on SIGTERM; else the user quits
    QTest::addColumn<QString>("told");  // in the question, or the notice at start
    for (const bool signal : {true, false}) {
        const QByteArray how = signal ? "SIGTERM" : "quit";
        QTest::newRow(how + ", link the kernel refused")
            << Planted::KernelRefusedLink << signal << "the link belongs to another user";
        QTest::newRow(how + ", link in a group's folder")
            << Planted::LinkInGroupFolder << signal << "the link belongs to another user";
        QTest::newRow(how + ", another user's file")
            << Planted::FileOfAnotherUser << signal << "the file belongs to another user";
        QTest::newRow(how + ", write-protected")
            << Planted::WriteProtected << signal << "the file is write-protected";
    }
}

void ForeignListTest::neverReplacedInSilence() {
    QFETCH(Planted, planted);
    QFETCH(bool, signal);
    QFETCH(QString, told);
    if (planted != Planted::WriteProtected && ::geteuid() != 0) {
        QSKIP("only the superuser can make files of another user here");
    }
    TemporaryFolder home;
    WriteBytes(home / "notes.txt", kNotes);
    const fs::path aliases = home / ".bash_aliases";
    ProtectedSymlinks kernel;
    RunningProgram running({.listFile = kOldFile,
                            .noListFile = planted == Planted::KernelRefusedLink ||
                                          planted == Planted::LinkInGroupFolder,
                            .files = &kernel,
                            .beforeStart = [&](const TemporaryProgramFolder& folder) {
                                const fs::path bin = folder.path() / "bin";
                                const fs::path list = folder.listFile();
                                switch (planted) {
                                    case Planted::KernelRefusedLink:
                                        ::chmod(bin.c_str(), 01777);
                                        fs::create_symlink(home / "notes.txt", list);
                                        ::lchown(list.c_str(), Stranger(), Stranger());
                                        break;
                                    case Planted::LinkInGroupFolder:
                                        ::chown(bin.c_str(), ::geteuid(), Stranger());
                                        ::chmod(bin.c_str(), 0775);
                                        fs::create_symlink(aliases, list);
                                        ::lchown(list.c_str(), Stranger(), Stranger());
                                        break;
                                    case Planted::FileOfAnotherUser:
                                        ::chown(list.c_str(), Stranger(), Stranger());
                                        break;
                                    case Planted::WriteProtected:
                                        ::chmod(list.c_str(), 0444);
                                        break;
                                }
                            }});
    const fs::path bin = running.folder().path() / "bin";
    const auto listBefore = fs::symlink_status(running.folder().listFile());
    if (planted == Planted::KernelRefusedLink) {
        // Told at once that it could not be read.
        QCOMPARE(running.requester().notices.size(), std::size_t(1));
        QVERIFY2(running.requester().notices[0].find(std::strerror(EACCES)) != std::string::npos,
                 running.requester().notices[0].c_str());
    }
    running.program().objects.DeviceListView->insert(kAdded, 0);

    std::ostringstream errors;
    std::streambuf* const standardError = std::cerr.rdbuf(errors.rdbuf());
    int status = 0;
    if (signal) {
        running.requester().answers = {0, 0, 0};  // would replace or retry, were anyone asked
        ::raise(SIGTERM);
        status = running.runUntilQuit();
    } else {
        // Replace the file (where asked about one that could not be read), then quit without
        // saving once told why it cannot be saved.
        running.requester().answers = planted == Planted::KernelRefusedLink
                                          ? std::deque<std::size_t>{0, kQuitWithoutSaving}
                                          : std::deque<std::size_t>{kQuitWithoutSaving};
        status = running.quit();
    }
    std::cerr.rdbuf(standardError);

    // The user's other files keep their bytes; nothing new is made outside bin/.
    QCOMPARE(ReadBytes(home / "notes.txt"), kNotes);
    QVERIFY(!fs::exists(fs::symlink_status(aliases)));
    QCOMPARE(NamesIn(home.path()), std::set<std::string>{"notes.txt"});
    // The list's place is as it was.
    QCOMPARE(fs::symlink_status(running.folder().listFile()).type(), listBefore.type());
    if (!fs::is_symlink(running.folder().listFile())) {
        QCOMPARE(ReadBytes(running.folder().listFile()), kOldFile);
    }
    const auto beside = Beside(bin);
    if (signal) {
        // This run's list survives beside the list, for the user alone, and standard error
        // says where.
        QCOMPARE(status, 0);
        QCOMPARE(running.requester().questions, std::vector<std::string>{});
        QCOMPARE(beside.size(), std::size_t(1));
        const std::string name = beside.begin()->first;
        QVERIFY2(name.starts_with("devlist.this-run."), name.c_str());
        QCOMPARE(beside.begin()->second,
                 kAdded + "\n" +
                     (planted == Planted::KernelRefusedLink || planted == Planted::LinkInGroupFolder
                          ? ""
                          : kOldFile));
        struct stat info {};
        QCOMPARE(::lstat((bin / name).c_str(), &info), 0);
        QCOMPARE(info.st_uid, ::geteuid());
        QCOMPARE(info.st_mode & 07777, 0600u);
        QVERIFY2(errors.str().find((bin / name).string()) != std::string::npos,
                 errors.str().c_str());
        return;
    }
    // Asked, the user hears why, and chose to quit without saving: nothing was written.
    QCOMPARE(status, 1);
    const std::vector<std::string>& questions = running.requester().questions;
    QVERIFY(!questions.empty());
    QVERIFY2(questions.back().find(told.toStdString()) != std::string::npos,
             questions.back().c_str());
    QVERIFY2(questions.back().find("could not be saved") != std::string::npos,
             questions.back().c_str());
    QCOMPARE(beside.size(), std::size_t(0));
}

// Told that the list is write-protected, the user lifts the protection and retries: the list
// is saved, and keeps the permissions it has now.
void ForeignListTest::writeProtectedListIsSavedOnceUnprotected() {
    RunningProgram running({.listFile = kOldFile, .beforeStart = [](const auto& folder) {
                                ::chmod(folder.listFile().c_str(), 0444);
                            }});
    running.program().objects.DeviceListView->insert(kAdded, 0);
    const fs::path list = running.folder().listFile();
    running.requester().whenAsked = [list] { ::chmod(list.c_str(), 0644); };
    running.requester().answers = {kRetry};
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.requester().questions.size(), std::size_t(1));
    QVERIFY2(running.requester().questions[0].find("write-protected") != std::string::npos,
             running.requester().questions[0].c_str());
    QCOMPARE(running.folder().readListFile(), kAdded + "\n" + kOldFile);
    struct stat info {};
    QCOMPARE(::stat(list.c_str(), &info), 0);
    QCOMPARE(info.st_mode & 07777, 0644u);
}

QTEST_APPLESS_MAIN(ForeignListTest)
#include "ForeignListTest.moc"
