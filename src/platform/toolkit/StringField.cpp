// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StringField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>
#include <algorithm>

namespace platform {

namespace {

qsizetype CodePoints(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) {
            ++count;
        }
    }
    return count;
}

// The first `count` code points of a text, never splitting a surrogate pair.
QString FirstCodePoints(QStringView text, qsizetype count) {
    qsizetype end = 0;
    for (qsizetype seen = 0; end < text.size() && seen < count; ++seen) {
        end +=
            (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate())
                ? 2
                : 1;
    }
    return text.first(end).toString();
}

// A line edit as wide as a number of characters in its font, which follows
// the font when it changes.
class SizedLineEdit : public QLineEdit {
  public:
    SizedLineEdit(int characters, bool fixed) : characters_(characters), fixed_(fixed) {
        if (fixed_) {
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
    }

    QSize sizeHint() const override {
        const QSize base = QLineEdit::sizeHint();
        if (characters_ <= 0) {
            return base;
        }
        ensurePolished();
        const QFontMetrics metrics(font());
        // A short field is measured by its widest characters, a long one by
        // the average; Qt's own hint is seventeen "x" and the frame.
        const int text = fixed_ ? metrics.horizontalAdvance(QString(characters_, u'W'))
                                : metrics.averageCharWidth() * characters_;
        const int cursor = std::max(2, metrics.horizontalAdvance(u' ') / 2);
        return {base.width() - 17 * metrics.horizontalAdvance(u'x') + text + cursor, base.height()};
    }

    QSize minimumSizeHint() const override {
        return fixed_ ? sizeHint() : QLineEdit::minimumSizeHint();
    }

  protected:
    // Alt or Super with a key is a key of the window, such as a button's underlined letter,
    // never text: where the window has no such key it does nothing. Qt's line edit would
    // type the letter.
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) != 0 &&
            !event->text().isEmpty() && event->text().front().isPrint()) {
            event->ignore();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

  private:
    int characters_;
    bool fixed_;
};

}  // namespace

