// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolkitWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "DeferredIconStyle.h"
#include "EscapeKey.h"
#include "TextEscapes.h"
#include "WindowFit.h"
#include "platform/Application.h"
#include "platform/Catalog.h"

namespace platform {

namespace {

QString Group(const std::string& base) {
    return QString::fromStdString(base);
}

// Reads the application's font, not an argument, so after a choice it must run once UseFont has
// set the new one.
void ShowFontName(QPushButton* button, const Catalog* catalog) {
    const QFont font = QApplication::font();
    // The family's name as it is: an "&" in it marks no key.
    button->setText(QString::fromUtf8(CatText(catalog, texts::kSettingsFontName))
                        .arg(font.family().replace(u'&', QStringLiteral("&&")))
                        .arg(font.pointSize()));
}

// A row of the form, its label shown as the text it is, but for the "&" that marks its key.
void AddRow(QFormLayout* form, const char* text, QWidget* field) {
    auto* label = new QLabel(QString::fromUtf8(text));
    // By default a QLabel guesses whether its text is HTML. The buddy is what makes the key work:
    // without one the label would show the "&" itself, with one the key moves the focus to the
    // field.
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(field);
    form->addRow(label, field);
}

// Makes `font` the application's and hands it to every widget now. Qt posts the change to each
// widget, to arrive with the next turn of the event loop: at start-up that is after the first
// window is shown with its remembered size, which the late font would then grow once more.
void UseFont(const QFont& font) {
    QApplication::setFont(font);
    // The null receiver stands for every object, and the type limits the call to font changes:
    // other posted events wait for the event loop as usual.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
}

// A small window of the toolkit: no maximise button, as large as its
// content, closed by Escape and by its Close button.
QWidget* ToolkitDialog(const char* objectName, const QString& title, QVBoxLayout*& layout) {
    // The window gets no parent, so the caller holds it. Escape and the Close button hide it and
    // do not delete it, so the same window can be shown again. `layout` is handed back for the
    // caller to fill and belongs to the window.
    auto* window = new QWidget(nullptr, DialogWindowFlags());
    window->setObjectName(QString::fromLatin1(objectName));
    window->setWindowTitle(PlainTitle(title));
    layout = new QVBoxLayout(window);
    FitWindow(window, layout, WindowSizing::ToContent);
    CloseOnEscape(window, [window] { window->hide(); });
    return window;
}

void AddCloseButton(QWidget* window, QVBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->setObjectName(QStringLiteral("CloseButtons"));
    // QDialogButtonBox gives Close the reject role, so its click arrives as rejected().
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::hide);
    layout->addWidget(buttons);
}

}  // namespace

QWidget* CreateAboutToolkitWindow(const Catalog* catalog) {
    QVBoxLayout* layout = nullptr;
    QWidget* window =
        ToolkitDialog("ToolkitAboutWindow",
                      QString::fromUtf8(CatText(catalog, texts::kToolkitAboutTitle)), layout);
    const QString versions =
        QString::fromUtf8(CatText(catalog, texts::kToolkitAboutVersions))
            .arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR),
                 QGuiApplication::platformName());
    auto* text = new QLabel(
        QStringLiteral("<p><b>%1</b></p><p>%2</p><p>%3</p>")
            .arg(QString::fromUtf8(CatText(catalog, texts::kToolkitAboutHeading)).toHtmlEscaped(),
                 versions.toHtmlEscaped(),
                 QString::fromUtf8(CatText(catalog, texts::kToolkitAboutLicence)).toHtmlEscaped()));
    text->setObjectName(QStringLiteral("ToolkitAboutText"));
    text->setTextFormat(Qt::RichText);
    layout->addWidget(text);
    AddCloseButton(window, layout);
    return window;
}

