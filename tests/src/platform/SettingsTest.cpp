// SPDX-License-Identifier: GPL-3.0-or-later
// What the program remembers from one run to the next: the places and sizes of its windows, until
// the settings window forgets them, and the style and font chosen there. Each run is a new
// program with a new application; the settings live in the test process's own folder.
#include <QComboBox>
#include <QFontDialog>
#include <QImage>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <memory>

#include "GuiSteps.h"
#include "ProgramFixture.h"

using namespace steps;

namespace {

QWidget* Window(const char* name) {
    return RunningProgram::find<QWidget>(name);
}

QWidget* OpenSettingsWindow() {
    MenuAction("MenuMuiSettings")->trigger();
    QWidget* settings = nullptr;
    [&] { QTRY_VERIFY((settings = Window("ToolkitSettingsWindow")) != nullptr); }();
    return settings;
}

// The name of the style in use; the application's style is a proxy that defers its icons.
QString StyleInUse() {
    const QStyle* style = QApplication::style();
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) {
        style = proxy->baseStyle();
    }
    return style->name();
}

// What an icon shows, as pixels.
QImage Picture(const QIcon& icon) {
    return icon.pixmap(32, 32).toImage();
}

QStringList KeysUnder(const QString& group) {
    QSettings settings;
    settings.beginGroup(group);
    return settings.allKeys();
}

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT

  private slots:
    void windowPlacesAreRememberedUntilForgotten();
    void chosenStyleAndFontLastAcrossARestart();
    void standardIconsShowTheStylesPicturesAlsoAfterAStyleChange();
};

void SettingsTest::windowPlacesAreRememberedUntilForgotten() {
    const QRect mainPlace(140, 120, 520, 380);
    const QPoint addPlace(411, 333);
    {
        RunningProgram running;
        QWidget* main = Window("MainWindow");
        main->setGeometry(mainPlace);
        Click("AddButton");
        QTRY_VERIFY(Window("AddWindow")->isVisible());
        Window("AddWindow")->move(addPlace);
        Click("AddCancelButton");
        QTRY_VERIFY(!Window("AddWindow")->isVisible());
        QCOMPARE(running.quit(), 0);
    }
    QVERIFY(KeysUnder("DORVALE/windows").contains("MWIN"));
    QVERIFY(KeysUnder("DORVALE/windows").contains("AWIN"));
    {
        RunningProgram running;
        QCOMPARE(Window("MainWindow")->geometry(), mainPlace);
        Click("AddButton");
        QTRY_VERIFY(Window("AddWindow")->isVisible());
        QCOMPARE(Window("AddWindow")->pos(), addPlace);
        Click("AddCancelButton");
        QCOMPARE(running.quit(), 0);
    }
    {
        RunningProgram running;
        QWidget* settings = OpenSettingsWindow();
        QVERIFY(settings != nullptr);
        auto* forget = settings->findChild<QPushButton*>("ForgetWindowPositions");
        QTest::mouseClick(forget, Qt::LeftButton);
        QCOMPARE(KeysUnder("DORVALE/windows"), QStringList());
        // The button says that it is done, and has nothing more to do.
        QCOMPARE(forget->text(), QStringLiteral("Window positions forgotten"));
        QVERIFY(!forget->isEnabled());
        // The help viewer, opened and closed now, keeps its place to itself as well.
        QWidget* main = Window("MainWindow");
        main->activateWindow();
        QTRY_VERIFY(main->isActiveWindow());
        QTest::keyClick(main, Qt::Key_F1);
        QWidget* help = nullptr;
        QTRY_VERIFY((help = Window("HelpViewer")) != nullptr && help->isVisible());
        help->close();
        // A dialog opened now has no place of its own: it is centred over the main window
        // (to a pixel or two of rounding).
        Click("AddButton");
        QWidget* add = Window("AddWindow");
        QTRY_VERIFY(add->isVisible());
        QVERIFY(add->pos() != addPlace);
        const QPoint mainCentre = Window("MainWindow")->geometry().center();
        QVERIFY2((add->geometry().center() - mainCentre).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("Add window centred at %1,%2, main window at %3,%4")
                                .arg(add->geometry().center().x())
                                .arg(add->geometry().center().y())
                                .arg(mainCentre.x())
                                .arg(mainCentre.y())));
        Click("AddCancelButton");
        QCOMPARE(running.quit(), 0);
    }
    // Windows closed after the forgetting, and at the end, did not remember their places
    // again: the next start opens them at their first places.
    QCOMPARE(KeysUnder("DORVALE/windows"), QStringList());
    {
        RunningProgram running;
        QVERIFY(Window("MainWindow")->geometry() != mainPlace);
        Click("AddButton");
        QWidget* add = Window("AddWindow");
        QTRY_VERIFY(add->isVisible());
        const QPoint mainCentre = Window("MainWindow")->geometry().center();
        QVERIFY((add->geometry().center() - mainCentre).manhattanLength() <= 4);
        Click("AddCancelButton");
        // Remembered again from this run on.
        QCOMPARE(running.quit(), 0);
    }
    QVERIFY(KeysUnder("DORVALE/windows").contains("MWIN"));
}

