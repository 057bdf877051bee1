// The whole program quitting while the list file cannot be saved: the user is asked, and at the
// moment of the question the list file on disk is the old one, byte for byte, with nothing beside
// it. Each retry below meets the next fault, so one quit goes through all of them.
#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

#include "FaultTestSupport.h"
#include "FaultyFileCalls.h"
#include "ProgramFixture.h"

using faults::Call;
using faults::FaultyFileCalls;

Q_DECLARE_METATYPE(faults::Call)

namespace {

const std::string kOldFile = "Office| 00:1a:2b:3c:4d:5e\nLamp| 00:11:22:33:44:55\n";
const std::string kNewFile = "Lamp| 00:11:22:33:44:55\n";
enum Answer : std::size_t { kRetry = 0, kQuitWithoutSaving = 1 };

// The change the quit is to save, made as the user makes it: Office removed.
void RemoveFirstEntry() {
    auto* list = RunningProgram::find<QAbstractItemView>("DeviceListView");
    QVERIFY(list != nullptr);
    const QRect row = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseClick(RunningProgram::find<QPushButton>("RemoveButton"), Qt::LeftButton);
    QCOMPARE(list->model()->rowCount(), 1);
}

bool OnlyTheListIn(const TemporaryProgramFolder& folder) {
    return faults::NamesIn(folder.path() / "bin") == std::set<std::string>{"devlist"};
}

}  // namespace

class SaveFaultsGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void everyCutOfTheWritesIsToldAndLosesNothing_data();
    void everyCutOfTheWritesIsToldAndLosesNothing();
    void eachFailedStepIsToldAndLosesNothing_data();
    void eachFailedStepIsToldAndLosesNothing();
    void folderFlushFailureIsToldWithTheNewListInPlace();
};

void SaveFaultsGuiTest::everyCutOfTheWritesIsToldAndLosesNothing_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("told");
    QTest::newRow("disk full") << ENOSPC << ENOSPC;
    QTest::newRow("input/output error") << EIO << EIO;
    QTest::newRow("no progress") << 0 << ENOSPC;
}

void SaveFaultsGuiTest::everyCutOfTheWritesIsToldAndLosesNothing() {
    QFETCH(int, error);
    QFETCH(int, told);
    FaultyFileCalls files(platform::DefaultFileCalls());
    RunningProgram running({.listFile = kOldFile, .files = &files});
    RemoveFirstEntry();

    std::size_t cut = 0;
    std::size_t wholeAtEveryQuestion = 0;
    files.failWritesAfter(cut, error);
    running.requester().whenAsked = [&] {
        if (running.folder().readListFile() == kOldFile && OnlyTheListIn(running.folder())) {
            ++wholeAtEveryQuestion;
        }
        if (++cut < kNewFile.size()) {
            files.failWritesAfter(cut, error);
        } else {
            files.heal();
        }
    };
    running.requester().answers = std::deque<std::size_t>(kNewFile.size(), kRetry);
    QCOMPARE(running.quit(), 0);

    const std::vector<std::string>& questions = running.requester().questions;
    QCOMPARE(questions.size(), kNewFile.size());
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

void SaveFaultsGuiTest::eachFailedStepIsToldAndLosesNothing_data() {
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("error");
    QTest::newRow("folder not writable") << Call::Create << EACCES;
    QTest::newRow("read-only file system") << Call::Create << EROFS;
    QTest::newRow("permissions refused") << Call::Fchmod << EPERM;
    QTest::newRow("fsync fails") << Call::Fsync << EIO;
    QTest::newRow("close fails") << Call::Close << EIO;
    QTest::newRow("rename fails") << Call::Rename << EIO;
    QTest::newRow("rename across devices") << Call::Rename << EXDEV;
}

void SaveFaultsGuiTest::eachFailedStepIsToldAndLosesNothing() {
    QFETCH(Call, call);
    QFETCH(int, error);
    FaultyFileCalls files(platform::DefaultFileCalls());
    RunningProgram running({.listFile = kOldFile, .files = &files});
    RemoveFirstEntry();
    files.failCall(call, error);
    bool wholeWhenAsked = false;
    running.requester().whenAsked = [&] {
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
    QVERIFY2(questions[1].find(std::strerror(error)) != std::string::npos, questions[1].c_str());
    QCOMPARE(running.folder().readListFile(), kOldFile);
    QVERIFY(OnlyTheListIn(running.folder()));
}

// The new list is in place once renamed; only flushing the folder failed. The user hears that
// it may not be safe on disk yet, not that it is unchanged.
void SaveFaultsGuiTest::folderFlushFailureIsToldWithTheNewListInPlace() {
    FaultyFileCalls files(platform::DefaultFileCalls());
    RunningProgram running({.listFile = kOldFile, .files = &files});
    RemoveFirstEntry();
    files.failCall(Call::Fsync, EIO, /*callsBefore=*/1);  // the list's own fsync works
    running.requester().answers = {kQuitWithoutSaving};
    QCOMPARE(running.quit(), 0);

    const std::vector<std::string>& questions = running.requester().questions;
    QCOMPARE(questions.size(), std::size_t(1));
    QVERIFY2(questions[0].find("saved") != std::string::npos, questions[0].c_str());
    QVERIFY2(questions[0].find("unchanged") == std::string::npos, questions[0].c_str());
    QCOMPARE(running.folder().readListFile(), kNewFile);
    QVERIFY(OnlyTheListIn(running.folder()));
}

QTEST_APPLESS_MAIN(SaveFaultsGuiTest)
#include "SaveFaultsGuiTest.moc"
