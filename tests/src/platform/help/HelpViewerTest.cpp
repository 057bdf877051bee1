// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help/HelpViewer.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <memory>

namespace {

// The pages form a chain, Main to Second to Third, so tests can follow links and step back. Titles
// differ from names, which lets the window title tell the pages apart. Second carries HTML that
// must come out as plain characters. There is no @toc, which leaves Main as the contents page.
const QByteArray kGuide =
    "@database test.guide\n"
    "@node Main \"Test contents\"\n"
    "Go to @{\" the second page \" link Second}.\n"
    "@endnode\n"
    "@node Second \"Second page\"\n"
    "Markup <b>not bold</b> & <a href=\"https://example.org\">no link</a>.\n"
    "Go to the @{\"third page\" link Third}.\n"
    "@endnode\n"
    "@node Third \"Third page\"\n"
    "Last.\n"
    "@endnode\n";

// The help window that is open, a window of its own.
QWidget* OpenViewer() {
    // topLevelWidgets also lists hidden windows and windows with a parent, so all three conditions
    // are needed.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "HelpViewer" && window->parentWidget() == nullptr &&
            window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// Found by object name, as the buttons are, so renaming a widget in the viewer gives null here.
QTextBrowser* Text(QWidget* viewer) {
    return viewer->findChild<QTextBrowser*>("HelpText");
}

QPushButton* Button(QWidget* viewer, const char* name) {
    return viewer->findChild<QPushButton*>(name);
}

// Clicks the middle of the first link to `href`, as a person would.
bool ClickLink(QTextBrowser* browser, const QString& href) {
    // A fragment is a run of text in one format, so a link's label is apart from the plain text
    // around it and carries its target in anchorHref.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href) {
                continue;
            }
            QTextCursor cursor(browser->document());
            // Aims inside the label: one of 15 characters starting at position 6 gives 6 + 7 = 13.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            // cursorRect is in viewport coordinates, so the click goes to the viewport and not to
            // the browser, and the link must already be scrolled into view.
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {},
                              browser->cursorRect(cursor).center());
            // Tells that the click was sent, not that a page opened, so callers go on to check the
            // title.
            return true;
        }
    }
    return false;
}

}  // namespace

class HelpViewerTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;

    // Uses the same path for each guide, so a call replaces the one before and tests can predict
    // the path quoted in a note.
    std::filesystem::path WriteGuide(const QByteArray& content) {
        const QString path = dir_.filePath("test.guide");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(content) != content.size()) {
            // QVERIFY does not fit a function that returns a value, so a failed write ends the
            // whole run.
            qFatal("cannot write %s", qPrintable(path));
        }
        // The file is closed, and so flushed, on leaving this function, before the caller opens
        // the path.
        return path.toStdString();
    }

    // Opens the test guide at `node` and waits until its window can be clicked.
    QWidget* Open(const std::string& node) {
        platform::OpenHelp(WriteGuide(kGuide), node, nullptr);
        QWidget* viewer = OpenViewer();
        if (viewer != nullptr && !QTest::qWaitForWindowExposed(viewer)) {
            return nullptr;
        }
        return viewer;
    }

  private slots:
    // Qt Test runs this after each test and data row, failed ones too. The viewer has no parent to
    // delete it, and one left open would be reused, with its page history, by the next test.
    void cleanup() {
        // The list is returned by value, so deleting a window does not disturb the loop.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "HelpViewer") {
                delete window;
            }
        }
    }

    void opensAtTheNodeWithItsTitle_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("title");
        QTest::newRow("named node") << "Second"
                                    << "Help: Second page";
        QTest::newRow("any case") << "sEcOnD"
                                  << "Help: Second page";
        // An empty name asks for the contents page, here Main.
        QTest::newRow("contents when none") << ""
                                            << "Help: Test contents";
    }
    void opensAtTheNodeWithItsTitle() {
        QFETCH(QString, node);
        QFETCH(QString, title);
        QWidget* viewer = Open(node.toStdString());
        QVERIFY(viewer != nullptr);
        QCOMPARE(viewer->windowTitle(), title);
        QVERIFY(!Button(viewer, "HelpBackButton")->isEnabled());
    }

    void followsLinksAndGoesBack() {
        QWidget* viewer = Open("Main");
        QVERIFY(viewer != nullptr);
        QVERIFY(ClickLink(Text(viewer), "node:Second"));
        // QTRY_COMPARE runs the event loop until the title matches or time runs out, so the page
        // may change after the click returns. The Back clicks below are checked at once.
        QTRY_COMPARE(viewer->windowTitle(), QString("Help: Second page"));
        QVERIFY(ClickLink(Text(viewer), "node:Third"));
        QTRY_COMPARE(viewer->windowTitle(), QString("Help: Third page"));
        QCOMPARE(Text(viewer)->toPlainText(), QString("Last."));

        QPushButton* back = Button(viewer, "HelpBackButton");
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(viewer->windowTitle(), QString("Help: Second page"));
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(viewer->windowTitle(), QString("Help: Test contents"));
        QVERIFY(!back->isEnabled());
    }

    void contentsGoesToTheTocNode_data() {
        QTest::addColumn<QByteArray>("guide");
        QTest::addColumn<QString>("title");
        QTest::newRow("Main") << kGuide << "Help: Test contents";
        // The command stands after the last @endnode, so it sets the contents page of the document
        // and not of a node.
        QTest::newRow("@toc") << kGuide + "@toc Third\n"
                              << "Help: Third page";
    }
    void contentsGoesToTheTocNode() {
        QFETCH(QByteArray, guide);
        QFETCH(QString, title);
        platform::OpenHelp(WriteGuide(guide), "Second", nullptr);
        QWidget* viewer = OpenViewer();
        QVERIFY(viewer != nullptr);
        QTest::mouseClick(Button(viewer, "HelpContentsButton"), Qt::LeftButton);
        QCOMPARE(viewer->windowTitle(), title);
        // Going to the contents counts as a step, so Back leads to the page shown before it.
        QTest::mouseClick(Button(viewer, "HelpBackButton"), Qt::LeftButton);
        QCOMPARE(viewer->windowTitle(), QString("Help: Second page"));
    }

    void showsTextFromTheFileLiterally() {
        QWidget* viewer = Open("Second");
        QVERIFY(viewer != nullptr);
        QTextBrowser* text = Text(viewer);
        QVERIFY(text->toPlainText().startsWith(
            "Markup <b>not bold</b> & <a href=\"https://example.org\">no link</a>."));
        // toHtml writes a quotation mark in plain text as an entity, so the address with a bare
        // quote after it would mean a real href.
        QVERIFY(!text->toHtml().contains("https://example.org\""));
        QVERIFY(!ClickLink(text, "https://example.org"));
    }

    void reusesItsOneWindowWhicheverWindowAsks() {
        QWidget first;
        QWidget second;
        const std::filesystem::path guide = WriteGuide(kGuide);
        platform::OpenHelp(guide, "Main", &first);
        platform::OpenHelp(guide, "Third", &second);
        QCOMPARE(first.findChildren<QWidget*>("HelpViewer").size(), 0);
        QWidget* viewer = OpenViewer();
        QVERIFY(viewer != nullptr);
        QVERIFY(viewer->isWindow());
        // Counts hidden viewers too, which OpenViewer passes over.
        int viewers = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            viewers += window->objectName() == "HelpViewer" ? 1 : 0;
        }
        QCOMPARE(viewers, 1);
        QCOMPARE(viewer->windowTitle(), QString("Help: Third page"));
        // The second call added to the history of the open window, Main and then Third, so Back
        // leads to Main.
        QTest::mouseClick(Button(viewer, "HelpBackButton"), Qt::LeftButton);
        QCOMPARE(viewer->windowTitle(), QString("Help: Test contents"));
    }

    // A window of its own: asleep or closed, the window it was opened from
    // takes the viewer nowhere.
    void outlivesAndOutsleepsTheWindowItOpenedOver() {
        const std::filesystem::path guide = WriteGuide(kGuide);
        auto over = std::make_unique<QWidget>();
        over->setGeometry(50, 20, 700, 560);
        over->show();
        QVERIFY(QTest::qWaitForWindowExposed(over.get()));
        platform::OpenHelp(guide, "Main", over.get());
        // QPointer turns null when its widget is deleted, so the checks after over.reset() can
        // tell without touching a freed window.
        QPointer<QWidget> viewer = OpenViewer();
        QVERIFY(viewer != nullptr);
        // Centred over it.
        QVERIFY(
            (viewer->frameGeometry().center() - over->frameGeometry().center()).manhattanLength() <
            8);
        over->setEnabled(false);
        QVERIFY(viewer->isEnabled());
        over.reset();
        QVERIFY(!viewer.isNull());
        QVERIFY(viewer->isVisible());
    }

    void showsANoteForWhatCannotBeShown_data() {
        QTest::addColumn<QByteArray>("guide");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("note");
        const QString path = dir_.filePath("test.guide");
        QTest::newRow("missing node") << kGuide << "Nowhere"
                                      << "The help file has no page named \"Nowhere\".";
        QTest::newRow("empty file")
            << QByteArray() << "Main"
            << "The help file " + path + " is damaged: it has no pages to show.";
        // The size is given because the constructor without one would stop at the first zero byte:
        // 4 + 4 + 1 bytes, then 3 for the "@{" line and 6 for the "@node" line, make 18.
        QTest::newRow("binary junk")
            << QByteArray(
                   "\x7f"
                   "ELF\x02\x01\x00\x00\xff@{\n@node\n",
                   18)
            << "Main"
            << "The help file " + path + " is damaged: it has no pages to show.";
        // The text ahead of the cut link is still shown; the note about damage is for a file that
        // yields no page.
        QTest::newRow("damaged node")
            << QByteArray("@node Main \"Cut\"\nsome @{\"x\" link") << "Main"
            << "some";
    }
    void showsANoteForWhatCannotBeShown() {
        QFETCH(QByteArray, guide);
        QFETCH(QString, node);
        QFETCH(QString, note);
        platform::OpenHelp(WriteGuide(guide), node.toStdString(), nullptr);
        QWidget* viewer = OpenViewer();
        QVERIFY(viewer != nullptr);
        QCOMPARE(Text(viewer)->toPlainText().trimmed(), note);
    }

    void showsANoteForAMissingFile() {
        const QString path = dir_.filePath("missing/Dorvale.guide");
        platform::OpenHelp(path.toStdString(), "Main", nullptr);
        QWidget* viewer = OpenViewer();
        QVERIFY(viewer != nullptr);
        QCOMPARE(Text(viewer)->toPlainText(),
                 "The help file " + path + " could not be opened: No such file or directory.");
        // Without a page there are no contents to go to and no history.
        QVERIFY(!Button(viewer, "HelpContentsButton")->isEnabled());
        QVERIFY(!Button(viewer, "HelpBackButton")->isEnabled());
    }

    void closesWithTheKeyboard_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    }
    void closesWithTheKeyboard() {
        QFETCH(QKeySequence, keys);
        QPointer<QWidget> viewer = Open("Main");
        QVERIFY(viewer != nullptr);
        // Shortcuts work in the active window, so keys sent earlier could be lost.
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        QTest::keySequence(viewer, keys);
        // Null shows that closing deletes the viewer and does not just hide it.
        QTRY_VERIFY(viewer.isNull());
    }

    void showsTheShippedGuide() {
        platform::OpenHelp(DORVALE_SHIPPED_GUIDE, "Main", nullptr);
        QWidget* viewer = OpenViewer();
        QVERIFY(viewer != nullptr);
        // Tied to the shipped guide: changing the title of its Main node, or the link and title of
        // Adding, means changing this test as well.
        QCOMPARE(viewer->windowTitle(), QString("Help: Dorvale"));
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QVERIFY(ClickLink(Text(viewer), "node:Adding"));
        QTRY_COMPARE(viewer->windowTitle(), QString("Help: Adding a device"));
    }
};

QTEST_MAIN(HelpViewerTest)
#include "HelpViewerTest.moc"
