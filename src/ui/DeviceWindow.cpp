// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceWindow.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "devices/DeviceEntry.h"
#include "mac/Mac.h"
#include "platform/Catalog.h"
#include "platform/Gadgets.h"
#include "platform/StringField.h"
#include "platform/Window.h"
#include "texts/FillIn.h"
#include "texts/FixedTexts.h"
#include "texts/Texts.h"
#include "ui/MacPaste.h"

namespace {

// About as many characters as a name usually has.
constexpr int kNameFieldWidth = 32;

// What may stand between the groups of an address written with blanks: a copied address can
// also be broken over lines.
constexpr std::string_view kBlanks = " \t\r\n";

// Six groups with blanks between them, as some tools print an address ("AA BB CC DD EE FF"),
// written with colons instead; any other text as it is.
std::string ColonsForBlanks(std::string_view text) {
    std::string joined;
    int groups = 0;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
        const std::size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
        joined += (groups++ > 0 ? ":" : "") + std::string(text.substr(at, end - at));
        at = end;
    }
    return groups == 6 ? joined : std::string(text);
}

// A line copied from a file or a terminal comes with its line break, which
// the address reader does not pass over as it does blanks.
std::optional<std::array<std::string, 6>> PastedOctets(std::string_view pasted) {
    constexpr std::string_view kAround = " \t\r\n";
    const std::size_t first = pasted.find_first_not_of(kAround);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    return mac::SplitMacOctets(
        ColonsForBlanks(pasted.substr(first, pasted.find_last_not_of(kAround) - first + 1)));
}

platform::Group* Row(const std::vector<platform::Object*>& children, const char* help,
                     int partsFrom = -1) {
    platform::Group* group =
        platform::Group::Create({.horizontal = true, .partsFrom = partsFrom}, children);
    if (group != nullptr && help != nullptr) {
        group->setShortHelp(help);
    }
    return group;
}

}  // namespace

std::optional<MacParts> PastedMacParts(std::string_view pasted) {
    return PastedOctets(pasted);
}

DeviceWindowObjects BuildDeviceWindow(const DeviceWindowKind& kind,
                                      const platform::Catalog* catalog) {
    const std::string prefix = kind.namePrefix;
    DeviceWindowObjects d;

    platform::Label* nameLabel = platform::Label::Create(CatText(catalog, texts::kName));
    d.nameField = platform::StringField::Create({.maxLength = kNameFieldLength,
                                                 .reject = std::string(kEntrySeparators),
                                                 .shownCharacters = kNameFieldWidth,
                                                 .objectName = prefix + "NameField"});
    if (nameLabel != nullptr && d.nameField != nullptr) {
        nameLabel->labels(d.nameField);
    }
    platform::Group* nameRow =
        Row({nameLabel, d.nameField}, CatText(catalog, texts::kDeviceNameHelp));

    platform::Label* addressLabel = platform::Label::Create(CatText(catalog, texts::kAddress));
    std::vector<platform::Object*> macParts;
    for (std::size_t i = 0; i < d.macFields.size(); ++i) {
        d.macFields[i] = platform::StringField::Create(
            {.maxLength = kMacPartLength,
             .reject = std::string(kEntrySeparators),
             .shownCharacters = int(kMacPartLength),
             .objectName = prefix + "MacField" + std::to_string(i + 1)});
        if (d.macFields[i] != nullptr) {
            // One label names all six: a screen reader tells them apart by number.
            d.macFields[i]->setAccessibleName(
                FillIn(CatText(catalog, texts::kMacPart),
                       {std::to_string(i + 1), std::to_string(d.macFields.size())}));
        }
        macParts.push_back(d.macFields[i]);
    }
    if (addressLabel != nullptr && d.macFields[0] != nullptr) {
        addressLabel->labels(d.macFields[0]);
    }
    std::vector<platform::Object*> addressChildren{addressLabel};
    addressChildren.insert(addressChildren.end(), macParts.begin(), macParts.end());
    // An address reads from left to right in every language.
    platform::Group* addressRow =
        Row(addressChildren, CatText(catalog, texts::kMacAddressHelp), /*partsFrom=*/1);
    // One column of labels, so that the name and the first MAC field line up.
    platform::Label::ShareWidth({nameLabel, addressLabel});

    d.okButton = platform::Button::Create(CatText(catalog, kind.okLabel), prefix + "OkButton");
    platform::Group* okGroup = Row({d.okButton}, CatText(catalog, kind.okHelp));
    d.cancelButton =
        platform::Button::Create(CatText(catalog, texts::kCancel), prefix + "CancelButton");
    platform::Group* cancelGroup = Row({d.cancelButton}, CatText(catalog, texts::kCancelHelp));
    platform::Group* buttonRow = Row({okGroup, cancelGroup}, nullptr);

    platform::Group* content = platform::Group::Create({}, {nameRow, addressRow, buttonRow});
    d.window = platform::Window::Create({.title = CatText(catalog, kind.title),
                                         .screenTitle = fixed_texts::kProgramName,
                                         .id = kind.windowId,
                                         .noMenus = true,
                                         .dialog = true,
                                         .escapeCloses = true,
                                         .helpNode = kind.helpNode,
                                         .root = content,
                                         .objectName = prefix + "Window"});
    if (d.window != nullptr) {
        SpreadPastedMacAddresses(d);
    }
    return d;
}

void SpreadPastedMacAddresses(const DeviceWindowObjects& d) {
    const MacFields fields = d.macFields;
    for (platform::StringField* field : fields) {
        field->setInsertClaim(
            [](std::string_view inserted) { return PastedOctets(inserted).has_value(); },
            [fields, window = d.window](std::string inserted) {
                const auto octets = PastedOctets(inserted);
                if (!octets) {
                    return;
                }
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    const std::string& octet = (*octets)[i];
                    fields[i]->setContents(octet.size() == 1 ? "0" + octet : octet);
                }
                window->setActiveObject(fields.back());
            });
    }
}
