// SPDX-License-Identifier: GPL-3.0-or-later
// Dorvale driving the real WakeOnLAN, end to end: an entry of the list, the Wake up button, and
// the magic packet that arrives at a listener on loopback, or that none does. The command's
// configuration points at the listener on 127.0.0.1 and nowhere else. The wake waits for the
// command's end, so whatever it sent is in the listener's queue by then: the queue is read
// without waiting.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "GuiSteps.h"
#include "ProgramFixture.h"
#include "TemporaryFolder.h"

using namespace steps;

namespace {

// A UDP socket on 127.0.0.1 at a port of the kernel's choosing.
class LoopbackListener {
  public:
    LoopbackListener() : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            qFatal("no loopback socket");
        }
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() { ::close(socket_); }
    int port() const { return port_; }

    // Every datagram in the queue now, without waiting for more.
    std::vector<QByteArray> drain() const {
        std::vector<QByteArray> datagrams;
        char buffer[2048];
        ssize_t size;
        while ((size = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0) {
            datagrams.emplace_back(buffer, int(size));
        }
        return datagrams;
    }

  private:
    int socket_;
    int port_ = 0;
};

// The configuration the command reads while the test runs: everything to the listener.
class LoopbackConfiguration {
  public:
    explicit LoopbackConfiguration(int port) {
        WriteBytes(
            folder_ / "wakeonlan.conf",
            "address = 127.0.0.1\nport = " + std::to_string(port) + "\ncount = 1\ndelay = 0\n");
        if (const char* old = std::getenv("WAKEONLAN_CONFIG")) {
            previous_ = old;
        }
        ::setenv("WAKEONLAN_CONFIG", (folder_ / "wakeonlan.conf").c_str(), 1);
    }
    ~LoopbackConfiguration() {
        if (previous_) {
            ::setenv("WAKEONLAN_CONFIG", previous_->c_str(), 1);
        } else {
            ::unsetenv("WAKEONLAN_CONFIG");
        }
    }

  private:
    TemporaryFolder folder_;
    std::optional<std::string> previous_;
};

// Six bytes of 0xff, then the address sixteen times.
QByteArray MagicPacketFor(const QByteArray& mac) {
    const QByteArray bytes = QByteArray::fromHex(mac);
    QByteArray packet(6, char(0xff));
    for (int i = 0; i < 16; ++i) {
        packet += bytes;
    }
    return packet;
}

}  // namespace

class RealWakeTest : public QObject {
    Q_OBJECT

  private slots:
    void entryWakesWhatTheCommandReads_data();
    void entryWakesWhatTheCommandReads();
};

void RealWakeTest::entryWakesWhatTheCommandReads_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("woken");  // the address in hex; empty: no packet arrives
    QTest::newRow("colons") << QByteArray("Office| 00:1a:2b:3c:4d:5e")
                            << QByteArray("001a2b3c4d5e");
    QTest::newRow("dashes, capitals")
        << QByteArray("PC| AA-BB-CC-DD-EE-FF") << QByteArray("aabbccddeeff");
    QTest::newRow("dotted") << QByteArray("PC| aabb.ccdd.eeff") << QByteArray("aabbccddeeff");
    QTest::newRow("carriage return from the file")
        << QByteArray("PC| 00:11:22:33:44:55\r") << QByteArray("001122334455");
    // Without the blank the address starts right after the bar: no digit is lost.
    QTest::newRow("no blank after the bar")
        << QByteArray("NAS|aa:bb:cc:dd:ee:ff") << QByteArray("aabbccddeeff");
    // The command takes one-digit octets.
    QTest::newRow("short last part")
        << QByteArray("Lamp| 00:11:22:33:44:5") << QByteArray("001122334405");
    QTest::newRow("no hex digits: refused by the command")
        << QByteArray("Lamp| 00:11:22:33:44:zz") << QByteArray();
    QTest::newRow("no address: the command runs without one")
        << QByteArray("Lamp| ") << QByteArray();
    QTest::newRow("option text: nothing runs") << QByteArray("n| --port=9") << QByteArray();
    QTest::newRow("no bar: nothing runs") << QByteArray("Office 00:1a:2b:3c:4d:5e") << QByteArray();
}

void RealWakeTest::entryWakesWhatTheCommandReads() {
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, woken);
    const LoopbackListener listener;
    const LoopbackConfiguration configuration(listener.port());
    RunningProgram running({.listFile = entry.toStdString() + "\n",
                            .wakeCommand = RunningProgram::Options::WakeCommand::Real});
    QCOMPARE(List()->model()->rowCount(), 1);
    ClickEntry(0);
    Click("WakeButton");

    const std::vector<QByteArray> arrived = listener.drain();
    if (woken.isEmpty()) {
        QCOMPARE(arrived.size(), std::size_t(0));
    } else {
        QCOMPARE(arrived.size(), std::size_t(1));
        QCOMPARE(arrived.front().toHex(), MagicPacketFor(woken).toHex());
    }
    QCOMPARE(running.quit(), 0);
}

QTEST_APPLESS_MAIN(RealWakeTest)
#include "RealWakeTest.moc"