// Each choice is written to QSettings the moment it is made; there is no step that confirms or
// cancels. The handlers outlive this call, so they hold their own copies of `base` and of the
// keys, but only the pointer to `catalog`, which must live as long as the window. They are
// connected with the window or one of its children as context and end with it.
QWidget* CreateSettingsWindow(const std::string& base, const Catalog* catalog,
                              std::function<void()> forgetPositions,
                              const std::vector<SettingSwitch>& switches) {
    QVBoxLayout* layout = nullptr;
    QWidget* window =
        ToolkitDialog("ToolkitSettingsWindow",
                      QString::fromUtf8(CatText(catalog, texts::kSettingsTitle)), layout);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    auto* style = new QComboBox;
    style->setObjectName(QStringLiteral("StyleChooser"));
    style->addItems(QStyleFactory::keys());
    const QString current = StyleName(QApplication::style());
    style->setCurrentText(current);
    // A combo box that is not editable takes setCurrentText only for an exact match. The loop also
    // finds a name that differs in case, such as "fusion" for "Fusion". With no match the first
    // entry stays selected.
    for (int i = 0; i < style->count(); ++i) {
        if (style->itemText(i).compare(current, Qt::CaseInsensitive) == 0) {
            style->setCurrentIndex(i);
        }
    }
    AddRow(form, CatText(catalog, texts::kSettingsStyle), style);
    // Connected only after the current style is selected, so that building the window neither
    // applies nor saves a style.
    QObject::connect(style, &QComboBox::currentTextChanged, window, [base](const QString& name) {
        UseStyle(QStyleFactory::create(name));
        QSettings settings;
        settings.setValue(Group(base) + QStringLiteral("/style"), name);
    });

    auto* font = new QPushButton;
    font->setObjectName(QStringLiteral("FontChooser"));
    ShowFontName(font, catalog);
    AddRow(form, CatText(catalog, texts::kSettingsFont), font);
    QObject::connect(font, &QPushButton::clicked, window, [base, font, window, catalog] {
        // On cancel getFont still returns a font, the one it was given, so only `chosen` tells
        // whether to apply and keep it.
        bool chosen = false;
        const QFont picked = QFontDialog::getFont(&chosen, QApplication::font(), window);
        if (chosen) {
            UseFont(picked);
            QSettings settings;
            settings.setValue(Group(base) + QStringLiteral("/font"), picked.toString());
            ShowFontName(font, catalog);
        }
    });

    auto* forget = new QPushButton(QString::fromUtf8(CatText(catalog, texts::kSettingsForget)));
    forget->setObjectName(QStringLiteral("ForgetWindowPositions"));
    forget->setAutoDefault(false);
    layout->addWidget(forget);
    QObject::connect(
        forget, &QPushButton::clicked, window,
        [forget, catalog, forgetPositions = std::move(forgetPositions)] {
            // Called without a test for an empty function, which would throw: the caller has to
            // pass a real one.
            forgetPositions();
            // Done for this run: the button says so and has nothing more to do.
            forget->setText(QString::fromUtf8(CatText(catalog, texts::kSettingsForgotten)));
            forget->setEnabled(false);
        });

    for (const SettingSwitch& choice : switches) {
        auto* box = new QCheckBox(QString::fromStdString(choice.label));
        box->setObjectName(QString::fromStdString(choice.key));
        // Set before the signal is connected, so opening the window writes nothing. A switch the
        // user never touched has no kept value and goes on following `byDefault`.
        box->setChecked(SwitchOn(base, choice));
        layout->addWidget(box);
        QObject::connect(box, &QCheckBox::toggled, window, [base, key = choice.key](bool on) {
            QSettings settings;
            // The key shares the group with "style", "font" and "windows", so a switch must not
            // use one of these names: with base "app", a switch "style" would write over
            // "app/style".
            settings.setValue(Group(base) + QLatin1Char('/') + QString::fromStdString(key), on);
        });
    }

    AddCloseButton(window, layout);
    return window;
}

bool SwitchOn(const std::string& base, const SettingSwitch& choice) {
    // Where the settings are kept as text, the value comes back as a string; toBool() takes
    // "false", "0" and an empty one as off.
    QSettings settings;
    return settings
        .value(Group(base) + QLatin1Char('/') + QString::fromStdString(choice.key),
               choice.byDefault)
        .toBool();
}

void ForgetWindowPositions(const std::string& base) {
    QSettings settings;
    // Removing a key takes everything below it along, so one call clears all of "windows/", while
    // style, font and switches stay.
    settings.remove(Group(base) + QStringLiteral("/windows"));
}

// QSettings finds its store by the organisation and application names, and the look is set on the
// running application, so this belongs after Toolkit::Open. A missing key reads as an empty string
// and leaves that part of the look alone.
void ApplySavedLook(const std::string& base) {
    QSettings settings;
    const QString style = settings.value(Group(base) + QStringLiteral("/style")).toString();
    if (!style.isEmpty()) {
        UseStyle(QStyleFactory::create(style));
    }
    const QString font = settings.value(Group(base) + QStringLiteral("/font")).toString();
    QFont saved;
    // fromString reads the form that toString wrote in the settings window. A text it cannot parse
    // is passed over, and the font in use stays.
    if (!font.isEmpty() && saved.fromString(font)) {
        UseFont(saved);
    }
}

}  // namespace platform
