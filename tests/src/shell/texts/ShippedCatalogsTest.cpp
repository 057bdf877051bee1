// SPDX-License-Identifier: GPL-3.0-or-later
// The translations that ship with Dorvale: each one says every text of the
// template, keeps what the program fills in or reads from a text, gives no two
// controls of one window the same Alt key, and brings its help file along.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <fstream>
#include <map>

#include "EveryWindow.h"
#include "ProgramFixture.h"
#include "platform/Application.h"
#include "platform/help/GuideDocument.h"

namespace {

// The texts of a .ts file by id: the source text for the template, the
// translation for a translated file; an unfinished translation reads as null.
std::map<int, QString> TextsOf(const QString& file, bool translations) {
    // An unreadable file gives an empty map, not an error, so the caller has to tell that apart
    // from a file with texts.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString ts = QString::fromUtf8(in.readAll());
    // Both patterns need the dot to match line breaks, as a message spans several lines; the lazy
    // match stops at the first closing tag, so one message never swallows the next.
    const QRegularExpression message(
        QStringLiteral("<message id=\"dorvale-([0-9]+)\">(.*?)</message>"),
        QRegularExpression::DotMatchesEverythingOption);
    // The empty group in the source pattern keeps the numbering alike: in both patterns group 2 is
    // the text, and group 1 is the type attribute, always empty for a source.
    const QRegularExpression part(
        translations ? QStringLiteral("<translation( type=\"[a-z]+\")?>(.*?)</translation>")
                     : QStringLiteral("<source>()(.*?)</source>"),
        QRegularExpression::DotMatchesEverythingOption);
    std::map<int, QString> texts;
    for (const auto& match : message.globalMatch(ts)) {
        const auto text = part.match(match.captured(2));
        // A type attribute of any kind, such as type="unfinished", leaves group 1 filled and so
        // gives a null text, though the id stays in the map. The text is kept as raw XML, with "&"
        // still written "&amp;", which ShapeOf counts on.
        texts[match.captured(1).toInt()] =
            text.hasMatch() && text.captured(1).isEmpty() ? text.captured(2) : QString();
    }
    return texts;
}

QStringList ShippedTranslations() {
    QStringList files = QDir(QStringLiteral(CATALOG_SOURCES))
                            .entryList({QStringLiteral("*.ts")}, QDir::Files, QDir::Name);
    // The template is the yardstick of the comparison, not a translation.
    files.removeAll(QStringLiteral("dorvale.ts"));
    return files;
}

// What of a text the program relies on: the values it fills in, the bold
// escape at the start, and whether it marks a key ("_A" in the program's own
// button texts, "&A" in the rest; "&&" is a shown "&").
struct TextShape {
    // Sorted and with repeats kept: "%2 of %1" equals "%1 of %2", but a value used twice differs
    // from one used once.
    QStringList placeholders;
    bool bold = false;
    bool key = false;
    // A member added here takes part in the comparison by itself, but shows in the fault message
    // only once Described prints it too.
    bool operator==(const TextShape&) const = default;
};

TextShape ShapeOf(const QString& text) {
    TextShape shape;
    // One digit only, so "%10" would count as "%1".
    for (const auto& match : QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text)) {
        shape.placeholders << match.captured();
    }
    shape.placeholders.sort();
    shape.bold = text.startsWith(QStringLiteral("<byte value=\"x1b\"/>b"));
    QString plain = text;
    // Shown ampersands have to go first: in "R&amp;&amp;D" the second "&amp;" stands before a
    // letter and would pass for a key.
    plain.replace(QStringLiteral("&amp;&amp;"), QString());
    // An underscore marks a key only at the start or after a character that is not part of a word:
    // "_Save" has a key, "list_file" has none.
    shape.key = plain.contains(QRegularExpression(QStringLiteral("(^|[^\\w])_\\w|^_\\w|&amp;\\w")));
    return shape;
}

QString Described(const TextShape& shape) {
    // One arg() call with three values fills all markers in a single pass. Chained calls would
    // take the "%1" inside the inserted placeholder list for a marker of their own. Placeholders
    // %1 and %2 in a bold text give "[%1,%2] bold".
    return QStringLiteral("[%1]%2%3")
        .arg(shape.placeholders.join(u','), shape.bold ? QStringLiteral(" bold") : QString(),
             shape.key ? QStringLiteral(" key") : QString());
}

