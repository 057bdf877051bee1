// SPDX-License-Identifier: GPL-3.0-or-later
// Saving at quit when the list file cannot be written, or could not be read at start: the user
// is asked, and at the moment of the question the list file on disk is the old one, byte for
// byte, with nothing beside it; the file on disk is never lost. A list that did not change is
// not written at all.
#include <sys/stat.h>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "FaultyFileCalls.h"
#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "TemporaryFolder.h"

using namespace steps;

namespace {

// Drives a whole program run for each test: set a fault, start the program, change the list, queue
// the answers, then call quit(). What the user was told, the exit status and the bytes in bin/ are
// compared afterwards, and some tests also look at the folder while the question is open, through
// the requester's whenAsked hook. The FaultyFileCalls object is handed over by pointer, so it is
// declared before the RunningProgram and outlives it. The point at which a fault is set matters:
// before the start it can hit the reading of the list, after it only the save.
const std::string kOldFile = "Office| 00:1a:2b:3c:4d:5e\nLamp| 00:11:22:33:44:55\n";
const std::string kNewFile = "Lamp| 00:11:22:33:44:55\n";
// Positions of the answers in the question about a failed save. The underlying type is that of the
// requester's queue, so the names can go straight into it.
enum Answer : std::size_t { kRetry = 0, kQuitWithoutSaving = 1 };

// The change the quit is to save: Office removed.
void RemoveFirstEntry() {
    // Entry 0 is Office, so the list that is left is exactly kNewFile.
    ClickEntry(0);
    Click("RemoveButton");
}

// Compares the whole set of names, so a leftover temporary file fails it just as a missing list
// file does.
bool OnlyTheListIn(const TemporaryProgramFolder& folder) {
    return NamesIn(folder.path() / "bin") == std::set<std::string>{"devlist"};
}

// The data tables hold QList<int>, the requester takes a deque of positions. An empty list gives
// an empty queue, which means that no one answers.
std::deque<std::size_t> Answers(const QList<int>& answers) {
    return {answers.begin(), answers.end()};
}

}  // namespace

enum class Cause { RenameFailsOnce, FolderGoneUntilAsked };
// Data columns carry their values by meta type, so each enum used in one is declared here. The
// macro has to stand at global scope, so the enums cannot move into the unnamed namespace above.
Q_DECLARE_METATYPE(Cause)
enum class Meanwhile { Nothing, OtherProgramWrites, FileUnreadable, NoFile };
Q_DECLARE_METATYPE(Meanwhile)
Q_DECLARE_METATYPE(FileCall)

class SaveTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test pairs the slots by name: the one ending in _data fills the table, then its partner
    // runs once for each row. Renaming one without the other breaks the pair.
    void retryAfterTheCauseIsGoneSaves_data();
    void retryAfterTheCauseIsGoneSaves();
    void notSavingLeavesTheOldFile_data();
    void notSavingLeavesTheOldFile();
    void unchangedListLeavesTheFileAlone_data();
    void unchangedListLeavesTheFileAlone();
    void unreadableFileIsReplacedOnlyWhenAgreed_data();
    void unreadableFileIsReplacedOnlyWhenAgreed();
    void unflushedFolderSaysTheListIsInPlace();
    void everyCutOfTheWritesIsToldAndLosesNothing_data();
    void everyCutOfTheWritesIsToldAndLosesNothing();
    void eachFailedStepIsToldAndLosesNothing_data();
    void eachFailedStepIsToldAndLosesNothing();
};

void SaveTest::retryAfterTheCauseIsGoneSaves_data() {
    QTest::addColumn<Cause>("cause");
    QTest::newRow("rename fails once") << Cause::RenameFailsOnce;
    QTest::newRow("bin/ gone until the question") << Cause::FolderGoneUntilAsked;
}

