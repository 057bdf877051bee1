// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AboutBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "TextEscapes.h"
#include "WindowFit.h"
#include "WindowWidget.h"
#include "platform/Application.h"
#include "platform/Catalog.h"
#include "platform/DiskObject.h"
#include "platform/Toolkit.h"

namespace platform {

namespace {

// Makes an About window whose contents wait for the first opening. Create builds an empty widget
// and keeps the credits, attached stores a pointer to the application's attributes, and opening
// then fills the window once from both. The attributes are not copied, so they must stay alive and
// in place until the contents are built. Each line is a centred label of plain text, so markup in
// a program's texts is shown as written.
QLabel* AddLine(QVBoxLayout* layout, const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    return label;
}

}  // namespace

AboutBox* AboutBox::Create(const Toolkit& toolkit, const std::string& credits,
                           const std::string& objectName) {
    // Null tells the caller that the toolkit does not offer this class; nothing has been allocated
    // by then.
    if (!toolkit.classAvailable(kClassName)) {
        return nullptr;
    }
    auto* widget = new WindowWidget;
    widget->setObjectName(QString::fromStdString(objectName));
    WindowAttributes attributes;
    // Application::Create gives the menu bar to the first window without this flag, so the About
    // window never takes it from a main window.
    attributes.noMenus = true;
    attributes.dialog = true;
    attributes.escapeCloses = true;
    attributes.objectName = objectName;
    auto* box = new AboutBox(widget, attributes);
    box->credits_ = credits;
    return box;
}

void AboutBox::attached(const ApplicationAttributes& app) {
    shownAttributes_ = &app;
    // Its close button closes it: the window class looks after itself.
    onCloseRequest([this] { setOpen(false); });
}

void AboutBox::opening() {
    // An opening before the attributes are known builds nothing and leaves the flag unset, so a
    // later opening can still do it.
    if (!built_ && shownAttributes_ != nullptr) {
        build();
        built_ = true;
    }
}

// Made when the window first opens: most runs never show it.
void AboutBox::build() {
    const ApplicationAttributes& app = *shownAttributes_;
    QWidget* w = widget();
    w->setWindowTitle(PlainTitle(QString::fromUtf8(CatText(app.catalog, texts::kAboutTitle))
                                     .arg(QString::fromStdString(app.title))));
    auto* layout = new QVBoxLayout(w);
    FitWindow(w, layout, WindowSizing::ToContent);
    auto* icon = AddLine(layout, QStringLiteral("AboutIcon"));
    // Without a picture the label stays in the layout, only empty.
    if (app.diskObject != nullptr && !app.diskObject->image().isNull()) {
        // The picture is fitted into 64 by 64 with its proportions kept: 128 by 96 becomes 64 by
        // 48.
        icon->setPixmap(QPixmap::fromImage(app.diskObject->image())
                            .scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QLabel* title = AddLine(layout, QStringLiteral("AboutTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    // Sized from the label's own font, so the title follows the user's font setting: 10 points
    // become 14.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    title->setFont(bold);
    title->setText(QString::fromStdString(app.title));
    const std::string& version = app.version;
    // Searching backwards from position 0 matches only at the very start. The six characters of
    // the mark are cut, so "$VER: Name 1.2 (date)" is shown as "Name 1.2 (date)"; a text without
    // the mark is shown whole.
    const std::string shown = version.rfind("$VER: ", 0) == 0 ? version.substr(6) : version;
    AddLine(layout, QStringLiteral("AboutVersion"))->setText(QString::fromStdString(shown));
    AddLine(layout, QStringLiteral("AboutDescription"))
        ->setText(QString::fromStdString(app.description));
    AddLine(layout, QStringLiteral("AboutCopyright"))
        ->setText(QString::fromStdString(app.copyright));
    AddLine(layout, QStringLiteral("AboutAuthor"))
        ->setText(QString::fromUtf8(CatText(app.catalog, texts::kAboutAuthor))
                      .arg(QString::fromStdString(app.author)));
    AddLine(layout, QStringLiteral("AboutCredits"))->setText(QString::fromStdString(credits_));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->setObjectName(QStringLiteral("CloseButtons"));
    layout->addWidget(buttons);
    // A Close button has the reject role, so its click arrives as rejected, not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, w, [this] { setOpen(false); });
}

}  // namespace platform
