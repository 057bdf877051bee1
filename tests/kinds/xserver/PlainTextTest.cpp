// SPDX-License-Identifier: GPL-3.0-or-later
// Texts are shown as the characters they are: a folder, a catalog's text or a help page whose
// text looks like HTML ("<b>", "&amp;") or holds Qt's mark of an unsaved title ("[*]") shows
// just that in every label, notice, question, tooltip and window title; only the bold escape of
// the program's own texts changes how a text looks. On a real X server, where the notices and
// questions are shown.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>
#include <fstream>

#include "KeyMarks.h"
#include "ProgramFixture.h"
#include "XServer.h"
#include "platform/Application.h"
#include "platform/ListView.h"

namespace {

// Ends up in the list file's path. Read as HTML, the "<b>" would disappear from the text, so a
// notice that names the path shows which way it was read.
const std::string kFolderName = "x<b>y";

// What a widget shows of a text in this format: Qt reads rich text as HTML.
QString ShownCharacters(const QString& text, Qt::TextFormat format) {
    // AutoText is settled by the same guess Qt makes when it draws the text. Taken as HTML,
    // "<b>Add</b> &amp; new" comes back as "Add & new", which no longer contains the expected
    // characters.
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return text;
}

// A QLabel takes "&" as a key mark only when it has a buddy, so the marks are dropped only then;
// in a message box's text every "&" stays. The label must not be null.
QString ShownBy(const QLabel* label) {
    const QString shown = ShownCharacters(label->text(), label->textFormat());
    return label->buddy() != nullptr ? WithoutKeyMarks(shown) : shown;
}

// Returns null until a box of that name is visible, so callers poll or retry rather than ask once.
QMessageBox* Shown(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (box != nullptr && box->objectName() == QLatin1String(name) && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Finds the label through its buddy and not its text, as the text is what is under test. Null when
// no label in the window belongs to the field.
QLabel* LabelOf(const char* window, const char* field) {
    auto* top = RunningProgram::find<QWidget>(window);
    auto* named = RunningProgram::find<QWidget>(field);
    for (QLabel* label : top->findChildren<QLabel*>()) {
        if (label->buddy() == named) {
            return label;
        }
    }
    return nullptr;
}

// Reads the native window's title, because QWidget::windowTitle() gives back the text as it was
// set, with "[*]" still in it even where Qt drops the mark on the screen. Empty until the native
// window exists, so wait for the window first.
QString TitleShown(const char* window) {
    auto* top = RunningProgram::find<QWidget>(window);
    return top->windowHandle() != nullptr ? top->windowHandle()->title() : QString();
}

// Gives an empty string when the catalog cannot be opened, which the test checks before it starts
// the program.
std::string Compiled() {
    std::ifstream in(MARKUP_CATALOG, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

enum class Scene { Notice, Question, ToolTip, Label, Title, SettingsLabel, HelpTitle, NameField };
// Lets a Scene be stored in a column of the test table.
Q_DECLARE_METATYPE(Scene)

class PlainTextTest : public QObject {
    Q_OBJECT

  private slots:
    void textsShowAsTheCharactersTheyAre_data();
    void textsShowAsTheCharactersTheyAre();
};

void PlainTextTest::textsShowAsTheCharactersTheyAre_data() {
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("shown");  // what the user reads, in part; "%1" is the list file
    QTest::addColumn<bool>("bold");
    QTest::newRow("a notice naming a folder x<b>y, with a catalog's <b> and &amp;")
        << Scene::Notice << "<b>%1</b> &amp;" << false;
    // The blank line counts too: HTML would fold "\n\n" into a space, and the text would not
    // match.
    QTest::newRow("a question naming it, with its answer's &")
        << Scene::Question << "%1: it is a folder\n\n<b>Saving</b> &amp; replacing" << false;
    QTest::newRow("a tooltip") << Scene::ToolTip << "<b>Add</b> &amp; new" << false;
    QTest::newRow("a label, bold by its escape") << Scene::Label << "<i>Name</i> &amp;" << true;
    QTest::newRow("a window title with [*]") << Scene::Title << "Add <b>device</b> [*]" << false;
    QTest::newRow("a settings label, with its key")
        << Scene::SettingsLabel << "<b>Style</b>:" << false;
    QTest::newRow("a help page's title")
        << Scene::HelpTitle << "Help: <i>Tom</i> &amp; [*]" << false;
    QTest::newRow("a device name with <") << Scene::NameField << "a<b>c" << false;
}

void PlainTextTest::textsShowAsTheCharactersTheyAre() {
    QFETCH(Scene, scene);
    QFETCH(QString, shown);
    QFETCH(bool, bold);
    // These two scenes need a list file that cannot be read; the others start with one entry,
    // "a<b>c".
    const bool unreadable = scene == Scene::Notice || scene == Scene::Question;
    const std::string catalog = Compiled();
    QVERIFY(!catalog.empty());
    RunningProgram running({.listFile = "a<b>c| 00:11:22:33:44:55\n",
                            .noListFile = unreadable,
                            .languages = {"xx"},
                            .catalogs = {{"xx", catalog}},
                            .noRequester = true,
                            .beforeStart =
                                [unreadable](const TemporaryProgramFolder& folder) {
                                    // A folder in the list file's place has to be there before the
                                    // program starts and reads the list.
                                    if (unreadable) {
                                        std::filesystem::create_directory(folder.listFile());
                                    }
                                    // The stream is a temporary, closed at the end of the
                                    // statement, so the page is complete on disk before the start.
                                    std::ofstream(folder.path() / "Dorvale.guide")
                                        << "@database Dorvale.guide\n"
                                           "@node Main \"<i>Tom</i> &amp; [*]\"\n"
                                           "Text\n@endnode\n";
                                },
                            .folderName = kFolderName});
    QCOMPARE(running.started(), ErrNone);
    // Only the rows of these two scenes hold "%1".
    if (unreadable) {
        shown = shown.arg(QString::fromStdString(running.folder().listFile().string()));
    }
    QWidget* main = RunningProgram::find<QWidget>("MainWindow");
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QString seen;
    bool seenBold = false;
    switch (scene) {
        case Scene::Notice: {
            QTRY_VERIFY(Shown("Notice") != nullptr);
            seen = ShownBy(Shown("Notice")->findChild<QLabel*>("qt_msgbox_label"));
            break;
        }
        case Scene::Question: {
            QTRY_VERIFY(Shown("Notice") != nullptr);
            // The notice is closed first, then an entry is added, so that there is an unsaved
            // change to ask about at quit.
            Shown("Notice")->button(QMessageBox::Ok)->click();
            running.program().objects.DeviceListView->insert("New| 00:00:5e:00:53:01", 0);
            QString answer;
            // quit() does not return while the question waits for an answer, so a timer started
            // beforehand has to read and answer it from within. It goes with deleteLater() because
            // it is still emitting its signal at that point.
            auto* poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, &answer] {
                if (QMessageBox* question = Shown("Requester")) {
                    poll->deleteLater();
                    seen = ShownBy(question->findChild<QLabel*>("qt_msgbox_label"));
                    auto* leave = question->findChild<QPushButton*>("RequesterAnswer1");
                    answer = leave->text();
                    leave->click();
                }
            });
            poll->start(10);
            QCOMPARE(running.quit(), 0);
            // An answer marks no key: its "&" is shown.
            QCOMPARE(WithoutKeyMarks(answer), QStringLiteral("Quit & <b>leave</b>"));
            // mnemonic() passes over a doubled "&&" but would make a key of a single "&", so an
            // empty result shows that the "&" was escaped.
            QVERIFY(QKeySequence::mnemonic(answer).isEmpty());
            break;
        }
        case Scene::ToolTip:
            // Qt guesses the format of a tooltip from its text, hence AutoText.
            seen = ShownCharacters(
                RunningProgram::find<QWidget>("AddButton")->parentWidget()->toolTip(),
                Qt::AutoText);
            break;
        case Scene::Label:
        case Scene::Title: {
            RunningProgram::find<QPushButton>("AddButton")->click();
            QVERIFY(QTest::qWaitForWindowExposed(RunningProgram::find<QWidget>("AddWindow")));
            if (scene == Scene::Title) {
                seen = TitleShown("AddWindow");
            } else {
                QLabel* label = LabelOf("AddWindow", "AddNameField");
                seen = ShownBy(label);
                // Boldness is taken from the font, since the text itself must show no markup.
                // Scenes that do not set it compare false with false.
                seenBold = label->font().bold();
            }
            break;
        }
        case Scene::SettingsLabel:
            running.program().objects.App->openConfigWindow();
            QTRY_VERIFY(RunningProgram::find<QWidget>("ToolkitSettingsWindow") != nullptr);
            seen = ShownBy(LabelOf("ToolkitSettingsWindow", "StyleChooser"));
            // Checked on the raw text, as ShownBy has already removed the mark: the key is the S
            // of "Style", not a letter of the "<b>" before it.
            QCOMPARE(
                QKeySequence::mnemonic(LabelOf("ToolkitSettingsWindow", "StyleChooser")->text()),
                QKeySequence(QStringLiteral("Alt+S")));
            break;
        case Scene::HelpTitle:
            main->activateWindow();
            // Activation is asynchronous on X, and the F1 key is sent only once the window has it.
            QTRY_VERIFY(main->isActiveWindow());
            QTest::keyClick(main, Qt::Key_F1);
            QTRY_VERIFY(RunningProgram::find<QWidget>("HelpViewer") != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(RunningProgram::find<QWidget>("HelpViewer")));
            seen = TitleShown("HelpViewer");
            break;
        case Scene::NameField:
            // Entry 0 is the "a<b>c" of the list file; it is made active so that the edit button
            // has an entry to open.
            running.program().objects.DeviceListView->setActive(0);
            RunningProgram::find<QPushButton>("EditButton")->click();
            QTRY_VERIFY(RunningProgram::find<QLineEdit>("EditNameField") != nullptr);
            seen = RunningProgram::find<QLineEdit>("EditNameField")->text();
            break;
    }
    // Only a part is compared, because notices and questions may hold more text around it.
    QVERIFY2(seen.contains(shown), qPrintable(QStringLiteral("shown: ") + seen));
    QCOMPARE(seenBold, bold);
}

int main(int argc, char** argv) {
    // Declared first so that it outlives the test. The environment must name its display before
    // the toolkit starts, which happens inside the test.
    session::XServer server;
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    PlainTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PlainTextTest.moc"