void SaveTest::retryAfterTheCauseIsGoneSaves() {
    QFETCH(Cause, cause);
    FaultyFileCalls files;
    // Zero calls pass first, then one fails, so the retry's rename works. In the row with the
    // missing folder this fault has no effect, as the program is not given `files`.
    files.failCall(FileCall::Rename, EIO, 0, 1);
    RunningProgram running(
        {.listFile = kOldFile, .files = cause == Cause::RenameFailsOnce ? &files : nullptr});
    RemoveFirstEntry();
    const std::filesystem::path bin = running.folder().path() / "bin";
    if (cause == Cause::FolderGoneUntilAsked) {
        // Takes the list file away with its folder. The hook brings back only an empty folder, so
        // kNewFile at the end can only come from the retried save.
        std::filesystem::remove_all(bin);
        running.requester().whenAsked = [bin] { std::filesystem::create_directory(bin); };
    }
    running.requester().answers = {0};  // Retry
    // Status 0, although the first attempt failed: what counts is how the last one ended.
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.requester().questions.size(), std::size_t(1));
    QVERIFY(running.requester().questions[0].find("could not be saved") != std::string::npos);
    QCOMPARE(running.folder().readListFile(), kNewFile);
}

void SaveTest::notSavingLeavesTheOldFile_data() {
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("noRequester");
    QTest::addColumn<int>("questions");
    QTest::newRow("quit without saving") << QList<int>{1} << false << 1;
    // Every attempt ends in a question: the first save and two retries make three, and the last
    // answer gives up.
    QTest::newRow("retry twice, then quit") << QList<int>{0, 0, 1} << false << 3;
    QTest::newRow("no one answers") << QList<int>{} << false << 1;
    // Without a requester no question is recorded, yet the outcome must be the same as when a
    // question goes unanswered.
    QTest::newRow("no one can answer offscreen") << QList<int>{} << true << 0;
}

void SaveTest::notSavingLeavesTheOldFile() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, noRequester);
    QFETCH(int, questions);
    FaultyFileCalls files;
    // With no counts given, each rename fails from here on, so no number of retries can save the
    // list.
    files.failCall(FileCall::Rename, EIO);
    RunningProgram running({.listFile = kOldFile, .files = &files, .noRequester = noRequester});
    RemoveFirstEntry();
    running.requester().answers = Answers(answers);
    // Returns at all: a question no one answers does not hang the quit. The status tells that
    // the list was not saved.
    QCOMPARE(running.quit(), 1);
    QCOMPARE(running.requester().questions.size(), std::size_t(questions));
    QCOMPARE(running.folder().readListFile(), kOldFile);
    // Nor is a temporary file left beside it.
    QCOMPARE(std::distance(std::filesystem::directory_iterator(running.folder().path() / "bin"),
                           std::filesystem::directory_iterator()),
             1L);
}

void SaveTest::unchangedListLeavesTheFileAlone_data() {
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<QString>("listFile");  // the list file after the end; empty: none
    QTest::newRow("file as read") << Meanwhile::Nothing << QString::fromStdString(kOldFile);
    QTest::newRow("another program saved meanwhile")
        << Meanwhile::OtherProgramWrites << "Theirs| 00:00:5e:00:53:0a\n";
    QTest::newRow("file unreadable at start")
        << Meanwhile::FileUnreadable << QString::fromStdString(kOldFile);
    // The first quit makes the list file, empty, as a first save does.
    QTest::newRow("no file") << Meanwhile::NoFile << QString();
}

void SaveTest::unchangedListLeavesTheFileAlone() {
    QFETCH(Meanwhile, meanwhile);
    QFETCH(QString, listFile);
    FaultyFileCalls files;
    if (meanwhile == Meanwhile::FileUnreadable) {
        files.failCall(FileCall::Open, EACCES, 0, 1);
    }
    RunningProgram running(
        {.listFile = kOldFile, .noListFile = meanwhile == Meanwhile::NoFile, .files = &files});
    if (meanwhile == Meanwhile::OtherProgramWrites) {
        running.folder().writeListFile(listFile.toStdString());
    }
    struct stat before {};
    const bool there = ::stat(running.folder().listFile().c_str(), &before) == 0;
    running.requester().answers = {0, 0};  // would replace, were anyone asked
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.requester().questions, std::vector<std::string>{});
    if (listFile.isEmpty()) {
        QCOMPARE(running.folder().readListFile(), std::string());
        QVERIFY(OnlyTheListIn(running.folder()));
        return;
    }
    QCOMPARE(running.folder().readListFile(), listFile.toStdString());
    QVERIFY(OnlyTheListIn(running.folder()));
    // Not even written again with the same bytes.
    struct stat after {};
    QCOMPARE(::stat(running.folder().listFile().c_str(), &after), 0);
    QVERIFY(there);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

