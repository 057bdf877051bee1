// SPDX-License-Identifier: GPL-3.0-or-later
// The translations that ship with Dorvale: each passes the translators' check
// (scripts/check-catalog.sh: every text of the template, in its shape, and no
// two controls of one window on the same Alt key), which names each fault of a
// file that does not, and brings its help file along.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <map>

#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/help/GuideDocument.h"
#include "texts/Texts.h"

namespace {

// Bare file names in name order. dorvale.ts is dropped here, so it gets no row of its own; callers
// put the folder in front again.
QStringList ShippedTranslations() {
    QStringList files = QDir(QStringLiteral(CATALOG_SOURCES))
                            .entryList({QStringLiteral("*.ts")}, QDir::Files, QDir::Name);
    files.removeAll(QStringLiteral("dorvale.ts"));
    return files;
}

// Read in binary, so the bytes pass through unchanged. A file that cannot be opened gives an empty
// string and no error.
std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The status stays -1 when the check did not run to its end, which matches neither the 0 nor the 1
// the tests ask for.
struct Checked {
    int status = -1;
    QString said;
};

// scripts/check-catalog.sh, as a translator runs it, with the checker of this build.
Checked CheckCatalog(const QStringList& arguments) {
    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Added to a copy of the system environment, so the script still finds whatever else it needs
    // there.
    environment.insert(QStringLiteral("DORVALE_CATALOG_CHECKER"), QStringLiteral(CATALOG_CHECKER));
    check.setProcessEnvironment(environment);
    // Errors and normal output arrive as one text: a failed row shows both, and a stray error line
    // counts as a line too.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral(CHECK_CATALOG_SCRIPT), arguments);
    // False also when the script could not be started, not only after 60 seconds.
    if (!check.waitForFinished(60000) || check.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {check.exitCode(), QString::fromUtf8(check.readAll())};
}

// The German catalog with one text's translation changed; a null text leaves it unfinished.
QString GermanWith(int id, const QString& translation) {
    QFile in(QStringLiteral(CATALOG_SOURCES "/de.ts"));
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString ts = QString::fromUtf8(in.readAll());
    // Lazy, and across line breaks: from the message's id to the first <translation> without
    // attributes. The head is captured so that it can be put back.
    const QRegularExpression message(
        QStringLiteral("(<message id=\"dorvale-%1\">.*?)<translation>.*?</translation>").arg(id),
        QRegularExpression::DotMatchesEverythingOption);
    // Null, not merely empty, asks for the unfinished form. The checker reads a translation with a
    // type attribute as null and reports "is not translated".
    const QString replaced = translation.isNull()
                                 ? QStringLiteral("<translation type=\"unfinished\"></translation>")
                                 : QStringLiteral("<translation>%1</translation>").arg(translation);
    // The translation becomes part of a replacement pattern and of the XML as it stands, so a
    // row's text has to be written the way a .ts file holds it.
    return ts.replace(message, QStringLiteral("\\1") + replaced);
}

}  // namespace

// Qt Test runs each test once for every row its "_data" slot adds. Rows share nothing: each starts
// its own check or its own program, or reads its files anew.
class ShippedCatalogsTest : public QObject {
    Q_OBJECT