void SettingsTest::chosenStyleAndFontLastAcrossARestart() {
    QString defaultStyle;
    QFont defaultFont;
    QString chosenStyle;
    const QFont chosenFont(QStringLiteral("DejaVu Sans"), 17);
    {
        RunningProgram running;
        defaultStyle = StyleInUse();
        defaultFont = QApplication::font();
        QVERIFY(defaultFont.pointSize() != chosenFont.pointSize());
        for (const QString& key : QStyleFactory::keys()) {
            if (key.compare(defaultStyle, Qt::CaseInsensitive) != 0) {
                chosenStyle = key;
            }
        }
        QVERIFY2(!chosenStyle.isEmpty(), "only one widget style is installed");
        QWidget* settings = OpenSettingsWindow();
        QVERIFY(settings != nullptr);
        settings->findChild<QComboBox*>("StyleChooser")->setCurrentText(chosenStyle);
        // The font button opens the font dialog, which is answered as soon as it shows.
        QTimer::singleShot(0, [&chosenFont] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            dialog->setCurrentFont(chosenFont);
            dialog->accept();
        });
        QTest::mouseClick(settings->findChild<QPushButton*>("FontChooser"), Qt::LeftButton);
        QCOMPARE(QApplication::font().pointSize(), chosenFont.pointSize());
        QCOMPARE(running.quit(), 0);
    }
    QSettings saved;
    const QVariant style = saved.value("DORVALE/style");
    const QVariant font = saved.value("DORVALE/font");
    QVERIFY(style.isValid() && font.isValid());

    // Without the settings a new run has the defaults again: nothing is carried in the process.
    saved.remove("DORVALE/style");
    saved.remove("DORVALE/font");
    saved.sync();
    {
        RunningProgram running;
        QCOMPARE(StyleInUse().toLower(), defaultStyle.toLower());
        QCOMPARE(QApplication::font().pointSize(), defaultFont.pointSize());
        QCOMPARE(running.quit(), 0);
    }
    saved.setValue("DORVALE/style", style);
    saved.setValue("DORVALE/font", font);
    saved.sync();
    {
        RunningProgram running;
        QCOMPARE(StyleInUse().toLower(), chosenStyle.toLower());
        QCOMPARE(QApplication::font().family(), chosenFont.family());
        QCOMPARE(QApplication::font().pointSize(), chosenFont.pointSize());
        QCOMPARE(running.quit(), 0);
    }
}

// The style's standard icons are made only when drawn; they must show what the style itself
// would, also for an icon handed out before the style was changed.
void SettingsTest::standardIconsShowTheStylesPicturesAlsoAfterAStyleChange() {
    RunningProgram running;
    const QStyle::StandardPixmap icons[] = {QStyle::SP_ComputerIcon, QStyle::SP_MessageBoxWarning,
                                            QStyle::SP_ToolBarHorizontalExtensionButton};
    std::unique_ptr<QStyle> plain(QStyleFactory::create(StyleInUse()));
    QVERIFY(plain != nullptr);
    for (const QStyle::StandardPixmap icon : icons) {
        QVERIFY(!Picture(plain->standardIcon(icon)).isNull());
        QCOMPARE(Picture(QApplication::style()->standardIcon(icon)),
                 Picture(plain->standardIcon(icon)));
    }

    // The menu bar's overflow button got its icon at start, from the style of then.
    auto* overflow = RunningProgram::find<QMenuBar>("MenuStrip")->findChild<QToolButton*>();
    QVERIFY(overflow != nullptr);
    const QIcon handedOut = overflow->icon();
    QString other;
    for (const QString& key : QStyleFactory::keys()) {
        if (key.compare(StyleInUse(), Qt::CaseInsensitive) != 0) {
            other = key;
        }
    }
    QVERIFY2(!other.isEmpty(), "only one widget style is installed");
    OpenSettingsWindow()->findChild<QComboBox*>("StyleChooser")->setCurrentText(other);
    QCOMPARE(StyleInUse().toLower(), other.toLower());
    QVERIFY(!Picture(handedOut).isNull());
    QCOMPARE(running.quit(), 0);
    QSettings().remove("DORVALE/style");
}

QTEST_APPLESS_MAIN(SettingsTest)
#include "SettingsTest.moc"