void SaveTest::unreadableFileIsReplacedOnlyWhenAgreed_data() {
    QTest::addColumn<FileCall>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("replaced");
    const FileCall open = FileCall::Open;
    const FileCall read = FileCall::Read;
    // In this question answer 0 agrees to replace the file and 1 keeps it, so the named answers
    // for a failed save do not fit here.
    QTest::newRow("open refused, keep") << open << EACCES << QList<int>{1} << false;
    QTest::newRow("read fails, keep") << read << EIO << QList<int>{1} << false;
    QTest::newRow("open refused, no one answers") << open << EACCES << QList<int>{} << false;
    QTest::newRow("open refused, replace") << open << EACCES << QList<int>{0} << true;
    QTest::newRow("read fails, replace") << read << EIO << QList<int>{0} << true;
}

void SaveTest::unreadableFileIsReplacedOnlyWhenAgreed() {
    QFETCH(FileCall, call);
    QFETCH(int, error);
    QFETCH(QList<int>, answers);
    QFETCH(bool, replaced);
    // Only the first call fails: the one of the start-up read.
    FaultyFileCalls files;
    files.failCall(call, error, 0, 1);
    RunningProgram running({.listFile = kOldFile, .files = &files});
    QCOMPARE(List()->model()->rowCount(), 0);
    // Told at once: which file, why, and that it is kept.
    const std::vector<std::string>& notices = running.requester().notices;
    QCOMPARE(notices.size(), std::size_t(1));
    QVERIFY2(notices[0].find(running.folder().listFile().string()) != std::string::npos,
             notices[0].c_str());
    QVERIFY2(notices[0].find(std::strerror(error)) != std::string::npos, notices[0].c_str());
    QVERIFY2(notices[0].find("kept") != std::string::npos, notices[0].c_str());
    // Makes the list differ from what the start left, which was empty. Without a change the quit
    // would neither ask nor write.
    running.program().objects.DeviceListView->insert("New| 00:00:00:00:00:01", 0);
    running.requester().answers = Answers(answers);
    // Status 0 in every row, also where the file is kept and the new entry is dropped. A save that
    // was tried and failed ends with 1 instead.
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.requester().questions.size(), std::size_t(1));
    QCOMPARE(running.folder().readListFile(), replaced ? "New| 00:00:00:00:00:01\n" : kOldFile);
    // Replaced, the file that could not be read is kept beside, its bytes as they were.
    const std::set<std::string> names = NamesIn(running.folder().path() / "bin");
    QCOMPARE(names.size(), std::size_t(replaced ? 2 : 1));
    if (replaced) {
        // The set is sorted and "devlist" is a prefix of the other name, so it comes first and the
        // kept file is the second element.
        const std::string kept = *std::next(names.begin());
        QVERIFY2(kept.starts_with("devlist.unreadable."), kept.c_str());
        QCOMPARE(ReadBytes(running.folder().path() / "bin" / kept), kOldFile);
    }
}

// The new list is in place once renamed; only flushing the folder failed. The user hears that
// it may not be safe on disk yet, not that it is unchanged.
void SaveTest::unflushedFolderSaysTheListIsInPlace() {
    // The list file's own flush works; the folder's, right after the rename, fails.
    FaultyFileCalls files;
    files.failCall(FileCall::Fsync, EIO, 1, 1);
    RunningProgram running({.listFile = kOldFile, .files = &files});
    RemoveFirstEntry();
    running.requester().answers = {kQuitWithoutSaving};
    // The answer is to quit without another try, yet the status is 0, because the new list already
    // stands under its name.
    QCOMPARE(running.quit(), 0);
    const std::vector<std::string>& questions = running.requester().questions;
    QCOMPARE(questions.size(), std::size_t(1));
    QVERIFY2(questions[0].find("was saved, but may not be safe") != std::string::npos,
             questions[0].c_str());
    QVERIFY2(questions[0].find("unchanged") == std::string::npos, questions[0].c_str());
    QCOMPARE(running.folder().readListFile(), kNewFile);
    QVERIFY(OnlyTheListIn(running.folder()));
}

// Each retry below meets the next fault, so one quit goes through all of them.
void SaveTest::everyCutOfTheWritesIsToldAndLosesNothing_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("told");
    QTest::newRow("disk full") << ENOSPC << ENOSPC;
    QTest::newRow("input/output error") << EIO << EIO;
    // Error 0 is a write that gets no further without giving a reason. The user is then told the
    // text of ENOSPC, so `told` differs from `error` in this row only.
    QTest::newRow("no progress") << 0 << ENOSPC;
}

