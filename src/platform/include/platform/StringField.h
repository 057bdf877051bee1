// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Object.h"

namespace platform {

class FieldValidator;

struct StringFieldAttributes {
    // Characters the field holds at most, always given: the limit is the rule of what the
    // field is for, not the toolkit's.
    std::size_t maxLength = 0;
    // Characters the user cannot type or paste into the field, besides the line breaks and
    // other control characters that no field takes.
    std::string reject;
    // How many characters wide the field is shown, whatever the font; the
    // toolkit's own width when 0. A field no wider than its limit stays at
    // that width and is never stretched.
    int shownCharacters = 0;
    std::string objectName;
};

// Whether a field of these attributes would hold `text` as it is: valid UTF-8 within its limit,
// without a refused character. What a script gives in place of typing is held to this.
bool FieldHolds(const StringFieldAttributes& attributes, std::string_view text);

// A single-line text field. Typed and pasted text is held to the same rules:
// refused characters are dropped, and what would pass the limit is ignored.
// Alt or Super with a key never types: it is a key of the window.
class StringField : public Object {
  public:
    static StringField* Create(const StringFieldAttributes& attributes);

    // The text as bytes. Bytes that are not UTF-8 are shown as U+FFFD and
    // stay as they were until the user edits the text.
    const std::string& contents() const { return contents_; }
    // Sets the text; a longer text keeps what the limit allows.
    void setContents(std::string_view text);

    // Return pressed in the field.
    void onAcknowledge(std::function<void()> notify);

    // A text inserted at once (a paste, a drop) that `claims` accepts is not
    // inserted; `take` receives it right after the edit instead.
    using InsertClaim = std::function<bool(std::string_view inserted)>;
    using InsertTaker = std::function<void(std::string inserted)>;
    void setInsertClaim(InsertClaim claims, InsertTaker take);

  private:
    StringField(QObject* edit, const StringFieldAttributes& attributes);
    friend class FieldValidator;

    FieldValidator* validator_ = nullptr;
    std::size_t maxLength_;
    std::string reject_;
    std::string contents_;
    InsertClaim claims_;
    InsertTaker take_;
};

}  // namespace platform
