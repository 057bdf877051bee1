// SPDX-License-Identifier: GPL-3.0-or-later
// Every window at 9 and at 14 points: each text fits the widget that shows
// it, measured with the font's own metrics, no window is larger than a small
// screen, and going back to the smaller font shrinks the windows again.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTextDocument>

#include "EveryWindow.h"
#include "GuiSteps.h"
#include "ProgramFixture.h"

namespace {

// A window is opened in a running program under a chosen application font, and its visible widgets
// are compared with the space their texts need. Misfits does the measuring and returns one line
// per failure, so an empty list means the window passes. A font change reaches the layouts through
// the event loop, so the tests repeat their first measurement with the QTRY_ macros until it holds
// or times out. The font belongs to the whole application: a test that depends on it sets it after
// building its RunningProgram and before measuring.
constexpr QSize kSmallScreen(1280, 800);

// In Qt texts "&" marks the shortcut letter and is not drawn, while "&&" draws one ampersand;
// counting either as written would make the text look wider than it is.
QString WithoutMnemonic(QString text) {
    // Doubled ampersands are parked as \x01 first, or the removal of single ones would take them
    // too: "&Save && Quit" becomes "&Save \x01 Quit", then "Save \x01 Quit", then "Save & Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Identifies a widget in a failure message. The text is read as a property, so a widget class that
// has none simply gives empty quotes.
QString Name(const QWidget* widget) {
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(),
             widget->property("text").toString());
}

// What does not fit in one window, one line each.
QStringList Misfits(QWidget* window) {
    QStringList misfits;
    // Records a failure and goes on, so that one run reports all the misfits of a window and not
    // just the first.
    const auto check = [&misfits](bool fits, const QWidget* widget, const QString& what) {
        if (!fits) {
            misfits << Name(widget) + ": " + what;
        }
    };
    // The title bar is drawn outside the widget, in a font the widget does not know; the window's
    // own font in bold stands in for it.
    QFont titleFont = window->font();
    titleFont.setBold(true);
    const QString title = window->windowTitle();
    check(window->width() >= QFontMetrics(titleFont).horizontalAdvance(title), window, "title cut");
    // frameGeometry() counts the window's frame as well as its content. Exactly 1280x800 still
    // passes.
    check(window->frameGeometry().width() <= kSmallScreen.width() &&
              window->frameGeometry().height() <= kSmallScreen.height(),
          window, "larger than 1280x800");

    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Widgets hidden inside the window, such as those on a page not shown, have no settled
        // size to judge. A child that is a window of its own is skipped because its texts are not
        // part of this one.
        if (!widget->isVisibleTo(window) || widget->window() != window) {
            continue;
        }
        const QFontMetrics metrics(widget->font());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->pixmap().isNull() && !label->text().isEmpty()) {
                // The document lays the text out without a width limit, so lines break only where
                // the text itself breaks it. Its default margin would be added to the size, hence
                // the zero.
                QTextDocument document;
                document.setDefaultFont(label->font());
                document.setDocumentMargin(0);
                // The same choice QLabel makes: text that looks like HTML is drawn as such unless
                // the label is set to plain text.
                if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
                    document.setHtml(label->text());
                } else {
                    // A label for a field shows its "&" as the key's underline.
                    document.setPlainText(label->buddy() != nullptr ? WithoutMnemonic(label->text())
                                                                    : label->text());
                }
                const QSizeF needed = document.size();
                // Width is rounded up and height down: an ideal size of 100.2 by 17.6 asks for 101
                // by 17 pixels, so a fraction of a line's height does not count as cut.
                check(label->contentsRect().width() >= std::ceil(document.idealWidth()) &&
                          label->contentsRect().height() >= std::floor(needed.height()),
                      label, "text cut");
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const int text = metrics.horizontalAdvance(WithoutMnemonic(button->text()));
            // The 8 pixels are for both sides together: a text 60 wide needs a button of at least
            // 68.
            check(button->width() >= text + 8 && button->height() >= metrics.height(), button,
                  "label cut");
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // A MAC field must hold its two widest characters, the name field
            // about 32 of average width.
            int text = metrics.horizontalAdvance(edit->text());
            if (edit->objectName().contains(QStringLiteral("MacField"))) {
                // The text in the field still counts when it is wider than this minimum, so a
                // narrow entry or an empty field cannot make a field that is too small pass.
                text = std::max(text, metrics.horizontalAdvance(QStringLiteral("WW")));
            } else if (edit->objectName().contains(QStringLiteral("NameField"))) {
                text = std::max(text, 32 * metrics.averageCharWidth());
            }
            const QMargins margins = edit->textMargins();
            check(edit->contentsRect().width() - margins.left() - margins.right() - 4 >= text &&
                      edit->contentsRect().height() >= metrics.height(),
                  edit, "text cut");
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            check(combo->width() >=
                      metrics.horizontalAdvance(combo->currentText()) + metrics.height() + 8,
                  combo, "text cut");
        } else if (auto* table = qobject_cast<QAbstractItemView*>(widget);
                   table != nullptr && qobject_cast<QHeaderView*>(widget) == nullptr) {
            // A QHeaderView is an item view too and turns up among the children by itself; the
            // condition above leaves it out, and it is measured here through its table. The view
            // must have a header and two columns, the second holding the MAC address.
            QAbstractItemModel* model = table->model();
            const QHeaderView* titles = table->findChild<QHeaderView*>();
            QFont bold = titles->font();
            bold.setBold(true);
            const QFontMetrics titleMetrics(bold);
            for (int column = 0; column < 2; ++column) {
                const QString header = model->headerData(column, Qt::Horizontal).toString();
                check(titles->sectionSize(column) >= titleMetrics.horizontalAdvance(header) + 4,
                      table, "column title cut: " + header);
            }
            // Checked apart from the rows, so that an empty list must have a wide enough column
            // too. The rows are still measured below, since letters can be wider than zeros.
            check(titles->sectionSize(1) >=
                      metrics.horizontalAdvance(QStringLiteral("00:00:00:00:00:00")) + 6,
                  table, "MAC column cut");
            for (int row = 0; row < model->rowCount(); ++row) {
                const QString mac = model->index(row, 1).data().toString();
                check(titles->sectionSize(1) >= metrics.horizontalAdvance(mac) + 6, table,
                      "MAC address cut: " + mac);
                // Rows that do not touch: room above and below the text.
                check(table->visualRect(model->index(row, 0)).height() >= metrics.height() + 2,
                      table, QStringLiteral("row %1 too low").arg(row));
            }
        }
    }
    return misfits;
}

