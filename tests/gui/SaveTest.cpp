// Saving at quit when the list file cannot be written, or could not be read
// at start: the user is asked, and the file on disk is never lost.
#include <QTest>
#include <cstring>
#include <filesystem>
#include <optional>

#include "../devices/FailingFileCalls.h"
#include "GuiSteps.h"
#include "ProgramFixture.h"

using namespace steps;

namespace {

// The second text is the first without its opening line, so comparing the file's bytes with these
// two tells whether a quit left the old list or wrote the changed one.
const std::string kOldFile = "Office| 00:1a:2b:3c:4d:5e\nLamp| 00:11:22:33:44:55\n";
const std::string kNewFile = "Lamp| 00:11:22:33:44:55\n";

// The change the quit is to save: Office removed.
void RemoveFirstEntry() {
    // Entry 0 has to be Office, the first line of the old file; removing another one would leave a
    // list that does not match the expected new bytes.
    ClickEntry(0);
    Click("RemoveButton");
}

// Turns a data row's answers into the type the requester takes, in the same order. An empty list
// gives an empty queue, which is how a row says that no one answers.
std::deque<std::size_t> Answers(const QList<int>& answers) {
    return {answers.begin(), answers.end()};
}

}  // namespace

enum class Cause { RenameFailsOnce, FolderGoneUntilAsked };
// Lets the enum be stored in a QVariant, which test columns and QFETCH need. The macro specializes
// a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(Cause)

class SaveTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs a slot ending in _data first, then the slot of the same name once for each row
    // it added.
    void retryAfterTheCauseIsGoneSaves_data();
    void retryAfterTheCauseIsGoneSaves();
    void notSavingLeavesTheOldFile_data();
    void notSavingLeavesTheOldFile();
    void unreadableFileIsReplacedOnlyWhenAgreed_data();
    void unreadableFileIsReplacedOnlyWhenAgreed();
    void unflushedFolderSaysTheListIsInPlace();
};

void SaveTest::retryAfterTheCauseIsGoneSaves_data() {
    QTest::addColumn<Cause>("cause");
    QTest::newRow("rename fails once") << Cause::RenameFailsOnce;
    QTest::newRow("bin/ gone until the question") << Cause::FolderGoneUntilAsked;
}

void SaveTest::retryAfterTheCauseIsGoneSaves() {
    QFETCH(Cause, cause);
    // One failure is enough: the save at quit uses it up and brings the question, and the rename
    // of the retry works. Declared before the program, so it outlives the program that holds its
    // address.
    FailingFileCalls files({.call = FileCall::Rename, .error = EIO, .times = 1});
    RunningProgram running(
        {.listFile = kOldFile, .files = cause == Cause::RenameFailsOnce ? &files : nullptr});
    RemoveFirstEntry();
    const std::filesystem::path bin = running.folder().path() / "bin";
    if (cause == Cause::FolderGoneUntilAsked) {
        // Removed only after start, when the list has been read. The folder comes back empty with
        // the question, so the retry has to write the whole list from memory, with no old file to
        // build on.
        std::filesystem::remove_all(bin);
        running.requester().whenAsked = [bin] { std::filesystem::create_directory(bin); };
    }
    running.requester().answers = {0};  // Retry
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.requester().questions.size(), std::size_t(1));
    QVERIFY(running.requester().questions[0].find("could not be saved") != std::string::npos);
    QCOMPARE(running.folder().readListFile(), kNewFile);
}

// Answer 0 retries and 1 quits without saving. Each failed save asks once, so 0, 0, 1 makes three
// saves and three questions.
void SaveTest::notSavingLeavesTheOldFile_data() {
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("noRequester");
    QTest::addColumn<int>("questions");
    QTest::newRow("quit without saving") << QList<int>{1} << false << 1;
    QTest::newRow("retry twice, then quit") << QList<int>{0, 0, 1} << false << 3;
    QTest::newRow("no one answers") << QList<int>{} << false << 1;
    QTest::newRow("no one can answer offscreen") << QList<int>{} << true << 0;
}

void SaveTest::notSavingLeavesTheOldFile() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, noRequester);
    QFETCH(int, questions);
    // Unlike the retry test, this sets no limit of one failure: the row with two retries needs
    // three renames in a row to fail.
    FailingFileCalls files({.call = FileCall::Rename, .error = EIO});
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

void SaveTest::unreadableFileIsReplacedOnlyWhenAgreed_data() {
    // Passed as a plain int and cast back in the test, so FileCall needs no metatype declaration
    // here.
    QTest::addColumn<int>("call");  // FileCall
    QTest::addColumn<int>("error");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("replaced");
    const int open = int(FileCall::Open);
    const int read = int(FileCall::Read);
    QTest::newRow("open refused, keep") << open << EACCES << QList<int>{1} << false;
    QTest::newRow("read fails, keep") << read << EIO << QList<int>{1} << false;
    // Silence counts as keeping the file: only an explicit 0 lets the quit replace it.
    QTest::newRow("open refused, no one answers") << open << EACCES << QList<int>{} << false;
    QTest::newRow("open refused, replace") << open << EACCES << QList<int>{0} << true;
    QTest::newRow("read fails, replace") << read << EIO << QList<int>{0} << true;
}

void SaveTest::unreadableFileIsReplacedOnlyWhenAgreed() {
    QFETCH(int, call);
    QFETCH(int, error);
    QFETCH(QList<int>, answers);
    QFETCH(bool, replaced);
    // Only the first call fails: the one of the start-up read.
    FailingFileCalls files({.call = FileCall(call), .error = error, .times = 1});
    RunningProgram running({.listFile = kOldFile, .files = &files});
    QCOMPARE(List()->model()->rowCount(), 0);
    // Told at once: which file, why, and that it is kept.
    const std::vector<std::string>& notices = running.requester().notices;
    QCOMPARE(notices.size(), std::size_t(1));
    QVERIFY2(notices[0].find(running.folder().listFile().string()) != std::string::npos,
             notices[0].c_str());
    QVERIFY2(notices[0].find(std::strerror(error)) != std::string::npos, notices[0].c_str());
    QVERIFY2(notices[0].find("kept") != std::string::npos, notices[0].c_str());
    // Gives the quit something to save. The text differs from both old entries, so a replaced file
    // holding just this line shows that nothing of the unread list was merged in.
    running.program().objects.DeviceListView->insert("New| 00:00:00:00:00:01", 0);
    running.requester().answers = Answers(answers);
    // The status is 0 even when the old file is kept, whereas a quit after a failed rename gives
    // 1.
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.requester().questions.size(), std::size_t(1));
    QCOMPARE(running.folder().readListFile(), replaced ? "New| 00:00:00:00:00:01\n" : kOldFile);
}

void SaveTest::unflushedFolderSaysTheListIsInPlace() {
    // The list file's own flush works; the folder's, right after the rename, fails.
    FailingFileCalls files({.call = FileCall::Fsync, .error = EIO, .callsBefore = 1, .times = 1});
    RunningProgram running({.listFile = kOldFile, .files = &files});
    RemoveFirstEntry();
    running.requester().answers = {1};
    // Answer 1 gives status 0 here, not 1 as after a failed rename, because the new list had
    // already taken the old one's place when the question came.
    QCOMPARE(running.quit(), 0);
    QCOMPARE(running.requester().questions.size(), std::size_t(1));
    QVERIFY(running.requester().questions[0].find("was saved, but may not be safe") !=
            std::string::npos);
    QCOMPARE(running.folder().readListFile(), kNewFile);
}

QTEST_APPLESS_MAIN(SaveTest)
#include "SaveTest.moc"