// Characters no field takes, whatever its own refused characters: a field holds one line, and a
// line break or another control character pasted into it would reach the list file as it is.
bool RefusedInEveryField(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

bool FieldHolds(const StringFieldAttributes& attributes, std::string_view text) {
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    const QString shown = QString::fromUtf8(bytes);
    if (shown.toUtf8() != bytes || CodePoints(shown) > qsizetype(attributes.maxLength)) {
        return false;
    }
    const QString reject = QString::fromStdString(attributes.reject);
    return std::none_of(shown.begin(), shown.end(),
                        [&](QChar c) { return RefusedInEveryField(c) || reject.contains(c); });
}

// Works out what an edit inserted from the text, cursor and selection before
// it, then holds the inserted part to the field's rules. Typing, pasting,
// dropping and input methods all pass through here.
class FieldValidator : public QValidator {
  public:
    FieldValidator(QLineEdit* edit, StringField* field)
        : QValidator(edit), edit_(edit), field_(field) {}

    bool bypass = false;  // set while the program itself sets the text

    // The state before the edit: by the time the line edit validates, its
    // own text, cursor and selection already show the edit.
    QString shown;
    qsizetype cursor = 0;
    qsizetype selectionStart = -1;
    qsizetype selectionLength = 0;

    // The last edit was refused as a whole. A text set from outside the
    // keyboard (a screen reader's) is shown even so: the field puts back
    // what it held.
    mutable bool refused = false;

    State validate(QString& input, int& position) const override {
        refused = false;
        if (bypass) {
            return Acceptable;
        }
        const State state = check(input, position);
        refused = state == Invalid;
        return state;
    }

  private:
    State check(QString& input, int& position) const {
        const QString& before = shown;
        qsizetype prefix = 0;
        qsizetype suffix = 0;
        // An insertion replaces the selection or goes in at the cursor. Where
        // the texts do not fit that (deleting, undoing), comparing them tells
        // what changed; comparing alone would take a pasted text's first
        // characters for the field's own when they are alike.
        const bool selection = selectionStart >= 0 && selectionLength > 0;
        const qsizetype at = selection ? selectionStart : cursor;
        const qsizetype after = before.size() - at - (selection ? selectionLength : 0);
        if (at >= 0 && after >= 0 && input.size() >= at + after &&
            QStringView(input).first(at) == QStringView(before).first(at) &&
            QStringView(input).last(after) == QStringView(before).last(after)) {
            prefix = at;
            suffix = after;
        } else {
            const qsizetype shorter = std::min(before.size(), input.size());
            while (prefix < shorter && before[prefix] == input[prefix]) {
                ++prefix;
            }
            while (suffix < shorter - prefix &&
                   before[before.size() - 1 - suffix] == input[input.size() - 1 - suffix]) {
                ++suffix;
            }
        }
        // Never split a surrogate pair at the edges of the inserted part.
        if (prefix > 0 && input[prefix - 1].isHighSurrogate()) {
            --prefix;
        }
        if (suffix > 0 && input[input.size() - suffix].isLowSurrogate()) {
            --suffix;
        }
        const QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        if (inserted.isEmpty()) {
            return Acceptable;
        }
        if (field_->claims_ && CodePoints(inserted) > 1 &&
            field_->claims_(inserted.toStdString())) {
            QTimer::singleShot(
                0, edit_, [field = field_, text = inserted.toStdString()] { field->take_(text); });
            return Invalid;
        }
        QString kept;
        for (const QChar c : inserted) {
            if (!RefusedInEveryField(c) &&
                (c.unicode() >= 0x80 ||
                 field_->reject_.find(char(c.unicode())) == std::string::npos)) {
                kept += c;
            }
        }
        const qsizetype room = qsizetype(field_->maxLength_) -
                               CodePoints(QStringView(input).first(prefix)) -
                               CodePoints(QStringView(input).last(suffix));
        kept = FirstCodePoints(kept, std::max<qsizetype>(room, 0));
        if (kept.isEmpty()) {
            // Nothing of what was inserted is left: the edit is refused
            // silently as a whole, and a selection it would replace stays.
            return Invalid;
        }
        input = input.left(prefix) + kept + input.right(suffix);
        position = int(prefix + kept.size());
        return Acceptable;
    }

    QLineEdit* edit_;
    StringField* field_;
};

StringField::StringField(QObject* edit, const StringFieldAttributes& attributes)
    : Object(edit), maxLength_(attributes.maxLength), reject_(attributes.reject) {}

StringField* StringField::Create(const StringFieldAttributes& attributes) {
    auto* edit =
        new SizedLineEdit(attributes.shownCharacters,
                          attributes.shownCharacters > 0 &&
                              std::size_t(attributes.shownCharacters) >= attributes.maxLength);
    edit->setObjectName(QString::fromStdString(attributes.objectName));
    auto* field = new StringField(edit, attributes);
    field->validator_ = new FieldValidator(edit, field);
    edit->setValidator(field->validator_);
    FieldValidator* validator = field->validator_;
    // Every change of the text is the user's, typed or not (a screen reader
    // sets the text as a whole), except the program's own setContents.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [validator, edit, field](const QString& text) {
                         if (validator->bypass) {
                             validator->shown = text;
                             return;
                         }
                         if (validator->refused) {
                             validator->refused = false;
                             validator->bypass = true;
                             edit->setText(validator->shown);
                             validator->bypass = false;
                             return;
                         }
                         validator->shown = text;
                         field->contents_ = text.toStdString();
                     });
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit,
                     [validator](int, int now) { validator->cursor = now; });
    QObject::connect(edit, &QLineEdit::selectionChanged, edit, [validator, edit] {
        validator->selectionStart = edit->selectionStart();
        validator->selectionLength = edit->selectionLength();
    });
    return field;
}

void StringField::setContents(std::string_view text) {
    auto* edit = static_cast<QLineEdit*>(widget());
    const QString whole = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const bool fits = CodePoints(whole) <= qsizetype(maxLength_);
    const QString shown = fits ? whole : FirstCodePoints(whole, qsizetype(maxLength_));
    // The program's own texts skip the typing rules but not the limit.
    validator_->bypass = true;
    edit->setText(shown);
    validator_->bypass = false;
    // The bytes stay exactly as given unless the limit cut them.
    contents_ = fits ? std::string(text) : shown.toStdString();
}

void StringField::onAcknowledge(std::function<void()> notify) {
    auto* edit = static_cast<QLineEdit*>(widget());
    QObject::connect(edit, &QLineEdit::returnPressed, edit,
                     [notify = std::move(notify)] { notify(); });
}

void StringField::setInsertClaim(InsertClaim claims, InsertTaker take) {
    claims_ = std::move(claims);
    take_ = std::move(take);
}

}  // namespace platform