// Sets the font for all widgets of the application. They take their new sizes as events are
// handled, so callers must wait before they compare sizes.
void UseFont(int points) {
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
}

}  // namespace

// Qt Test runs the private slots as tests, calls init() before each row of data and not just once
// per test, and takes the rows of a test from the slot with the same name and "_data".
class LayoutTest : public QObject {
    Q_OBJECT

  private slots:
    // Every case starts at the windows' first places and sizes, whatever
    // an earlier program left behind.
    void init() { QSettings(QStringLiteral("dorvale"), QStringLiteral("Dorvale")).clear(); }
    void everyTextFits_data();
    void everyTextFits();
    void windowsShrinkBackWithTheFont();
    void deviceWindowFieldsLineUp_data();
    void deviceWindowFieldsLineUp();
    void dialogsHaveNoMaximiseButton();
};

void LayoutTest::everyTextFits_data() {
    QTest::addColumn<int>("points");
    // The window travels as an int, which Qt's meta-type system knows already; the test casts it
    // back to ShownWindow.
    QTest::addColumn<int>("window");
    for (const int points : {9, 14}) {
        for (const ShownWindowInfo& info : EveryWindow()) {
            QTest::addRow("%s, %d pt", info.fileName, points) << points << int(info.window);
        }
    }
}

void LayoutTest::everyTextFits() {
    QFETCH(int, points);
    QFETCH(int, window);
    RunningProgram running({.listFile = SampleDeviceList()});
    // As the settings window applies a chosen font: to the running program.
    UseFont(points);
    QWidget* shown = ShowWindow(running, ShownWindow(window));
    QVERIFY(shown != nullptr);
    // The message comes from a fresh measurement, so it describes the window as it stands once the
    // waiting is over.
    QTRY_VERIFY2(Misfits(shown).isEmpty(), qPrintable(Misfits(shown).join(u'\n')));
}

