// SPDX-License-Identifier: GPL-3.0-or-later
// check_catalog FILE.ts...: the check a translation passes before it ships, for a translator's
// own file (scripts/check-catalog.sh runs it). Each file is held against the template: every
// text translated, in the template's shape (its placeholders, its bold escape, whether it marks
// a key), each menu key one letter or digit. Then it is compiled as the build compiles it and
// the program runs with it, headless, every window open in turn: no two controls of one window
// may take the same Alt key. Each fault is one line "FILE: ...", naming the texts by id; the
// status is 0 when there is none, 1 when there is one, 2 when a file cannot be checked.
// "check_catalog --built-in" checks the keys of the program's own English texts.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

#include "EveryWindow.h"
#include "KeyMarks.h"
#include "ProgramFixture.h"
#include "texts/Texts.h"

namespace {

// The texts of a .ts file by id: the source text for the template, the
// translation for a translated file; an unfinished translation reads as null.
std::map<int, QString> TextsOf(const QString& file, bool translations) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString ts = QString::fromUtf8(in.readAll());
    const QRegularExpression message(
        QStringLiteral("<message id=\"dorvale-([0-9]+)\">(.*?)</message>"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression part(
        translations ? QStringLiteral("<translation( type=\"[a-z]+\")?>(.*?)</translation>")
                     : QStringLiteral("<source>()(.*?)</source>"),
        QRegularExpression::DotMatchesEverythingOption);
    std::map<int, QString> texts;
    for (const auto& match : message.globalMatch(ts)) {
        const auto text = part.match(match.captured(2));
        texts[match.captured(1).toInt()] =
            text.hasMatch() && text.captured(1).isEmpty() ? text.captured(2) : QString();
    }
    return texts;
}

// What of a text the program relies on: the values it fills in, the bold
// escape at the start, and whether it marks a key ("_A" in the program's own
// button texts, "&A" in the rest; "&&" is a shown "&").
struct TextShape {
    QStringList placeholders;
    bool bold = false;
    bool key = false;
    bool operator==(const TextShape&) const = default;
};

TextShape ShapeOf(const QString& text) {
    TextShape shape;
    for (const auto& match : QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text)) {
        shape.placeholders << match.captured();
    }
    shape.placeholders.sort();
    shape.bold = text.startsWith(QStringLiteral("<byte value=\"x1b\"/>b"));
    QString plain = text;
    plain.replace(QStringLiteral("&amp;&amp;"), QString());
    shape.key = plain.contains(QRegularExpression(QStringLiteral("(^|[^\\w])_\\w|^_\\w|&amp;\\w")));
    return shape;
}

QString Described(const TextShape& shape) {
    return QStringLiteral("[%1]%2%3")
        .arg(shape.placeholders.join(u','), shape.bold ? QStringLiteral(" bold") : QString(),
             shape.key ? QStringLiteral(" key") : QString());
}

// A text of a .ts file as its control holds it: its XML undone, its bold escape taken out, and
// the "_" before a button's key made Qt's "&".
QString MarkedAs(QString text) {
    text.remove(QStringLiteral("<byte value=\"x1b\"/>b"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    const QRegularExpression buttonKey(QStringLiteral("_(?=\\w)"));
    if (text.contains(buttonKey)) {
        text.replace(u'&', QStringLiteral("&&")).replace(buttonKey, QStringLiteral("&"));
    }
    return text;
}

QStringList ShapeFaults(const std::map<int, QString>& sources,
                        const std::map<int, QString>& translations) {
    QStringList faults;
    for (const auto& [id, source] : sources) {
        const auto found = translations.find(id);
        if (found == translations.end() || found->second.isEmpty()) {
            faults << QStringLiteral("dorvale-%1 is not translated").arg(id);
        } else if (!(ShapeOf(found->second) == ShapeOf(source))) {
            faults << QStringLiteral("dorvale-%1 has %2, the template %3")
                          .arg(id)
                          .arg(Described(ShapeOf(found->second)), Described(ShapeOf(source)));
        }
    }
    for (const auto& translation : translations) {
        if (sources.count(translation.first) == 0) {
            faults << QStringLiteral("dorvale-%1 is not in the template").arg(translation.first);
        }
    }
    for (const TextId key : {texts::kProjectMenuKey, texts::kToolkitMenuKey}) {
        const auto found = translations.find(key.id);
        if (found != translations.end() && !found->second.isEmpty()) {
            const QString letter = WithoutKeyMarks(MarkedAs(found->second));
            if (letter.size() != 1 || !letter[0].isLetterOrNumber()) {
                faults << QStringLiteral("dorvale-%1 is \"%2\", not one letter or digit")
                              .arg(key.id)
                              .arg(letter);
            }
        }
    }
    return faults;
}

// One control that takes an Alt key, named for the translator: what it is, its text, and the
// ids of the translations that give that text.
struct KeyHolder {
    QString key;
    QString named;
};

std::vector<KeyHolder> AltKeysOf(QWidget* window, const std::map<int, QString>& translations) {
    std::vector<KeyHolder> keys;
    const auto add = [&](const QString& text, const QString& kind, QStringList ids) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (key.isEmpty()) {
            return;
        }
        // The texts that give it: with its key where they mark one, else as it is shown.
        const QString shown = WithoutKeyMarks(text);
        QStringList givers;
        for (const bool marked : {true, false}) {
            for (const auto& [id, translation] : translations) {
                const QString held = MarkedAs(translation);
                if (!translation.isEmpty() &&
                    (marked ? held == text : WithoutKeyMarks(held) == shown)) {
                    givers << QStringLiteral("dorvale-%1").arg(id);
                }
            }
            if (!givers.isEmpty()) {
                break;
            }
        }
        ids = givers + ids;
        keys.push_back(
            {key.toString(QKeySequence::NativeText),
             QStringLiteral("the %1 \"%2\"%3")
                 .arg(kind, shown,
                      ids.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(ids.join(", ")))});
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window || !widget->isVisibleTo(window)) {
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(button->text(), QStringLiteral("button"), {});
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) {
            add(label->text(), QStringLiteral("label"), {});
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            const TextId menuKeys[] = {texts::kProjectMenuKey, texts::kToolkitMenuKey};
            for (qsizetype i = 0; i < bar->actions().size(); ++i) {
                const QString title = bar->actions()[i]->text();
                add(title, QStringLiteral("menu"),
                    i < 2 ? QStringList{QStringLiteral("key dorvale-%1").arg(menuKeys[i].id)}
                          : QStringList{});
            }
        }
    }
    return keys;
}

QStringList KeyFaults(const QString& language, const QByteArray& catalog,
                      const std::map<int, QString>& translations) {
    RunningProgram::Options options{.listFile = SampleDeviceList()};
    if (!language.isEmpty()) {
        options.languages = {language.toStdString()};
        options.catalogs = {{language.toStdString(), catalog.toStdString()}};
    }
    RunningProgram running(options);
    if (running.started() != ErrNone) {
        return {QStringLiteral("the program did not start with it")};
    }
    if (running.program().catalog == nullptr && !language.isEmpty()) {
        return {QStringLiteral("the program read no catalog from it for the language \"%1\", "
                               "its file name")
                    .arg(language)};
    }
    QStringList faults;
    for (const ShownWindowInfo& info : EveryWindow()) {
        QWidget* window = ShowWindow(running, info.window);
        if (window == nullptr) {
            faults << QStringLiteral("%1 did not open").arg(QLatin1String(info.objectName));
            continue;
        }
        std::map<QString, QStringList> byKey;
        for (const KeyHolder& holder : AltKeysOf(window, translations)) {
            byKey[holder.key] << holder.named;
        }
        for (const auto& [key, holders] : byKey) {
            if (holders.size() > 1) {
                faults << QStringLiteral("%1 in %2: %3")
                              .arg(key, QLatin1String(info.objectName), holders.join(", "));
            }
        }
        HideWindow(running, info.window);
    }
    return faults;
}

// Compiled as the build compiles a shipped catalog; empty, with lrelease's words in `why`,
// when it cannot be.
QByteArray Compile(const QString& file, QString& why) {
    QTemporaryDir work;
    const QString compiled = work.filePath(QStringLiteral("dorvale.catalog"));
    QProcess lrelease;
    lrelease.setProcessChannelMode(QProcess::MergedChannels);
    lrelease.start(QStringLiteral(LRELEASE_PATH),
                   {QStringLiteral("-silent"), QStringLiteral("-idbased"),
                    QStringLiteral("-nounfinished"), file, QStringLiteral("-qm"), compiled});
    lrelease.waitForFinished(-1);
    QFile out(compiled);
    if (lrelease.exitStatus() != QProcess::NormalExit || lrelease.exitCode() != 0 ||
        !out.open(QIODevice::ReadOnly)) {
        why = QString::fromLocal8Bit(lrelease.readAll()).trimmed();
        return {};
    }
    return out.readAll();
}

// Qt's own words on how the headless windows are shown are no news to a translator; its
// errors are.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fputs(qPrintable(message + u'\n'), stderr);
    }
}

