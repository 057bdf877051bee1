// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpLinks.h"

#include <QAccessible>
#include <QEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "toolkit/AccessibleHypertext.h"

namespace platform {

namespace {

struct Link {
    int start = 0;
    int end = 0;  // the first character after it
    QString href;
    QString words;
};

class HelpLinks;

// One link, by its number in the text; it reads whatever link stands there now.
class HelpLink : public QAccessibleInterface, public AccessibleHyperlink {
  public:
    HelpLink(const HelpLinks* links, int index) : links_(links), index_(index) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::State state() const override;

    int startIndex() const override;
    int endIndex() const override;
    QString uri() const override;

  private:
    const Link* link() const;

    QPointer<const HelpLinks> links_;
    int index_;
};

class HelpLinks : public AccessibleHypertext {
  public:
    explicit HelpLinks(QTextBrowser* text) : AccessibleHypertext(text), text_(text) {
        connect(text, &QTextEdit::textChanged, this, &HelpLinks::read);
        // The browser moves from link to link on Tab without a signal: what it selected is
        // looked at once the key is handled.
        text->installEventFilter(this);
        read();
    }
    ~HelpLinks() override {
        for (const QAccessible::Id id : ids_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    QTextBrowser* text() const { return text_; }
    const Link* at(int index) const {
        return index >= 0 && std::size_t(index) < links_.size() ? &links_[std::size_t(index)]
                                                                : nullptr;
    }

    int linkCount() const override { return int(links_.size()); }

    QAccessibleInterface* link(int index) const override {
        if (at(index) == nullptr) {
            return nullptr;
        }
        while (ids_.size() <= std::size_t(index)) {
            ids_.push_back(
                QAccessible::registerAccessibleInterface(new HelpLink(this, int(ids_.size()))));
        }
        return QAccessible::accessibleInterface(ids_[std::size_t(index)]);
    }

    int linkAt(int offset) const override {
        for (std::size_t i = 0; i < links_.size(); ++i) {
            if (offset >= links_[i].start && offset < links_[i].end) {
                return int(i);
            }
        }
        return -1;
    }

    // The link that the text's selection spans whole, as Tab selects one; -1 for none.
    int selectedLink() const {
        const QTextCursor cursor = text_->textCursor();
        for (std::size_t i = 0; i < links_.size(); ++i) {
            if (cursor.selectionStart() == links_[i].start &&
                cursor.selectionEnd() == links_[i].end) {
                return int(i);
            }
        }
        return -1;
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusIn ||
            event->type() == QEvent::MouseButtonRelease) {
            QTimer::singleShot(0, this, &HelpLinks::tellFocus);
        }
        return false;
    }

  private:
    // The links of the page shown: runs of characters with one link target.
    void read() {
        links_.clear();
        told_ = -1;
        for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextFragment part = fragment.fragment();
                const QTextCharFormat format = part.charFormat();
                if (!format.isAnchor() || format.anchorHref().isEmpty()) {
                    continue;
                }
                if (!links_.empty() && links_.back().end == part.position() &&
                    links_.back().href == format.anchorHref()) {
                    links_.back().end += part.length();
                    links_.back().words += part.text();
                } else {
                    links_.push_back({part.position(), part.position() + part.length(),
                                      format.anchorHref(), part.text()});
                }
            }
        }
    }

    void tellFocus() {
        const int selected = text_->hasFocus() ? selectedLink() : -1;
        if (selected == told_) {
            return;
        }
        told_ = selected;
        if (selected >= 0 && QAccessible::isActive()) {
            QAccessibleEvent event(link(selected), QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    }

    QTextBrowser* text_;
    std::vector<Link> links_;
    // The interfaces of the links a screen reader has asked for, by number.
    mutable std::vector<QAccessible::Id> ids_;
    int told_ = -1;
};

const Link* HelpLink::link() const {
    return links_ != nullptr ? links_->at(index_) : nullptr;
}

bool HelpLink::isValid() const {
    return link() != nullptr;
}

QWindow* HelpLink::window() const {
    return links_ != nullptr ? links_->text()->window()->windowHandle() : nullptr;
}

QAccessibleInterface* HelpLink::parent() const {
    return links_ != nullptr ? QAccessible::queryAccessibleInterface(links_->text()) : nullptr;
}

QString HelpLink::text(QAccessible::Text kind) const {
    const Link* shown = link();
    if (shown == nullptr) {
        return {};
    }
    return kind == QAccessible::Name ? shown->words : QString();
}

QRect HelpLink::rect() const {
    const Link* shown = link();
    if (shown == nullptr) {
        return {};
    }
    QTextBrowser* text = links_->text();
    QTextCursor cursor(text->document());
    cursor.setPosition(shown->start);
    QRect area = text->cursorRect(cursor);
    cursor.setPosition(shown->end);
    area = area.united(text->cursorRect(cursor));
    return {text->viewport()->mapToGlobal(area.topLeft()), area.size()};
}

QAccessible::State HelpLink::state() const {
    QAccessible::State state;
    if (link() == nullptr) {
        return state;
    }
    state.focusable = true;
    state.linked = true;
    state.focused = links_->text()->hasFocus() && links_->selectedLink() == index_;
    return state;
}

int HelpLink::startIndex() const {
    return link() != nullptr ? link()->start : -1;
}

int HelpLink::endIndex() const {
    return link() != nullptr ? link()->end : -1;
}

QString HelpLink::uri() const {
    return link() != nullptr ? link()->href : QString();
}

}  // namespace

void OfferHelpLinks(QTextBrowser* text) {
    new HelpLinks(text);
}

}  // namespace platform