// Takes each window from 9 points to 14 and back within one program. Every pass ends at 9 points,
// which is where the next one starts.
void LayoutTest::windowsShrinkBackWithTheFont() {
    RunningProgram running({.listFile = SampleDeviceList()});
    UseFont(9);
    for (const ShownWindowInfo& info : EveryWindow()) {
        if (info.window == ShownWindow::Help) {
            continue;  // its size is the user's, whatever the font
        }
        QWidget* shown = ShowWindow(running, info.window);
        QVERIFY2(shown != nullptr, info.objectName);
        QTRY_VERIFY2(Misfits(shown).isEmpty(), qPrintable(Misfits(shown).join(u'\n')));
        // Read only after the wait above has succeeded, so that this is the settled size and can
        // serve as the reference.
        const QSize small = shown->size();
        UseFont(14);
        QTRY_VERIFY2(shown->width() > small.width() && shown->height() > small.height(),
                     info.objectName);
        QTRY_VERIFY2(Misfits(shown).isEmpty(), qPrintable(Misfits(shown).join(u'\n')));
        UseFont(9);
        // The size must match exactly: a window that keeps a minimum size from the larger font
        // would fail here.
        QTRY_COMPARE(shown->size(), small);
        HideWindow(running, info.window);
    }
}

void LayoutTest::deviceWindowFieldsLineUp_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("window");
    for (const int points : {9, 14}) {
        QTest::addRow("Add, %d pt", points) << points << int(ShownWindow::Add);
        QTest::addRow("Edit, %d pt", points) << points << int(ShownWindow::Edit);
    }
}

void LayoutTest::deviceWindowFieldsLineUp() {
    QFETCH(int, points);
    QFETCH(int, window);
    RunningProgram running({.listFile = SampleDeviceList()});
    UseFont(points);
    QWidget* shown = ShowWindow(running, ShownWindow(window));
    QVERIFY(shown != nullptr);
    const QString prefix = window == int(ShownWindow::Add) ? "Add" : "Edit";
    QLineEdit* name = steps::Field(prefix + "NameField");
    const QFontMetrics metrics(name->font());
    // The fields may sit in different parents, where their own x() would not be comparable; both
    // are therefore mapped to the window.
    const auto left = [shown](QWidget* widget) { return widget->mapTo(shown, QPoint()).x(); };
    QLineEdit* first = steps::Field(prefix + "MacField1");
    // This wait lets the layout settle; the comparisons in the loop are made once, without
    // waiting.
    QTRY_COMPARE(left(first), left(name));
    for (int i = 1; i <= 6; ++i) {
        QLineEdit* mac = steps::Field(QStringLiteral("%1MacField%2").arg(prefix).arg(i));
        // Two characters wide, not stretched to the window.
        QCOMPARE(mac->width(), first->width());
        // With an average character 8 pixels wide, the field must stay below 5 * 8 + 16 = 56.
        QVERIFY2(mac->width() < 5 * metrics.averageCharWidth() + 16, qPrintable(mac->objectName()));
    }
    // Bounded on both sides: at 8 pixels per character, from 256 up to but not including 384.
    QTRY_VERIFY(name->width() >= 32 * metrics.averageCharWidth());
    QVERIFY(name->width() < 48 * metrics.averageCharWidth());
}

void LayoutTest::dialogsHaveNoMaximiseButton() {
    RunningProgram running({.listFile = SampleDeviceList()});
    for (const ShownWindowInfo& info : EveryWindow()) {
        if (info.window == ShownWindow::Main || info.window == ShownWindow::Help) {
            continue;
        }
        QWidget* shown = ShowWindow(running, info.window);
        QVERIFY2(shown != nullptr, info.objectName);
        // Without the button a window could still be resized at its edges; the equal minimum and
        // maximum sizes below rule that out.
        QVERIFY2(!(shown->windowFlags() & Qt::WindowMaximizeButtonHint), info.objectName);
        // As large as its content, and no larger.
        QCOMPARE(shown->minimumSize(), shown->maximumSize());
        HideWindow(running, info.window);
    }
}

// This macro creates no application object, so a test must build its RunningProgram before it
// touches a widget. The _data slots run without one and use only plain values.
QTEST_APPLESS_MAIN(LayoutTest)
#include "LayoutTest.moc"