void Say(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietMessages);
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // The program's own English texts, with no catalog.
    if (argc == 2 && first == QStringLiteral("--built-in")) {
        const QStringList faults = KeyFaults(QString(), {}, {});
        for (const QString& fault : faults) {
            Say(QStringLiteral("built-in texts: %1").arg(fault));
        }
        return faults.isEmpty() ? 0 : 1;
    }
    if (argc < 2 || first.startsWith(u'-')) {
        std::fputs("Usage: check_catalog FILE.ts...\n       check_catalog --built-in\n", stderr);
        return 2;
    }
    const auto sources = TextsOf(QStringLiteral(TEMPLATE_TS), false);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const QString file = QString::fromLocal8Bit(argv[i]);
        const QString language = QFileInfo(file).completeBaseName();
        const auto translations = TextsOf(file, true);
        if (translations.empty()) {
            Say(QStringLiteral("%1: cannot be read, or holds no Dorvale texts").arg(file));
            status = 2;
            continue;
        }
        QStringList faults = ShapeFaults(sources, translations);
        QString why;
        const QByteArray catalog = Compile(file, why);
        if (catalog.isEmpty()) {
            faults << QStringLiteral("lrelease cannot compile it: %1").arg(why);
        } else {
            faults << KeyFaults(language, catalog, translations);
        }
        for (const QString& fault : faults) {
            Say(QStringLiteral("%1: %2").arg(file, fault));
        }
        if (faults.isEmpty()) {
            Say(QStringLiteral("%1: every text translated, no key twice in a window").arg(file));
        } else if (status == 0) {
            status = 1;
        }
    }
    return status;
}