void SaveTest::everyCutOfTheWritesIsToldAndLosesNothing() {
    QFETCH(int, error);
    QFETCH(int, told);
    FaultyFileCalls files;
    RunningProgram running({.listFile = kOldFile, .files = &files});
    RemoveFirstEntry();

    std::size_t cut = 0;
    std::size_t wholeAtEveryQuestion = 0;
    files.failWritesAfter(cut, error);
    running.requester().whenAsked = [&] {
        // Looked at while the question is open, since after the quit only the final state could be
        // seen.
        if (running.folder().readListFile() == kOldFile && OnlyTheListIn(running.folder())) {
            ++wholeAtEveryQuestion;
        }
        // kNewFile has 24 bytes, so the cuts run from 0 to 23. Question 1 moves the cut from 0 to
        // 1, question 23 sets it to 23, and question 24 lifts the fault, so the 25th attempt
        // saves.
        if (++cut < kNewFile.size()) {
            files.failWritesAfter(cut, error);
        } else {
            files.heal();
        }
    };
    // One retry for each cut. With fewer the quit would end before the fault is lifted.
    running.requester().answers = std::deque<std::size_t>(kNewFile.size(), kRetry);
    QCOMPARE(running.quit(), 0);

    const std::vector<std::string>& questions = running.requester().questions;
    QCOMPARE(questions.size(), kNewFile.size());
    // Equal to the number of questions only if the old file was whole and alone at every single
    // one.
    QCOMPARE(wholeAtEveryQuestion, kNewFile.size());
    for (const std::string& question : questions) {
        QVERIFY2(question.find("could not be saved") != std::string::npos, question.c_str());
        QVERIFY2(question.find(running.folder().listFile().string()) != std::string::npos,
                 question.c_str());
        QVERIFY2(question.find(std::strerror(told)) != std::string::npos, question.c_str());
    }
    QCOMPARE(running.folder().readListFile(), kNewFile);
    QVERIFY(OnlyTheListIn(running.folder()));
}

void SaveTest::eachFailedStepIsToldAndLosesNothing_data() {
    QTest::addColumn<FileCall>("call");
    QTest::addColumn<int>("error");
    QTest::newRow("folder not writable") << FileCall::Create << EACCES;
    QTest::newRow("read-only file system") << FileCall::Create << EROFS;
    QTest::newRow("permissions refused") << FileCall::Fchmod << EPERM;
    // Here the first flush fails, the list file's own, which comes before the rename, so the old
    // file stays. The folder's flush comes after it and has its own test above.
    QTest::newRow("fsync fails") << FileCall::Fsync << EIO;
    QTest::newRow("close fails") << FileCall::Close << EIO;
    QTest::newRow("rename fails") << FileCall::Rename << EIO;
    QTest::newRow("rename across devices") << FileCall::Rename << EXDEV;
}

void SaveTest::eachFailedStepIsToldAndLosesNothing() {
    QFETCH(FileCall, call);
    QFETCH(int, error);
    FaultyFileCalls files;
    RunningProgram running({.listFile = kOldFile, .files = &files});
    RemoveFirstEntry();
    // Set only after the start, so the fault meets the save and not the reading of the list.
    files.failCall(call, error);
    bool wholeWhenAsked = false;
    running.requester().whenAsked = [&] {
        // Overwritten at each question, so the value checked below is that of the second one,
        // after the failed retry.
        wholeWhenAsked =
            running.folder().readListFile() == kOldFile && OnlyTheListIn(running.folder());
    };
    // Retry once (it fails again), then give up.
    running.requester().answers = {kRetry, kQuitWithoutSaving};
    // Ends, telling that the list was not saved.
    QCOMPARE(running.quit(), 1);

    const std::vector<std::string>& questions = running.requester().questions;
    QCOMPARE(questions.size(), std::size_t(2));
    QVERIFY(wholeWhenAsked);
    // The second question is the one after the retry, so this shows that the reason is told again
    // and not only the first time.
    QVERIFY2(questions[1].find(std::strerror(error)) != std::string::npos, questions[1].c_str());
    QCOMPARE(running.folder().readListFile(), kOldFile);
    QVERIFY(OnlyTheListIn(running.folder()));
}

// This main creates no application object. Each RunningProgram brings its own, and Qt allows just
// one at a time.
QTEST_APPLESS_MAIN(SaveTest)
#include "SaveTest.moc"
