/*
 * Builds the toolkit's About and settings windows and puts a saved look back. A style or font
 * chosen in the settings window applies to the whole application at once and is written to
 * QSettings under the base name; ApplySavedLook reads the same two keys, so both sides must spell
 * them alike. QSettings finds its store by the organization and application names, which
 * Toolkit::Open sets, so that has to run first. Both windows are returned hidden and without a
 * parent, and their Close button just hides them, so they can be shown again.
 */
#include "platform/ToolkitWindows.h"

#include <QApplication>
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

namespace platform {

namespace {

QString Group(const std::string& base) {
    return QString::fromStdString(base);
}

// Reads the application's font, so a newly picked font must be set there before this is called. A
// 10 point Sans shows as "Sans, 10 pt".
void ShowFontName(QPushButton* button) {
    const QFont font = QApplication::font();
    button->setText(QStringLiteral("%1, %2 pt").arg(font.family()).arg(font.pointSize()));
}

}  // namespace

QWidget* CreateAboutToolkitWindow() {
    auto* window = new QWidget(nullptr, Qt::Dialog);
    window->setObjectName(QStringLiteral("ToolkitAboutWindow"));
    window->setWindowTitle(QStringLiteral("About the toolkit"));
    auto* layout = new QVBoxLayout(window);
    // The first version is that of the Qt library running, the second that of the headers compiled
    // against; they can differ with a shared Qt. The platform name is escaped because the label
    // reads its text as HTML.
    auto* text =
        new QLabel(QStringLiteral("<p><b>Dorvale's toolkit layer</b></p>"
                                  "<p>Windows, lists and gadgets on Qt %1 (built with Qt %2), "
                                  "platform \"%3\".</p>"
                                  "<p>Qt is a C++ toolkit for cross-platform applications, "
                                  "available under the GNU LGPL version 3.</p>")
                       .arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR),
                            QGuiApplication::platformName().toHtmlEscaped()));
    text->setObjectName(QStringLiteral("ToolkitAboutText"));
    text->setTextFormat(Qt::RichText);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so a click on it arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::hide);
    layout->addWidget(buttons);
    return window;
}

QWidget* CreateSettingsWindow(const std::string& base) {
    auto* window = new QWidget(nullptr, Qt::Dialog);
    window->setObjectName(QStringLiteral("ToolkitSettingsWindow"));
    window->setWindowTitle(QStringLiteral("Toolkit settings"));
    auto* layout = new QVBoxLayout(window);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    auto* style = new QComboBox;
    style->setObjectName(QStringLiteral("StyleChooser"));
    style->addItems(QStyleFactory::keys());
    style->setCurrentText(QApplication::style()->name());
    // The style's name can differ from the factory's key in letter case, as "fusion" does from
    // "Fusion", and setCurrentText then finds no match in a fixed list.
    for (int i = 0; i < style->count(); ++i) {
        if (style->itemText(i).compare(QApplication::style()->name(), Qt::CaseInsensitive) == 0) {
            style->setCurrentIndex(i);
        }
    }
    form->addRow(QStringLiteral("Widget &style:"), style);
    // Connected after the current entry is chosen, so that filling the list does not write a
    // setting. The lambda holds its own copy of the base name, since it outlives this call.
    QObject::connect(style, &QComboBox::currentTextChanged, window, [base](const QString& name) {
        QApplication::setStyle(name);
        QSettings settings;
        settings.setValue(Group(base) + QStringLiteral("/style"), name);
    });

    auto* font = new QPushButton;
    font->setObjectName(QStringLiteral("FontChooser"));
    ShowFontName(font);
    form->addRow(QStringLiteral("&Font:"), font);
    QObject::connect(font, &QPushButton::clicked, window, [base, font, window] {
        bool chosen = false;
        // On cancel getFont returns the font it started with, so the flag alone tells whether
        // there is anything to apply and save.
        const QFont picked = QFontDialog::getFont(&chosen, QApplication::font(), window);
        if (chosen) {
            QApplication::setFont(picked);
            QSettings settings;
            settings.setValue(Group(base) + QStringLiteral("/font"), picked.toString());
            ShowFontName(font);
        }
    });

    auto* forget = new QPushButton(QStringLiteral("Forget &window positions"));
    forget->setObjectName(QStringLiteral("ForgetWindowPositions"));
    forget->setAutoDefault(false);
    layout->addWidget(forget);
    QObject::connect(forget, &QPushButton::clicked, window, [base] {
        QSettings settings;
        // Removing a key takes the keys below it along, and with them the place of every window
        // saved under this base. Open windows stay where they are and save their place again when
        // setOpen closes them.
        settings.remove(Group(base) + QStringLiteral("/windows"));
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::hide);
    layout->addWidget(buttons);
    return window;
}

void ApplySavedLook(const std::string& base) {
    QSettings settings;
    const QString style = settings.value(Group(base) + QStringLiteral("/style")).toString();
    if (!style.isEmpty()) {
        QApplication::setStyle(style);
    }
    const QString font = settings.value(Group(base) + QStringLiteral("/font")).toString();
    QFont saved;
    // A missing key reads as an empty string, and text that does not parse as a font is refused;
    // either way the current font stays.
    if (!font.isEmpty() && saved.fromString(font)) {
        QApplication::setFont(saved);
    }
}

}  // namespace platform