// Read as binary so that no byte is converted; a file that cannot be opened gives an empty string.
std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The Alt keys of the controls of one window, with the texts that hold them.
std::multimap<QString, QString> AltKeysOf(QWidget* window) {
    // A multimap, because a clash is just what must survive here: two texts under one key.
    std::multimap<QString, QString> keys;
    const auto add = [&keys](const QString& text) {
        // Gives an empty sequence for a text without a marked letter, and the same one for "&copy"
        // and "&Copy", since the letter is taken in upper case.
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty()) {
            keys.emplace(key.toString(), text);
        }
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // The search also goes down into child windows, which have Alt keys of their own. Controls
        // hidden inside the window, unlike the window itself being hidden, take them out of the
        // count, so they may reuse a letter.
        if (widget->window() != window || !widget->isVisibleTo(window)) {
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(button->text());
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) {
            // Only a label with a buddy acts on its Alt key, by moving the focus there.
            add(label->text());
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            // Just the titles in the bar: the entries inside a menu are not counted against the
            // window's controls.
            for (QAction* menu : bar->actions()) {
                add(menu->text());
            }
        }
    }
    return keys;
}

}  // namespace

class ShippedCatalogsTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test pairs the slots by name: the one ending in _data runs first and the other then runs
    // once for each row. Rename both together, and keep column names and types in step with
    // QFETCH.
    void everyTextIsTranslatedInTheShapeOfTheTemplate_data();
    void everyTextIsTranslatedInTheShapeOfTheTemplate();
    void noTwoControlsOfAWindowShareAnAltKey_data();
    void noTwoControlsOfAWindowShareAnAltKey();
    void theHelpFileFollowsTheCatalogsLanguage_data();
    void theHelpFileFollowsTheCatalogsLanguage();
    void eachTranslatedHelpFileHasEveryPage_data();
    void eachTranslatedHelpFileHasEveryPage();
};

void ShippedCatalogsTest::everyTextIsTranslatedInTheShapeOfTheTemplate_data() {
    QTest::addColumn<QString>("file");
    for (const QString& file : ShippedTranslations()) {
        QTest::newRow(qPrintable(file)) << file;
    }
}

