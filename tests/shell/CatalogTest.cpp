// Texts from a catalog: shared ids change every place together, missing ids
// keep their defaults, fixed texts never change, and a damaged catalog is no
// catalog at all.
#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <fstream>

#include "ProgramFixture.h"
#include "shell/texts/Version.h"

namespace {

// Opened as binary so that the bytes reach the program unchanged. A file that can't be opened
// gives an empty string.
std::string TestCatalogBytes() {
    std::ifstream in(TEST_CATALOG, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QString Text(const char* name) {
    if (auto* button = RunningProgram::find<QPushButton>(name)) {
        return button->text();
    }
    // A null text equals none of the expected ones, so a button that isn't found fails the
    // comparison and doesn't crash the test.
    return {};
}

// Looks the item up by object name, as its text is what the tests change. Needs a running program,
// since the menu strip is used without a check.
QAction* Menu(const char* name) {
    return RunningProgram::find<QMenuBar>("MenuStrip")->findChild<QAction*>(QLatin1String(name));
}

// The index follows the order of the window's child labels: 0 is the name label and 1 the address
// label. An index past the end gives null.
QLabel* LabelIn(const char* window, int index) {
    return RunningProgram::find<QWidget>(window)->findChildren<QLabel*>().value(index);
}

}  // namespace

// Each test starts a whole program with the catalog bytes put in place for a made-up language,
// then reads the texts off the live widgets, found by object name. The program has to stay alive
// until the last check.
class CatalogTest : public QObject {
    Q_OBJECT

  private slots:
    void sharedIdsChangeTogetherAndFixedTextsStay();
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // for each row.
    void damagedCatalogsGiveTheDefaults_data();
    void damagedCatalogsGiveTheDefaults();
    void englishFirstStopsTheSearch();
    void everyTextOfTheTemplateReachesItsPlaces();

  private:
    static std::unique_ptr<RunningProgram> StartWith(const std::string& catalog,
                                                     std::vector<std::string> languages);
};

// The catalog is stored for "xx" whatever languages are asked for, so the language list alone
// decides whether it comes into use.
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
    auto* list = RunningProgram::find<QTableView>("DeviceListView");
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Gerätename"));
    // The weight travels as the header's font, apart from the text, which is why the title above
    // compares without any mark for bold.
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
        // The help hangs on the widget around the button, not on the button itself.
        QCOMPARE(button->parentWidget()->toolTip(), QStringLiteral("Abbrechen, zurück."));
    }
    // Id 27 without the escape: plain weight.
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("MAC-Adresse"));
    // A column without a font of its own passes too: an empty variant converts to the default
    // font.
    QVERIFY(!list->model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // Id 8 without "_": no key. Id 20 with one: a key.
    QCOMPARE(Text("AddButton"), QStringLiteral("Hinzu"));
    // The "_" in the catalog text becomes the "&" with which Qt marks a key.
    QCOMPARE(Text("AddOkButton"), QStringLiteral("&Neu"));
    // Missing ids keep their defaults.
    QCOMPARE(Text("EditButton"), QStringLiteral("&Edit"));
    // The two defaults differ because they are separate ids: 10 on the main window's button, with
    // a key, and 25 here, without one.
    QCOMPARE(Text("EditOkButton"), QStringLiteral("Edit"));
    QCOMPARE(RunningProgram::find<QWidget>("AddWindow")->windowTitle(),
             QStringLiteral("Add device"));
    QCOMPARE(Menu("MenuQuit")->text(), QStringLiteral("Quit"));
    // Fixed texts stay.
    auto* bar = RunningProgram::find<QMenuBar>("MenuStrip");
    QCOMPARE(bar->actions().at(0)->text(), QStringLiteral("&Projekt"));
    QCOMPARE(bar->actions().at(1)->text(), QStringLiteral("&MUI"));
    QCOMPARE(RunningProgram::find<QWidget>("MainWindow")->windowTitle(), QStringLiteral("Dorvale"));
    // The expected title is joined from the version macros at compile time, so a new release needs
    // no change here.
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
        // Fixed noise, the same in every run, so a failure can be repeated. The product is
        // unsigned and wraps around, and the cast keeps bits 13 to 20: i = 0 gives 0x00 and i = 1
        // gives 0xBB.
        noise[i] = char((i * 2654435761u) >> 13);
    }
    QTest::newRow("random bytes") << noise;
    // The cut may fall before or after the data for a given text, so this row can't promise which
    // texts survive.
    QTest::newRow("truncated") << QByteArray::fromStdString(good.substr(0, good.size() / 2));
    QTest::newRow("header only") << QByteArray::fromStdString(good.substr(0, 16));
    QTest::newRow("empty") << QByteArray();
}

