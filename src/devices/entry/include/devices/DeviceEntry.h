// SPDX-License-Identifier: GPL-3.0-or-later
// The device entry: one device as one line of text, the name, the separator "| " and the MAC
// address, six two-character parts joined by ":", as in "Office| 00:1a:2b:3c:4d:5e". There is
// no other record of a device. Everything that builds an entry or takes one apart is here, each
// reader with its own rule; an entry from the list file need not follow the form, and the
// readers then disagree exactly as their rules say. Positions and lengths count characters (see
// utf8/Utf8.h).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class BoundedText;

// The six MAC parts of a device window, left to right.
using MacParts = std::array<std::string, 6>;

// What a device window's fields hold, so that the entry built from them keeps its form.

// The separators of an entry: "|" ends the name and ":" joins the MAC parts, so no field holds
// them.
inline constexpr std::string_view kEntrySeparators = "|:";
// The characters a name field holds at most: what a field of the toolkit's default 80 bytes
// leaves beside its ending zero.
inline constexpr std::size_t kNameFieldLength = 79;
// The characters of one MAC part, and what its field holds at most.
inline constexpr std::size_t kMacPartLength = 2;

// Building, from a device window's texts.

// The six parts joined by ":", as the field check reads them; at most 256 characters.
std::string JoinMacParts(const MacParts& parts);

// The entry for a name and six parts: "name| p1:p2:p3:p4:p5:p6", cut at 256 characters.
std::string BuildDeviceEntry(std::string_view name, const MacParts& parts);

// The field check's rules on the texts (the focus it moves is the dialog's).

// A non-empty name with a MAC text of at least 17 characters: six parts of two.
bool DeviceTextsAccepted(std::string_view name, std::string_view macText);
// A MAC part that holds its two characters.
bool MacPartComplete(std::string_view part);

// The list display: split at the first "| ".

// The two columns an entry is shown in. Both views point into the display buffer (or at a
// static text) and are followed by a zero byte; they stay valid until the buffer is written
// again.
struct DisplayColumns {
    std::string_view name;
    std::string_view mac;
};

// Splits `entry` at its first "| " into the name and MAC columns, working on a copy of the entry
// in `displayBuffer` (cut to the buffer's capacity); nothing is allocated. Without a separator in
// the copy the name column shows the whole copy and the MAC column a single blank.
void DisplayEntryColumns(BoundedText& displayBuffer, std::string_view entry,
                         DisplayColumns& columns);

// The Edit window: fixed positions after the first "|".

// What the Edit window shows of an entry: the name and the six two-character MAC fields.
struct EditFields {
    std::string name;
    MacParts mac;
};

// Splits an entry at its first "|". The name is everything before the bar (at most 256
// characters); the MAC fields are read at fixed character positions after the bar (2, 5, 8, 11,
// 14 and 17), two characters each, so the ":" between them is passed over whatever it is and
// anything from position 19 on is ignored. A field that runs past the end of the entry is cut
// there; one that starts beyond it is empty. Without a bar there is nothing to edit: nullopt.
std::optional<EditFields> SplitEntryForEdit(std::string_view entry);

// Waking: the text after the first "|".

// The MAC text the wake command is given for an entry: everything from the second character
// after the first "|" when the bar is followed by a blank (the separator of the entries the
// device windows build), else everything right after the bar with the blanks (spaces, tabs)
// around it trimmed, so that "NAS|aa:bb:cc:dd:ee:ff" loses no character. At most 246
// characters.
//
// nullopt: nothing is to run, because the entry has no bar, or because the text begins with "-"
// and the command would take it for an option (no MAC address begins with "-"; a crafted list
// could otherwise pass e.g. "--ip=..." and send the packet elsewhere).
// An empty string: run the command without any argument.
std::optional<std::string> WakeArgumentFor(std::string_view entry);