void ShippedCatalogsTest::everyTextIsTranslatedInTheShapeOfTheTemplate() {
    QFETCH(QString, file);
    const auto sources = TextsOf(QStringLiteral(CATALOG_SOURCES "/dorvale.ts"), false);
    const auto translations = TextsOf(QStringLiteral(CATALOG_SOURCES "/") + file, true);
    // Without this, a template and a translation that both failed to load would compare as equal.
    QVERIFY(!sources.empty());
    // Faults are gathered rather than checked one by one, so a single run lists them all.
    QStringList faults;
    for (const auto& [id, source] : sources) {
        const auto found = translations.find(id);
        if (found == translations.end() || found->second.isEmpty()) {
            faults << QStringLiteral("dorvale-%1 is not translated").arg(id);
        } else if (!(ShapeOf(found->second) == ShapeOf(source))) {
            // The id goes in first, then both descriptions in one call, as they hold "%1" and the
            // like themselves.
            faults << QStringLiteral("dorvale-%1 has %2, the template %3")
                          .arg(id)
                          .arg(Described(ShapeOf(found->second)), Described(ShapeOf(source)));
        }
    }
    // The other direction: an id that the template does not have, whether its translation is
    // finished or not.
    for (const auto& translation : translations) {
        if (sources.count(translation.first) == 0) {
            faults << QStringLiteral("dorvale-%1 is not in the template").arg(translation.first);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void ShippedCatalogsTest::noTwoControlsOfAWindowShareAnAltKey_data() {
    QTest::addColumn<QString>("language");
    // An empty language stands for a run without any catalog.
    QTest::newRow("built-in English") << QString();
    for (const QString& file : ShippedTranslations()) {
        const QString language = file.chopped(3);
        QTest::newRow(qPrintable(language)) << language;
    }
}

void ShippedCatalogsTest::noTwoControlsOfAWindowShareAnAltKey() {
    QFETCH(QString, language);
    RunningProgram::Options options{.listFile = SampleDeviceList()};
    if (!language.isEmpty()) {
        const auto compiled =
            std::filesystem::path(BUILT_CATALOGS) / language.toStdString() / "dorvale.catalog";
        options.languages = {language.toStdString()};
        options.catalogs = {{language.toStdString(), FileBytes(compiled)}};
        QVERIFY2(!options.catalogs.begin()->second.empty(), compiled.c_str());
    }
    RunningProgram running(options);
    QCOMPARE(running.started(), ErrNone);
    // Checked both ways: if a catalog failed to load, the windows would come up in English and the
    // row would pass without testing the translation.
    QCOMPARE(running.program().catalog != nullptr, !language.isEmpty());
    for (const ShownWindowInfo& info : EveryWindow()) {
        QWidget* window = ShowWindow(running, info.window);
        QVERIFY2(window != nullptr, info.objectName);
        const auto keys = AltKeysOf(window);
        // Jumps from one distinct key to the next, so each is looked at once with all its holders.
        // "&Copy" and "&Close" in one window both sit under Alt+C, giving two holders and a
        // failure that names them.
        for (auto it = keys.begin(); it != keys.end(); it = keys.upper_bound(it->first)) {
            QStringList holders;
            for (auto [from, to] = keys.equal_range(it->first); from != to; ++from) {
                holders << from->second;
            }
            QVERIFY2(holders.size() == 1,
                     qPrintable(QStringLiteral("%1 in %2: %3")
                                    .arg(it->first, QLatin1String(info.objectName),
                                         holders.join(QStringLiteral(", ")))));
        }
        HideWindow(running, info.window);
    }
}

void ShippedCatalogsTest::theHelpFileFollowsTheCatalogsLanguage_data() {
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QStringList>("catalogs");
    QTest::addColumn<QStringList>("guides");  // language folders that hold a help file
    QTest::addColumn<QString>("shown");       // relative to the program folder
    const QStringList de{"de"};
    QTest::newRow("the catalog's own") << de << de << de << "catalogs/de/Dorvale.guide";
    // The preferred language is written with a hyphen, the catalog folder with an underscore; the
    // row needs the two to match.
    QTest::newRow("a regional catalog takes its base language's")
        << QStringList{"de-AT"} << QStringList{"de_AT"} << de << "catalogs/de/Dorvale.guide";
    QTest::newRow("the regional one before the base")
        << QStringList{"de-AT"} << QStringList{"de_AT"} << QStringList{"de", "de_AT"}
        << "catalogs/de_AT/Dorvale.guide";
    QTest::newRow("a catalog without a help file: the program's own")
        << de << de << QStringList{} << "Dorvale.guide";
    // French is preferred but has only a help file, so the German catalog is the one in use; that
    // has no help file, which leaves the program's own.
    QTest::newRow("a help file without its catalog is not used")
        << QStringList{"fr", "de"} << de << QStringList{"fr"} << "Dorvale.guide";
    QTest::newRow("English: the program's own") << QStringList{"en"} << de << de << "Dorvale.guide";
}

void ShippedCatalogsTest::theHelpFileFollowsTheCatalogsLanguage() {
    QFETCH(QStringList, preferred);
    QFETCH(QStringList, catalogs);
    QFETCH(QStringList, guides);
    QFETCH(QString, shown);
    // Every catalog folder gets these same bytes, de_AT too: the rows are about folder names, not
    // about the texts inside.
    const std::string german =
        FileBytes(std::filesystem::path(BUILT_CATALOGS) / "de" / "dorvale.catalog");
    RunningProgram::Options options{.noListFile = true};
    // Emptied first, so that the row's list is the whole preference.
    options.languages.clear();
    for (const QString& language : preferred) {
        options.languages.push_back(language.toStdString());
    }
    for (const QString& language : catalogs) {
        options.catalogs[language.toStdString()] = german;
    }
    options.beforeStart = [&guides](const TemporaryProgramFolder& folder) {
        for (const QString& language : guides) {
            const auto dir = folder.path() / "catalogs" / language.toStdString();
            std::filesystem::create_directories(dir);
            // The header line is enough, since only the path of the chosen file is compared. The
            // temporary stream is closed at the end of the statement, so the file is complete on
            // return.
            std::ofstream(dir / "Dorvale.guide") << "@database Dorvale.guide\n";
        }
    };
    RunningProgram running(options);
    QCOMPARE(running.started(), ErrNone);
    const std::filesystem::path chosen = running.program().objects.App->helpFilePath();
    // Compared relative to the program folder, whose own path is a temporary one.
    QCOMPARE(QString::fromStdString(chosen.lexically_relative(running.folder().path()).string()),
             shown);
}

void ShippedCatalogsTest::eachTranslatedHelpFileHasEveryPage_data() {
    QTest::addColumn<QString>("language");
    // Rows come from the help sources, so a translation without a help file has no row here. The
    // name "de.guide" gives "de", the folder of the built file.
    for (const QString& file : QDir(QStringLiteral(CATALOG_SOURCES))
                                   .entryList({QStringLiteral("*.guide")}, QDir::Files)) {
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
    const auto translated = platform::help::ReadGuideFile(
        std::filesystem::path(BUILT_CATALOGS) / language.toStdString() / "Dorvale.guide", error);
    QVERIFY2(!error, error.message().c_str());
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
    // With every English page found, a differing count means the translation has pages beyond
    // those.
    QCOMPARE(translated.nodes().size(), english.nodes().size());
}

// No application object is made here, so a test that needs one has to get it from what it starts
// itself.
QTEST_APPLESS_MAIN(ShippedCatalogsTest)
#include "ShippedCatalogsTest.moc"
