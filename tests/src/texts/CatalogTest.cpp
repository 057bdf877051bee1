// SPDX-License-Identifier: GPL-3.0-or-later
// Texts from a catalog: shared ids change every place together, missing ids
// keep their defaults, fixed texts never change, and a damaged catalog is no
// catalog at all.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <csignal>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <system_error>

#include <sys/stat.h>

#include "EveryWindow.h"
#include "FaultyFileCalls.h"
#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/Catalog.h"
#include "platform/ListView.h"
#include "platform/TrayIcon.h"
#include "platform/help/HelpViewer.h"
#include "shell/Program.h"
#include "texts/FixedTexts.h"
#include "texts/Texts.h"
#include "texts/Version.h"
#include "ui/WakeNotices.h"

namespace {

std::string TestCatalogBytes() {
    std::ifstream in(TEST_CATALOG, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QString Text(const char* name) {
    if (auto* button = RunningProgram::find<QPushButton>(name)) {
        return button->text();
    }
    return {};
}

QAction* Menu(const char* name) {
    return RunningProgram::find<QMenuBar>("MenuStrip")->findChild<QAction*>(QLatin1String(name));
}

QLabel* LabelIn(const char* window, int index) {
    return RunningProgram::find<QWidget>(window)->findChildren<QLabel*>().value(index);
}

}  // namespace

class CatalogTest : public QObject {
    Q_OBJECT

  private slots:
    void sharedIdsChangeTogetherAndFixedTextsStay();
    void damagedCatalogsGiveTheDefaults_data();
    void damagedCatalogsGiveTheDefaults();
    void englishFirstStopsTheSearch();
    void everyTextOfTheTemplateReachesItsPlaces();
    void noTextOfThePortStaysEnglish();
    void regionalLanguagesFallBackToTheirBase_data();
    void regionalLanguagesFallBackToTheirBase();

  private:
    static std::unique_ptr<RunningProgram> StartWith(const std::string& catalog,
                                                     std::vector<std::string> languages);
};

std::unique_ptr<RunningProgram> CatalogTest::StartWith(const std::string& catalog,
                                                       std::vector<std::string> languages) {
    return std::make_unique<RunningProgram>(RunningProgram::Options{
        .noListFile = true, .languages = std::move(languages), .catalogs = {{"xx", catalog}}});
}

void CatalogTest::sharedIdsChangeTogetherAndFixedTextsStay() {
    auto running = StartWith(TestCatalogBytes(), {"xx", "en"});
    QCOMPARE(running->started(), ErrNone);

    // Id 3: the menu item and the button.
    QCOMPARE(Menu("MenuWake")->text(), QStringLiteral("Aufwecken"));
    QCOMPARE(Text("WakeButton"), QStringLiteral("Aufwecken"));
    // Id 17: both name labels and the first column title, in bold.
    auto* list = RunningProgram::find<QAbstractItemView>("DeviceListView");
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Gerätename"));
    QVERIFY(list->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    for (const char* window : {"AddWindow", "EditWindow"}) {
        QLabel* name = LabelIn(window, 0);
        QCOMPARE(name->text(), QStringLiteral("Gerätename"));
        QVERIFY(name->font().bold());
    }
    // Ids 22 and 23: both cancel buttons and their helps.
    for (const char* cancel : {"AddCancelButton", "EditCancelButton"}) {
        auto* button = RunningProgram::find<QPushButton>(cancel);
        QCOMPARE(button->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(button->parentWidget()->toolTip(), QStringLiteral("Abbrechen, zurück."));
    }
    // Id 27 without the escape: plain weight.
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("MAC-Adresse"));
    QVERIFY(!list->model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // Id 8 without "_": no key. Id 20 with one: a key.
    QCOMPARE(Text("AddButton"), QStringLiteral("Hinzu"));
    QCOMPARE(Text("AddOkButton"), QStringLiteral("&Neu"));
    // Missing ids keep their defaults.
    QCOMPARE(Text("EditButton"), QStringLiteral("&Edit"));
    QCOMPARE(Text("EditOkButton"), QStringLiteral("Edit"));
    QCOMPARE(RunningProgram::find<QWidget>("AddWindow")->windowTitle(),
             QStringLiteral("Add device"));
    QCOMPARE(Menu("MenuQuit")->text(), QStringLiteral("Quit"));
    // Fixed texts stay.
    auto* bar = RunningProgram::find<QMenuBar>("MenuStrip");
    QCOMPARE(bar->actions().at(0)->text(), QStringLiteral("&Projekt"));
    QCOMPARE(bar->actions().at(1)->text(), QStringLiteral("&MUI"));
    QCOMPARE(RunningProgram::find<QWidget>("MainWindow")->windowTitle(), QStringLiteral("Dorvale"));
    QCOMPARE(RunningProgram::find<QWidget>("MainWindow")->property("screenTitle").toString(),
             QStringLiteral("Dorvale " DORVALE_VERSION " (" DORVALE_RELEASE_DAY ")"));
    QCOMPARE(RunningProgram::find<QWidget>("EditWindow")->property("screenTitle").toString(),
             QStringLiteral("Dorvale"));
}

void CatalogTest::damagedCatalogsGiveTheDefaults_data() {
    QTest::addColumn<QByteArray>("bytes");
    const std::string good = TestCatalogBytes();
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i) {
        noise[i] = char((i * 2654435761u) >> 13);
    }
    QTest::newRow("random bytes") << noise;
    QTest::newRow("truncated") << QByteArray::fromStdString(good.substr(0, good.size() / 2));
    QTest::newRow("header only") << QByteArray::fromStdString(good.substr(0, 16));
    QTest::newRow("empty") << QByteArray();
}

void CatalogTest::damagedCatalogsGiveTheDefaults() {
    QFETCH(QByteArray, bytes);
    auto running = StartWith(bytes.toStdString(), {"xx"});
    QCOMPARE(running->started(), ErrNone);
    const QString wake = Text("WakeButton");
    // Either no catalog at all, or what could be read of it: never a crash
    // and never a half text.
    QVERIFY(wake == QStringLiteral("Wake up") || wake == QStringLiteral("Aufwecken"));
    QCOMPARE(Text("EditOkButton"), QStringLiteral("Edit"));
}

void CatalogTest::englishFirstStopsTheSearch() {
    auto running = StartWith(TestCatalogBytes(), {"en-GB", "xx"});
    QCOMPARE(Text("WakeButton"), QStringLiteral("Wake up"));
}

namespace {

// The ids of the template, in its order.
std::vector<int> TemplateIds() {
    std::ifstream in(TEMPLATE_TS);
    const std::string ts(std::istreambuf_iterator<char>(in), {});
    const std::regex message("<message id=\"dorvale-([0-9]+)\">");
    std::vector<int> ids;
    for (auto it = std::sregex_iterator(ts.begin(), ts.end(), message);
         it != std::sregex_iterator(); ++it) {
        ids.push_back(std::stoi((*it)[1]));
    }
    return ids;
}

// The template with every text translated as "Z<id>", followed by the
// text's own %1, %2 ... so that the program can fill them in, compiled as a
// translator would; the menus' keys, one letter each, are "Z" and "U".
std::string CatalogFromChangedTemplate(const std::filesystem::path& work) {
    std::ifstream in(TEMPLATE_TS);
    std::string ts(std::istreambuf_iterator<char>(in), {});
    const std::string unfinished = "<translation type=\"unfinished\"></translation>";
    const std::regex placeholder("%[1-9]");
    for (const int id : TemplateIds()) {
        const std::string message = "<message id=\"dorvale-" + std::to_string(id) + "\">";
        const std::size_t at = ts.find(message);
        const std::size_t open = ts.find(unfinished, at);
        if (at == std::string::npos || open == std::string::npos) {
            return {};
        }
        const std::size_t sourceStart = ts.find("<source>", at);
        const std::string source =
            ts.substr(sourceStart, ts.find("</source>", sourceStart) - sourceStart);
        std::string translation = "Z" + std::to_string(id);
        if (id == texts::kProjectMenuKey.id || id == texts::kToolkitMenuKey.id) {
            translation = id == texts::kProjectMenuKey.id ? "Z" : "U";
        }
        for (auto it = std::sregex_iterator(source.begin(), source.end(), placeholder);
             it != std::sregex_iterator(); ++it) {
            translation += " " + it->str();
        }
        ts.replace(open, unfinished.size(), "<translation>" + translation + "</translation>");
    }
    const auto source = work / "zz.ts";
    const auto catalog = work / "zz.catalog";
    std::ofstream(source) << ts;
    const QStringList arguments{"-silent",       "-idbased",
                                "-nounfinished", QString::fromStdString(source.string()),
                                "-qm",           QString::fromStdString(catalog.string())};
    if (QProcess::execute(QStringLiteral(LRELEASE_PATH), arguments) != 0) {
        return {};
    }
    std::ifstream compiled(catalog, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(compiled), {});
}

QString HelpOf(QWidget* widget) {
    return widget->parentWidget()->toolTip();
}

}  // namespace

void CatalogTest::everyTextOfTheTemplateReachesItsPlaces() {
    TemporaryProgramFolder work;
    const std::string catalog = CatalogFromChangedTemplate(work.path());
    QVERIFY(!catalog.empty());
    RunningProgram running(
        {.noListFile = true, .languages = {"zz"}, .catalogs = {{"zz", catalog}}});
    QCOMPARE(running.started(), ErrNone);

    auto* bar = RunningProgram::find<QMenuBar>("MenuStrip");
    QCOMPARE(bar->actions().at(0)->text(), QStringLiteral("&Z0"));
    const struct {
        const char* item;
        const char* text;
    } items[] = {{"MenuAbout", "Z1"}, {"MenuAboutMui", "Z2"}, {"MenuWake", "Z3"},
                 {"MenuHide", "Z4"},  {"MenuQuit", "Z5"},     {"MenuMuiSettings", "Z6"}};
    for (const auto& item : items) {
        QCOMPARE(Menu(item.item)->text(), QString::fromLatin1(item.text));
    }
    auto* list = RunningProgram::find<QAbstractItemView>("DeviceListView");
    QCOMPARE(list->toolTip(), QStringLiteral("Z7"));
    const struct {
        const char* button;
        const char* label;
        const char* help;
    } buttons[] = {{"AddButton", "Z8", "Z9"},      {"EditButton", "Z10", "Z11"},
                   {"RemoveButton", "Z12", "Z13"}, {"WakeButton", "Z3", "Z14"},
                   {"AddOkButton", "Z20", "Z21"},  {"AddCancelButton", "Z22", "Z23"},
                   {"EditOkButton", "Z25", "Z26"}, {"EditCancelButton", "Z22", "Z23"}};
    for (const auto& b : buttons) {
        auto* button = RunningProgram::find<QPushButton>(b.button);
        QCOMPARE(button->text(), QString::fromLatin1(b.label));
        QCOMPARE(HelpOf(button), QString::fromLatin1(b.help));
    }
    QCOMPARE(RunningProgram::find<QWidget>("AddWindow")->windowTitle(), QStringLiteral("Z15"));
    QCOMPARE(RunningProgram::find<QWidget>("EditWindow")->windowTitle(), QStringLiteral("Z24"));
    for (const char* window : {"AddWindow", "EditWindow"}) {
        QLabel* name = LabelIn(window, 0);
        QLabel* address = LabelIn(window, 1);
        QCOMPARE(name->text(), QStringLiteral("Z17"));
        QCOMPARE(HelpOf(name), QStringLiteral("Z16"));
        QCOMPARE(address->text(), QStringLiteral("Z19"));
        QCOMPARE(HelpOf(address), QStringLiteral("Z18"));
    }
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Z17"));
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Z27"));
    // The fixed texts stay as they are; the menu's key is the catalog's.
    QCOMPARE(bar->actions().at(1)->text(), QStringLiteral("M&UI"));
    QCOMPARE(RunningProgram::find<QWidget>("MainWindow")->windowTitle(), QStringLiteral("Dorvale"));
}

namespace {

QString Plain(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Every text that a window shows of its own: its title, its labels,
// buttons, short helps, menus with their shortcuts, and list titles; not
// what the user typed or the devices' own texts. The buttons of Qt's own
// button boxes go to `qtTexts`.
void Collect(QWidget* window, QStringList& texts, QStringList& qtTexts) {
    texts << window->windowTitle();
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (widget->window() != window) {
            continue;
        }
        texts << widget->toolTip();
        // What a screen reader reads besides what is shown.
        texts << widget->accessibleName() << widget->accessibleDescription();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts << Plain(label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            (qobject_cast<QDialogButtonBox*>(button->parentWidget()) ? qtTexts : texts)
                << button->text();
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget);
                   view != nullptr && qobject_cast<QHeaderView*>(widget) == nullptr) {
            for (int column = 0; column < 2; ++column) {
                texts << view->model()->headerData(column, Qt::Horizontal).toString();
            }
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            for (QAction* menu : bar->actions()) {
                texts << QString(menu->text()).remove(u'&');  // without the key's mark
                for (QAction* item : menu->menu()->actions()) {
                    texts << item->text() << item->shortcut().toString(QKeySequence::NativeText);
                }
            }
        } else if (auto* browser = qobject_cast<QTextBrowser*>(widget)) {
            // The help file is the user's to translate; the viewer's notes are ours.
            if (!window->windowTitle().startsWith(QStringLiteral("Z45 "))) {
                texts << browser->toPlainText();
            }
        }
    }
}

}  // namespace

// A run in which the list file leads to questions at start or at quit.
struct QuestionScene {
    const char* name;
    bool unreadable = false;        // the list file cannot be opened at start
    bool changedOnDisk = false;     // another program rewrites it while Dorvale runs
    int failCreate = 0;             // creating a new list file fails with this error
    int createsBefore = 0;          // after this many that work; -1: a second write fails instead
    bool folderNotFlushed = false;  // the new list is in place, its folder cannot be flushed
    bool endedFromOutside = false;  // a signal ends the run: no one can be asked
    bool emptied = false;           // the change leaves the list empty
    std::vector<std::size_t> answers;
};

std::vector<QuestionScene> QuestionScenes() {
    return {
        {.name = "unreadable", .unreadable = true, .answers = {0, 0}},
        {.name = "changed, replace", .changedOnDisk = true, .answers = {0}},
        {.name = "changed, keep the other", .changedOnDisk = true, .answers = {1}},
        {.name = "cannot save", .failCreate = ENOSPC, .answers = {}},
        {.name = "changed, keep the other, cannot save beside",
         .changedOnDisk = true,
         .failCreate = ENOSPC,
         .createsBefore = -1,
         .answers = {1}},
        {.name = "unreadable, ended, nothing to keep",
         .unreadable = true,
         .endedFromOutside = true,
         .emptied = true,
         .answers = {}},
        {.name = "cannot save, ended",
         .failCreate = ENOSPC,
         .endedFromOutside = true,
         .answers = {}},
        {.name = "folder not flushed, ended",
         .folderNotFlushed = true,
         .endedFromOutside = true,
         .answers = {}},
    };
}

// Every question, notice and answer that the scene shows, and the folder of the list file,
// whose paths they name.
struct Asked {
    std::vector<std::string> texts;
    std::string folder;
};

Asked AskedIn(const QuestionScene& scene, const std::string& catalog) {
    FaultyFileCalls files(platform::DefaultFileCalls());
    if (scene.unreadable) {
        files.failCall(FileCall::Open, EACCES);
    }
    RunningProgram running({.listFile = "A| 00:00:00:00:00:0a\n",
                            .languages = {"de"},
                            .catalogs = {{"de", catalog}},
                            .files = &files});
    running.requester().answers.assign(scene.answers.begin(), scene.answers.end());
    // A change to save, or none of the questions would come up.
    platform::ListView& list = *running.program().objects.DeviceListView;
    list.insert("C| 00:00:00:00:00:0c", platform::ListView::kInsertTop);
    if (scene.emptied) {
        while (list.entries() > 0) {
            list.remove(0);
        }
    }
    if (scene.folderNotFlushed) {
        // The new list's own flush works; the folder's, right after the rename, fails.
        files.failCall(FileCall::Fsync, EIO, 1, 1);
    }
    if (scene.endedFromOutside) {
        ::raise(SIGTERM);
    }
    if (scene.changedOnDisk) {
        running.folder().writeListFile("B| 00:00:00:00:00:0b\n");
    }
    if (scene.failCreate != 0) {
        if (scene.createsBefore < 0) {
            // The list written once, to the place of the list file; no more.
            files.failWritesAfter(
                std::string("C| 00:00:00:00:00:0c\nA| 00:00:00:00:00:0a\n").size(),
                scene.failCreate);
        } else {
            files.failCall(FileCall::Create, scene.failCreate, scene.createsBefore);
        }
    }
    // What the program can only write to standard error, once the windows are gone.
    std::ostringstream errors;
    std::streambuf* const standardError = std::cerr.rdbuf(errors.rdbuf());
    running.quit();
    std::cerr.rdbuf(standardError);
    std::vector<std::string> asked = running.requester().questions;
    asked.push_back(errors.str());
    asked.insert(asked.end(), running.requester().notices.begin(),
                 running.requester().notices.end());
    asked.insert(asked.end(), running.requester().offered.begin(),
                 running.requester().offered.end());
    return {asked, running.folder().path().string()};
}

// The template with every text changed, in a language that Qt translates:
// every id shows somewhere, nothing of the port is left in English, and
// Qt's own buttons speak that language too.
void CatalogTest::noTextOfThePortStaysEnglish() {
    TemporaryProgramFolder work;
    const std::string catalog = CatalogFromChangedTemplate(work.path());
    QVERIFY(!catalog.empty());
    QStringList texts;
    QStringList qtTexts;
    // What the program fills into its texts, besides the fixed texts.
    QStringList filledIn;
    {
        RunningProgram running({.listFile = SampleDeviceList(),
                                .languages = {"de-DE"},
                                .catalogs = {{"de", catalog}}});
        QCOMPARE(running.started(), ErrNone);
        for (const ShownWindowInfo& info : EveryWindow()) {
            QWidget* window = ShowWindow(running, info.window);
            QVERIFY2(window != nullptr, info.objectName);
            Collect(window, texts, qtTexts);
            // What the settings window's button says once it has forgotten the places.
            if (auto* forget = window->findChild<QPushButton*>("ForgetWindowPositions")) {
                forget->click();
                texts << forget->text();
            }
            HideWindow(running, info.window);
        }
        // The help viewer's notes, for a page and for files it cannot show.
        platform::HelpOptions help;
        help.catalog = running.program().catalog.get();
        const auto missing = running.folder().path() / "missing.guide";
        const auto empty = running.folder().path() / "empty.guide";
        std::ofstream{empty};
        const auto pipe = running.folder().path() / "pipe.guide";
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        for (const auto& [file, node] :
             {std::pair{running.folder().path() / "Dorvale.guide", "Nowhere"},
              std::pair{missing, "Main"}, std::pair{empty, "Main"}, std::pair{pipe, "Main"}}) {
            platform::OpenHelp(file, node, nullptr, help);
            // The one that is open, not one that is closing.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() == QLatin1String("HelpViewer") && window->isVisible()) {
                    Collect(window, texts, qtTexts);
                }
            }
        }
        platform::CloseHelpWindows();
        // The tray icon's menu, while the windows are shown and while they are hidden.
        for (const bool windowsShown : {true, false}) {
            platform::TrayCommands commands;
            commands.windowsShown = [windowsShown] { return windowsShown; };
            // More devices than the Wake menu shows, so that it ends in "More…".
            commands.devices.devices = [](std::size_t most) {
                return std::vector<platform::ShownDevice>(most, {"0", "1"});
            };
            const auto tray =
                platform::TrayIcon::Create(*running.program().objects.App, nullptr, "Dorvale",
                                           running.program().catalog.get(), commands);
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* menu = qobject_cast<QMenu*>(window);
                    menu != nullptr && menu->objectName() == QLatin1String("TrayMenu")) {
                    for (QAction* item : menu->actions()) {
                        texts << item->text();
                    }
                    if (auto* wake = menu->findChild<QMenu*>("TrayWakeMenu")) {
                        emit wake->aboutToShow();
                        for (QAction* item : wake->actions()) {
                            texts << item->text();
                        }
                    }
                }
            }
        }
        // The desktop notifications after a wake, one for each way the watch ends.
        for (const WakeOutcome outcome :
             {WakeOutcome::Up, WakeOutcome::NotUp, WakeOutcome::NoAddress, WakeOutcome::Failed,
              WakeOutcome::NotStarted}) {
            texts << QString::fromStdString(
                WakeNoticeText(running.program().catalog.get(), outcome, "0", "", 1, 1));
        }
        filledIn << QString::fromStdString(missing.string())
                 << QString::fromStdString(empty.string()) << QString::fromStdString(pipe.string())
                 << QApplication::font().family() << QFontInfo(QApplication::font()).family()
                 << QGuiApplication::platformName() << QStyleFactory::keys();
    }
    // The questions and notices about the list file, each where it comes up, each in a run of
    // its own, with the paths they name taken out: a path is a value, never translated.
    QStringList asked;
    for (const QuestionScene& scene : QuestionScenes()) {
        const Asked inScene = AskedIn(scene, catalog);
        const QRegularExpression path(
            QRegularExpression::escape(QString::fromStdString(inScene.folder)) +
            QStringLiteral("\\S*"));
        for (const std::string& text : inScene.texts) {
            asked << QString::fromStdString(text).remove(path);
        }
    }

    // Every id of the template, wherever it shows.
    std::set<int> shown;
    const QRegularExpression token(QStringLiteral("Z([0-9]+)"));
    for (const QString& text : texts + asked) {
        for (const auto& match : token.globalMatch(text)) {
            shown.insert(match.captured(1).toInt());
        }
    }
    // Why a file call failed (the table's run of reasons, kCannotOpen to kChangedSinceRead)
    // shows only when that call fails; the scenes make a few of them.
    std::set<int> onlyOnFailure;
    for (int id = texts::kCannotOpen.id; id <= texts::kChangedSinceRead.id; ++id) {
        onlyOnFailure.insert(id);
    }
    // So do the reasons why the list or its folder is refused (kForeignLink to kTooLargeToRead).
    for (int id = texts::kForeignLink.id; id <= texts::kTooLargeToRead.id; ++id) {
        onlyOnFailure.insert(id);
    }
    // The menus' keys show as their letters' marks in the titles, which the test above reads.
    onlyOnFailure.insert({texts::kProjectMenuKey.id, texts::kToolkitMenuKey.id});
    QStringList unseen;
    for (const int id : TemplateIds()) {
        if (shown.count(id) == 0 && onlyOnFailure.count(id) == 0) {
            unseen << QStringLiteral("dorvale-%1").arg(id);
        }
    }
    QVERIFY2(unseen.isEmpty(), qPrintable("shown nowhere: " + unseen.join(u' ')));

    // What is left of each text without its "Z" texts, the fixed texts and
    // the values filled into them has no words.
    QStringList leftOver{
        QString::fromUtf8(fixed_texts::kScreenTitle), QString::fromUtf8(fixed_texts::kCopyright),
        QString::fromUtf8(fixed_texts::kCredits), QString::fromUtf8(fixed_texts::kDescription),
        QString::fromUtf8(fixed_texts::kAuthor), QString::fromUtf8(fixed_texts::kToolkitMenu),
        QString::fromUtf8(fixed_texts::kProgramName), QApplication::font().family(),

        QString::fromStdString(std::error_code(ENOENT, std::generic_category()).message()),
        // The system's reasons in the questions about the list file.
        QString::fromStdString(std::error_code(EACCES, std::generic_category()).message()),
        QString::fromStdString(std::error_code(ENOSPC, std::generic_category()).message()),
        QString::fromStdString(std::error_code(EIO, std::generic_category()).message()),
        QStringLiteral("Nowhere")};
    leftOver += filledIn;
    for (const QString& text : texts + asked) {
        QString rest = text;
        // The key of a shortcut, as in "Ctrl+H", is a key and no word.
        rest.remove(QRegularExpression(QStringLiteral("\\+.$")));
        // Compared without their spaces, which may be of any kind; the values first, as a
        // path may hold what looks like a "Z" text.
        const QRegularExpression space(QStringLiteral("\\s"));
        rest.remove(space);
        for (QString known : leftOver) {
            rest.remove(known.remove(space));
        }
        rest.remove(token);
        rest.remove(QRegularExpression(QStringLiteral("[^\\p{L}]")));
        QVERIFY2(rest.isEmpty(),
                 qPrintable(QStringLiteral("English left in \"%1\": %2").arg(text, rest)));
    }
    // Qt's own texts come in the same language.
    QVERIFY(!qtTexts.isEmpty());
    for (const QString& text : qtTexts) {
        QCOMPARE(QString(text).remove(u'&'), QStringLiteral("Schlie\u00dfen"));
    }
}