  private slots:
    void everyShippedCatalogPassesTheCheck_data();
    void everyShippedCatalogPassesTheCheck();
    void theCheckNamesEachFault_data();
    void theCheckNamesEachFault();
    void theHelpFileFollowsTheCatalogsLanguage_data();
    void theHelpFileFollowsTheCatalogsLanguage();
    void eachTranslatedHelpFileHasEveryPage_data();
    void eachTranslatedHelpFileHasEveryPage();
};

void ShippedCatalogsTest::everyShippedCatalogPassesTheCheck_data() {
    QTest::addColumn<QString>("argument");
    // The program's own texts have no .ts file, so this row passes the option in place of a path.
    QTest::newRow("built-in English") << QStringLiteral("--built-in");
    // Rows come from the folder at run time: a new translation is checked without a change here.
    for (const QString& file : ShippedTranslations()) {
        QTest::newRow(qPrintable(file)) << QStringLiteral(CATALOG_SOURCES "/") + file;
    }
}

// Every text translated in the shape of the template, and no two controls of one window on
// one Alt key.
void ShippedCatalogsTest::everyShippedCatalogPassesTheCheck() {
    QFETCH(QString, argument);
    const Checked checked = CheckCatalog({argument});
    // Statuses 1, 2 and -1 all fail, with the checker's own lines as the message.
    QVERIFY2(checked.status == 0, qPrintable(checked.said));
}

void ShippedCatalogsTest::theCheckNamesEachFault_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QStringList>("named");  // each in the fault's line
    // "_Modifier" marks a key as the template does, so its shape passes. As a control's text it is
    // "&Modifier", which takes Alt+M, the key the MUI menu already has.
    QTest::newRow("a button on the MUI menu's key")
        << texts::kEdit.id << "_Modifier"
        << QStringList{"Alt+M in MainWindow: ", "the menu \"MUI\" (key dorvale-166)",
                       "the button \"Modifier\" (dorvale-10)"};
    // "H" is one letter, so it passes the check of menu keys. "Projekt" has no H, so the title
    // shows it in brackets, and only the opened window reveals the clash.
    QTest::newRow("a menu key not in its title, which a button has")
        << texts::kProjectMenuKey.id << "H"
        << QStringList{"Alt+H in MainWindow: ", "the menu \"Projekt (H)\" (key dorvale-165)",
                       "the button \"Hinzufügen\" (dorvale-8)"};
    QTest::newRow("a menu key of two letters")
        << texts::kToolkitMenuKey.id << "MU"
        << QStringList{"dorvale-166 is \"MU\", not one letter or digit"};
    // The placeholders found are compared as sorted lists: [%1] against [%1,%2].
    QTest::newRow("a placeholder left out")
        << texts::kMacPart.id << "MAC-Adresse, Teil %1"
        << QStringList{"dorvale-93 has [%1], the template [%1,%2]"};
    QTest::newRow("a text left unfinished")
        << texts::kWakeUp.id << QString() << QStringList{"dorvale-3 is not translated"};
}

