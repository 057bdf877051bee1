// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Gadgets.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTimer>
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

// A push button whose key acts at once. Qt animates a click made with a button's key and fires
// it a tenth of a second later, on whatever is selected by then: a key pressed right after it
// would change what the button acts on.
class KeyButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Shortcut) {
            auto* shortcut = static_cast<QShortcutEvent*>(event);
            // An ambiguous key only moves the focus, as Qt does; a clear one clicks now.
            if (!shortcut->isAmbiguous() && isEnabled()) {
                click();
                return true;
            }
        }
        return QPushButton::event(event);
    }
};

void ApplyBold(QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

// Holds a set of labels at the width of the widest, and measures again
// when the font changes.
class WidthSharer : public QObject {
  public:
    WidthSharer(QObject* parent, std::vector<QLabel*> labels)
        : QObject(parent), labels_(std::move(labels)) {
        for (QLabel* label : labels_) {
            label->setSizePolicy(QSizePolicy::Fixed, label->sizePolicy().verticalPolicy());
            label->installEventFilter(this);
        }
        share();
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            // Once the labels have measured themselves in the new font.
            QTimer::singleShot(0, this, [this] { share(); });
        }
        return false;
    }

  private:
    void share() {
        int widest = 0;
        for (QLabel* label : labels_) {
            label->setMinimumWidth(0);
            widest = std::max(widest, label->sizeHint().width());
        }
        for (QLabel* label : labels_) {
            label->setMinimumWidth(widest);
        }
    }

    std::vector<QLabel*> labels_;
};

// Keeps a row of parts in its order from left to right: a box layout mirrors its direction in a
// right-to-left widget, so the row runs from right to left there.
class LeftToRightParts : public QObject {
  public:
    LeftToRightParts(QWidget* group, QBoxLayout* parts)
        : QObject(group), group_(group), parts_(parts) {
        group->installEventFilter(this);
        follow();
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutDirectionChange) {
            follow();
        }
        return false;
    }

  private:
    void follow() {
        parts_->setDirection(group_->isRightToLeft() ? QBoxLayout::RightToLeft
                                                     : QBoxLayout::LeftToRight);
    }

    QWidget* group_;
    QBoxLayout* parts_;
};

}  // namespace

Group* Group::Create(const GroupAttributes& attributes, const std::vector<Object*>& children) {
    if (std::find(children.begin(), children.end(), nullptr) != children.end()) {
        DisposeAll(children);
        return nullptr;
    }
    auto* widget = new QWidget;
    QBoxLayout* layout = attributes.horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(widget))
                                               : static_cast<QBoxLayout*>(new QVBoxLayout(widget));
    layout->setContentsMargins(0, 0, 0, 0);
    // The parts in a row of their own, whose children stay those of the group: a label beside
    // them still names the first one for a screen reader.
    QBoxLayout* parts = nullptr;
    if (attributes.horizontal && attributes.partsFrom >= 0) {
        parts = new QHBoxLayout;
        parts->setContentsMargins(0, 0, 0, 0);
        new LeftToRightParts(widget, parts);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (parts != nullptr && i == std::size_t(attributes.partsFrom)) {
            layout->addLayout(parts);
        }
        QBoxLayout* into =
            parts != nullptr && i >= std::size_t(attributes.partsFrom) ? parts : layout;
        into->addWidget(children[i]->widget(), attributes.sameSize ? 1 : 0);
    }
    if (attributes.sameSize) {
        // Asked for only here: a size hint can cost laying out the child's text.
        int widest = 0;
        for (Object* child : children) {
            widest = std::max(widest, child->widget()->sizeHint().width());
        }
        for (Object* child : children) {
            child->widget()->setMinimumWidth(widest);
        }
    }
    // A row of children that keep their width stays at its start: the space
    // left over goes after it, not between them.
    const bool anyGrows = std::any_of(children.begin(), children.end(), [&](Object* child) {
        const QSizePolicy policy = child->widget()->sizePolicy();
        return attributes.horizontal ? (policy.horizontalPolicy() & QSizePolicy::GrowFlag) != 0
                                     : (policy.verticalPolicy() & QSizePolicy::GrowFlag) != 0;
    });
    if (!anyGrows && !children.empty()) {
        layout->addStretch();
    }
    return new Group(widget);
}

Space* Space::Vertical(int size) {
    auto* widget = new QWidget;
    widget->setFixedHeight(size);
    return new Space(widget);
}

Button* Button::Create(std::string_view label, const std::string& objectName) {
    auto* button = new KeyButton(ButtonLabel(label));
    button->setObjectName(QString::fromStdString(objectName));
    button->setAutoDefault(false);
    button->setDefault(false);
    ApplyBold(button, ShownTextOf(label).bold);
    return new Button(button);
}

void Button::onPressed(std::function<void()> notify) {
    auto* button = static_cast<QPushButton*>(widget());
    QObject::connect(button, &QPushButton::clicked, button,
                     [notify = std::move(notify)] { notify(); });
}

void Label::ShareWidth(const std::vector<Label*>& labels) {
    std::vector<QLabel*> shown;
    for (Label* label : labels) {
        if (label != nullptr) {
            shown.push_back(static_cast<QLabel*>(label->widget()));
        }
    }
    if (!shown.empty()) {
        QLabel* first = shown.front();
        new WidthSharer(first, std::move(shown));
    }
}

void Label::labels(Object* object) {
    auto* label = static_cast<QLabel*>(widget());
    if (object == nullptr || object->widget() == nullptr) {
        return;
    }
    // A label with a buddy reads "&" as the mark of a key: a literal one is
    // doubled so that the label still shows its text as it is.
    QString text = label->text();
    label->setText(text.replace(u'&', QStringLiteral("&&")));
    label->setBuddy(object->widget());
}

Label* Label::Create(std::string_view text) {
    const ShownText shown = ShownTextOf(text);
    auto* label = new QLabel(shown.text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ApplyBold(label, shown.bold);
    return new Label(label);
}

}  // namespace platform