void CatalogTest::regionalLanguagesFallBackToTheirBase_data() {
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QStringList>("catalogs");
    QTest::addColumn<QString>("found");  // empty: the built-in English
    const QStringList de{"de"};
    QTest::newRow("de-AT finds de") << QStringList{"de-AT"} << de << "de";
    QTest::newRow("de_CH finds de") << QStringList{"de_CH"} << de << "de";
    QTest::newRow("de_DE.UTF-8 finds de") << QStringList{"de_DE.UTF-8"} << de << "de";
    QTest::newRow("de_DE@euro finds de") << QStringList{"de_DE@euro"} << de << "de";
    QTest::newRow("pt-BR takes pt_BR before pt")
        << QStringList{"pt-BR"} << QStringList{"pt", "pt_BR"} << "pt_BR";
    QTest::newRow("pt-PT takes pt") << QStringList{"pt-PT"} << QStringList{"pt", "pt_BR"} << "pt";
    QTest::newRow("a language without a catalog is passed over")
        << QStringList{"fr-FR", "de-AT"} << de << "de";
    QTest::newRow("English first stops the search")
        << QStringList{"en-AU", "de-AT"} << de << QString();
    QTest::newRow("no catalog at all") << QStringList{"de-AT"} << QStringList{"fr"} << QString();
}

void CatalogTest::regionalLanguagesFallBackToTheirBase() {
    QFETCH(QStringList, preferred);
    QFETCH(QStringList, catalogs);
    QFETCH(QString, found);
    std::vector<std::string> languages;
    for (const QString& language : preferred) {
        languages.push_back(language.toStdString());
    }
    std::map<std::string, std::string> files;
    for (const QString& language : catalogs) {
        files[language.toStdString()] = TestCatalogBytes();
    }
    RunningProgram running({.noListFile = true, .languages = languages, .catalogs = files});
    QCOMPARE(running.started(), ErrNone);
    const platform::Catalog* catalog = running.program().catalog.get();
    QCOMPARE(catalog != nullptr ? QString::fromStdString(catalog->language()) : QString(), found);
    QCOMPARE(Text("WakeButton"),
             found.isEmpty() ? QStringLiteral("Wake up") : QStringLiteral("Aufwecken"));
}

QTEST_APPLESS_MAIN(CatalogTest)
#include "CatalogTest.moc"
