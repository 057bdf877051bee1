/*
 * Builds groups, gaps, buttons and text labels as Qt widgets wrapped in platform objects. A
 * group's layout makes the children's widgets children of its own widget, so they are destroyed
 * with it.
 */
#include "platform/Gadgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

#include "TextEscapes.h"

namespace platform {

namespace {

void DisposeAll(const std::vector<Object*>& children) {
    for (Object* child : children) {
        if (child != nullptr) {
            delete child->qobject();
        }
    }
}

void ApplyBold(QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

}  // namespace

Group* Group::Create(const GroupAttributes& attributes, const std::vector<Object*>& children) {
    // One failed child fails the whole group, and the others are deleted here because no group
    // will own them.
    if (std::find(children.begin(), children.end(), nullptr) != children.end()) {
        DisposeAll(children);
        return nullptr;
    }
    auto* widget = new QWidget;
    QBoxLayout* layout = attributes.horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(widget))
                                               : static_cast<QBoxLayout*>(new QVBoxLayout(widget));
    layout->setContentsMargins(0, 0, 0, 0);
    int widest = 0;
    for (Object* child : children) {
        QWidget* childWidget = child->widget();
        layout->addWidget(childWidget, attributes.sameSize ? 1 : 0);
        widest = std::max(widest, childWidget->sizeHint().width());
    }
    // A second pass, because the widest hint is known only after the first: hints of 40, 90 and 60
    // give each child a minimum of 90.
    if (attributes.sameSize) {
        for (Object* child : children) {
            child->widget()->setMinimumWidth(widest);
        }
    }
    return new Group(widget);
}

Space* Space::Vertical(int size) {
    auto* widget = new QWidget;
    widget->setFixedHeight(size);
    return new Space(widget);
}

Button* Button::Create(std::string_view label, const std::string& objectName) {
    auto* button = new QPushButton(ButtonLabel(label));
    button->setObjectName(QString::fromStdString(objectName));
    // Inside a dialog a push button is auto-default by itself, and Return could then press it.
    button->setAutoDefault(false);
    button->setDefault(false);
    ApplyBold(button, ShownTextOf(label).bold);
    return new Button(button);
}

void Button::onPressed(std::function<void()> notify) {
    auto* button = static_cast<QPushButton*>(widget());
    // The button is also the context object, so the connection ends with it. notify is called
    // unchecked and must not be empty.
    QObject::connect(button, &QPushButton::clicked, button,
                     [notify = std::move(notify)] { notify(); });
}

Label* Label::Create(std::string_view text) {
    const ShownText shown = ShownTextOf(text);
    auto* label = new QLabel(shown.text);
    // Plain text keeps QLabel from reading markup characters in the text as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ApplyBold(label, shown.bold);
    return new Label(label);
}

}  // namespace platform
