// SPDX-License-Identifier: GPL-3.0-or-later
// The program icon, bin/sleep: read at start, drawn only where it is shown (the windows' icon, the
// About window); what is drawn is the file's picture, or the built-in icon when the file holds
// none.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QTest>

#include "ProgramFixture.h"

namespace {

// A picture no style draws: a red square with a blue corner.
QImage Picture() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.setPixelColor(0, 0, Qt::blue);
    return image;
}

std::string Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

QImage Drawn(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class ProgramIconTest : public QObject {
    Q_OBJECT

  private slots:
    void windowsAndTheAboutWindowShowIt_data();
    void windowsAndTheAboutWindowShowIt();
};

void ProgramIconTest::windowsAndTheAboutWindowShowIt_data() {
    QTest::addColumn<QByteArray>("file");  // bin/sleep; empty: none
    QTest::addColumn<bool>("builtIn");     // the built-in icon is shown instead
    QTest::newRow("a PNG image") << QByteArray::fromStdString(Png(Picture())) << false;
    QTest::newRow("no file") << QByteArray() << true;
    QTest::newRow("a file that holds no image") << QByteArray("not an image\n") << true;
}

void ProgramIconTest::windowsAndTheAboutWindowShowIt() {
    QFETCH(QByteArray, file);
    QFETCH(bool, builtIn);
    RunningProgram running({.iconBytes = file.toStdString()});
    QCOMPARE(running.started(), ErrNone);
    const QIcon shown = RunningProgram::find("MainWindow")->windowIcon();
    QVERIFY(!shown.isNull());
    const QImage expected =
        builtIn ? Drawn(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)) : Picture();
    QCOMPARE(Drawn(shown), expected);
    QCOMPARE(Drawn(QApplication::windowIcon()), expected);

    auto* bar = RunningProgram::find<QMenuBar>("MenuStrip");
    bar->findChild<QAction*>(QStringLiteral("MenuAbout"))->trigger();
    QWidget* about = RunningProgram::find("AboutWindow");
    QTRY_VERIFY(about->isVisible());
    const QPixmap aboutIcon = about->findChild<QLabel*>("AboutIcon")->pixmap();
    QCOMPARE(aboutIcon.isNull(), builtIn);
    if (!builtIn) {
        QCOMPARE(aboutIcon.toImage().pixelColor(aboutIcon.width() / 2, aboutIcon.height() / 2),
                 QColor(Qt::red));
    }
    QCOMPARE(running.quit(), 0);
}

QTEST_APPLESS_MAIN(ProgramIconTest)
#include "ProgramIconTest.moc"