// A translator's own file, checked as it stands: the command names the file, the fault and
// the texts by id.
void ShippedCatalogsTest::theCheckNamesEachFault() {
    QFETCH(int, id);
    QFETCH(QString, translation);
    QFETCH(QStringList, named);
    QTemporaryDir work;
    // The checker takes the language from the file's base name, so the German texts run here as
    // "fr".
    const QString file = work.filePath(QStringLiteral("fr.ts"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    const QString ts = GermanWith(id, translation);
    QVERIFY(!ts.isEmpty());
    out.write(ts.toUtf8());
    // Closed before the script starts, so that everything written is in the file when the checker
    // reads it.
    out.close();
    const Checked checked = CheckCatalog({file});
    QVERIFY2(checked.status == 1, qPrintable(checked.said));
    const QStringList lines = checked.said.split(u'\n', Qt::SkipEmptyParts);
    // One changed text must give exactly one fault: a second line would mean that the check also
    // complains of something the row did not break.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(file + QStringLiteral(": ")), qPrintable(lines[0]));
    for (const QString& part : named) {
        QVERIFY2(lines[0].contains(part), qPrintable(lines[0] + " lacks " + part));
    }
}

void ShippedCatalogsTest::theHelpFileFollowsTheCatalogsLanguage_data() {
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QStringList>("catalogs");
    QTest::addColumn<QStringList>("guides");  // language folders that hold a help file
    QTest::addColumn<QString>("shown");       // relative to the program folder
    const QStringList de{"de"};
    QTest::newRow("the catalog's own") << de << de << de << "catalogs/de/Dorvale.guide";
    // The preference is written with a hyphen, the catalog's folder with an underscore; the
    // program has to match the two.
    QTest::newRow("a regional catalog takes its base language's")
        << QStringList{"de-AT"} << QStringList{"de_AT"} << de << "catalogs/de/Dorvale.guide";
    QTest::newRow("the regional one before the base")
        << QStringList{"de-AT"} << QStringList{"de_AT"} << QStringList{"de", "de_AT"}
        << "catalogs/de_AT/Dorvale.guide";
    QTest::newRow("a catalog without a help file: the program's own")
        << de << de << QStringList{} << "Dorvale.guide";
    // French is preferred but has no catalog, so German is chosen. German has no help file, and
    // the French one must not fill the gap.
    QTest::newRow("a help file without its catalog is not used")
        << QStringList{"fr", "de"} << de << QStringList{"fr"} << "Dorvale.guide";
    QTest::newRow("English: the program's own") << QStringList{"en"} << de << de << "Dorvale.guide";
}

void ShippedCatalogsTest::theHelpFileFollowsTheCatalogsLanguage() {
    QFETCH(QStringList, preferred);
    QFETCH(QStringList, catalogs);
    QFETCH(QStringList, guides);
    QFETCH(QString, shown);
    // The same German bytes serve for each catalog of a row, as only the folder names matter to
    // the choice.
    const std::string german =
        FileBytes(std::filesystem::path(BUILT_CATALOGS) / "de" / "dorvale.catalog");
    RunningProgram::Options options{.noListFile = true};
    // Emptied first, so that the row's languages alone count, in the row's order.
    options.languages.clear();
    for (const QString& language : preferred) {
        options.languages.push_back(language.toStdString());
    }
    for (const QString& language : catalogs) {
        options.catalogs[language.toStdString()] = german;
    }
    // The help files have to be in place before the program chooses one. The lambda holds guides
    // by reference, which works because guides outlives the program started below.
    options.beforeStart = [&guides](const TemporaryProgramFolder& folder) {
        for (const QString& language : guides) {
            const auto dir = folder.path() / "catalogs" / language.toStdString();
            // No error if the folder exists already, as it may for a language that has a catalog.
            std::filesystem::create_directories(dir);
            std::ofstream(dir / "Dorvale.guide") << "@database Dorvale.guide\n";
        }
    };
    RunningProgram running(options);
    QCOMPARE(running.started(), ErrNone);
    const std::filesystem::path chosen = running.program().objects.App->helpFilePath();
    // Compared relative to the program folder, since that folder is a temporary one.
    QCOMPARE(QString::fromStdString(chosen.lexically_relative(running.folder().path()).string()),
             shown);
}

void ShippedCatalogsTest::eachTranslatedHelpFileHasEveryPage_data() {
    QTest::addColumn<QString>("language");
    for (const QString& file : QDir(QStringLiteral(CATALOG_SOURCES))
                                   .entryList({QStringLiteral("*.guide")}, QDir::Files)) {
        // Takes off ".guide", six characters: "de.guide" gives "de".
        QTest::newRow(qPrintable(file)) << file.chopped(6);
    }
}

// The windows open the help at fixed page names: a translation keeps them all,
// and reads without a fault.
void ShippedCatalogsTest::eachTranslatedHelpFileHasEveryPage() {
    QFETCH(QString, language);
    std::error_code error;
    const auto english = platform::help::ReadGuideFile(DORVALE_SHIPPED_GUIDE, error);
    QVERIFY(!error);
    // The rows come from the source folder but the file from the build's: a help file the build
    // did not put there fails the check of the error below.
    const auto translated = platform::help::ReadGuideFile(
        std::filesystem::path(BUILT_CATALOGS) / language.toStdString() / "Dorvale.guide", error);
    QVERIFY2(!error, error.message().c_str());
    // Collected first, so that one failure lists every problem; the missing pages below are
    // handled alike.
    QStringList problems;
    for (const auto& problem : translated.problems()) {
        problems << QStringLiteral("line %1: %2")
                        .arg(problem.line)
                        .arg(QString::fromStdString(problem.message));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    QStringList missing;
    for (const auto& node : english.nodes()) {
        if (translated.FindNode(node.name) == nullptr) {
            missing << QString::fromStdString(node.name);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    // The loop above finds only pages that are missing. The count also catches surplus ones.
    QCOMPARE(translated.nodes().size(), english.nodes().size());
}

// This main makes no application object of its own before the tests run.
QTEST_APPLESS_MAIN(ShippedCatalogsTest)
#include "ShippedCatalogsTest.moc"
