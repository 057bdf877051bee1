// SPDX-License-Identifier: GPL-3.0-or-later
// One step of relay_wake_test.sh, run by it inside the namespace "away": Dorvale with the real
// WakeOnLAN, an entry read from $RELAY_ENTRY, and its Wake up. What arrives at the device
// behind the relay is the script's to check; here, only that the wake ran and Dorvale ended well.
#include <QTest>
#include <cstdlib>
#include <string>

#include "GuiSteps.h"
#include "ProgramFixture.h"

using namespace steps;

class RelayWakeStep : public QObject {
    Q_OBJECT

  private slots:
    void wakeUp();
};

void RelayWakeStep::wakeUp() {
    const char* entry = std::getenv("RELAY_ENTRY");
    if (entry == nullptr) {
        QSKIP("run by relay_wake_test.sh inside its namespaces");
    }
    RunningProgram running({.listFile = std::string(entry) + "\n",
                            .wakeCommand = RunningProgram::Options::WakeCommand::Real});
    QCOMPARE(List()->model()->rowCount(), 1);
    ClickEntry(0);
    Click("WakeButton");
    QCOMPARE(running.quit(), 0);
}

QTEST_APPLESS_MAIN(RelayWakeStep)
#include "RelayWakeStep.moc"