void CatalogTest::damagedCatalogsGiveTheDefaults() {
    QFETCH(QByteArray, bytes);
    // The conversion keeps the length and any zero bytes, which the noise row needs, as its first
    // byte is zero. With "xx" as the only language, the defaults must come without English being
    // asked for.
    auto running = StartWith(bytes.toStdString(), {"xx"});
    QCOMPARE(running->started(), ErrNone);
    const QString wake = Text("WakeButton");
    // Either no catalog at all, or what could be read of it: never a crash
    // and never a half text.
    QVERIFY(wake == QStringLiteral("Wake up") || wake == QStringLiteral("Aufwecken"));
    // The test catalog has no text for this id, so the default is due however much of the catalog
    // could be read.
    QCOMPARE(Text("EditOkButton"), QStringLiteral("Edit"));
}

void CatalogTest::englishFirstStopsTheSearch() {
    // The catalog for "xx" is in place and would give "Aufwecken". The built-in texts are English,
    // so "en-GB" is already served by them, region or not, and the later language must not be
    // tried.
    auto running = StartWith(TestCatalogBytes(), {"en-GB", "xx"});
    QCOMPARE(Text("WakeButton"), QStringLiteral("Wake up"));
}

namespace {

// The template with every text translated as "Z<id>", compiled as a
// translator would.
std::string CatalogFromChangedTemplate(const std::filesystem::path& work) {
    std::ifstream in(TEMPLATE_TS);
    std::string ts(std::istreambuf_iterator<char>(in), {});
    for (int id = 0; id < 28; ++id) {
        // The closing quote belongs to the search: without it, id 1 would also match "dorvale-10".
        const std::string message = "<message id=\"dorvale-" + std::to_string(id) + "\">";
        const std::size_t at = ts.find(message);
        // Takes the first empty translation from the message onwards, so the template must still
        // have every translation empty. A message that isn't found makes this search fail as well,
        // and both results are checked together below.
        const std::size_t open = ts.find("<translation type=\"unfinished\"></translation>", at);
        if (at == std::string::npos || open == std::string::npos) {
            return {};
        }
        ts.replace(open, std::string("<translation type=\"unfinished\"></translation>").size(),
                   "<translation>Z" + std::to_string(id) + "</translation>");
    }
    const auto source = work / "zz.ts";
    const auto catalog = work / "zz.catalog";
    // The stream is a temporary, closed and flushed at the end of this statement. A named stream
    // would still be open when lrelease reads the file.
    std::ofstream(source) << ts;
    // The messages are keyed by id, not by source text. Unfinished ones are left out, so a text
    // that was not replaced would show its default and fail the comparison.
    const QStringList arguments{"-silent",       "-idbased",
                                "-nounfinished", QString::fromStdString(source.string()),
                                "-qm",           QString::fromStdString(catalog.string())};
    // Waits for the compiler to end. A compiler that can't be started or crashes gives a negative
    // result, so it is caught here too.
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

// Ids 0 to 27 are each looked for in at least one place, and shared ones in all of theirs: 3 on a
// menu item and a button, 17 on two labels and a column title. A new id needs both the loop bound
// above and a check here.
void CatalogTest::everyTextOfTheTemplateReachesItsPlaces() {
    // Only a place to compile in: the program gets the catalog as bytes and has a folder of its
    // own.
    TemporaryProgramFolder work;
    const std::string catalog = CatalogFromChangedTemplate(work.path());
    QVERIFY(!catalog.empty());
    RunningProgram running(
        {.noListFile = true, .languages = {"zz"}, .catalogs = {{"zz", catalog}}});
    QCOMPARE(running.started(), ErrNone);

    auto* bar = RunningProgram::find<QMenuBar>("MenuStrip");
    // The title gets its key from the program: "Z0" has no "_" and still shows as "&Z0", while the
    // button text "Z8" below stays without one.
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
    // The list carries its help itself, unlike the buttons and labels, whose help is on the widget
    // around them.
    QCOMPARE(list->toolTip(), QStringLiteral("Z7"));
    // The wake button shares its label, id 3, with the menu item but has a help of its own, id 14.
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
        // For these labels the help has the lower id: 16 explains 17, and 18 explains 19.
        QCOMPARE(HelpOf(name), QStringLiteral("Z16"));
        QCOMPARE(address->text(), QStringLiteral("Z19"));
        QCOMPARE(HelpOf(address), QStringLiteral("Z18"));
    }
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Z17"));
    // The address column has its own id, 27, and doesn't follow the label's 19, whereas the name
    // column shares 17 with its labels.
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Z27"));
    // The fixed texts stay as they are.
    QCOMPARE(bar->actions().at(1)->text(), QStringLiteral("&MUI"));
    QCOMPARE(RunningProgram::find<QWidget>("MainWindow")->windowTitle(), QStringLiteral("Dorvale"));
}

// Makes no application object here: widgets need one, and it comes with each program that a test
// starts.
QTEST_APPLESS_MAIN(CatalogTest)
#include "CatalogTest.moc"
