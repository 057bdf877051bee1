#include "DeviceWindow.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "mac/Mac.h"
#include "platform/Gadgets.h"
#include "platform/StringField.h"
#include "platform/Window.h"
#include "shell/texts/ScreenReaderTexts.h"

namespace {

// The separators of a device entry: "|" ends the name and ":" joins the MAC
// fields, so no field may hold them.
constexpr const char* kRefusedCharacters = "|:";
constexpr std::size_t kNameLength = 79;
constexpr std::size_t kMacFieldLength = 2;
// About as many characters as a name usually has.
constexpr int kNameFieldWidth = 32;

// A line copied from a file or a terminal comes with its line break, which
// the address reader does not pass over as it does blanks.
std::optional<std::array<std::string, 6>> PastedOctets(std::string_view pasted) {
    constexpr std::string_view kAround = " \t\r\n";
    const std::size_t first = pasted.find_first_not_of(kAround);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    return mac::SplitMacOctets(pasted.substr(first, pasted.find_last_not_of(kAround) - first + 1));
}

platform::Group* Row(const std::vector<platform::Object*>& children, const char* help) {
    platform::Group* group = platform::Group::Create({.horizontal = true}, children);
    if (group != nullptr && help != nullptr) {
        group->setShortHelp(help);
    }
    return group;
}

}  // namespace

DeviceWindowObjects BuildDeviceWindow(const DeviceWindowKind& kind,
                                      const platform::Catalog* catalog) {
    const std::string prefix = kind.namePrefix;
    DeviceWindowObjects d;

    platform::Label* nameLabel = platform::Label::Create(CatText(catalog, texts::kName));
    d.nameField = platform::StringField::Create({.maxLength = kNameLength,
                                                 .reject = kRefusedCharacters,
                                                 .shownCharacters = kNameFieldWidth,
                                                 .objectName = prefix + "NameField"});
    if (nameLabel != nullptr && d.nameField != nullptr) {
        nameLabel->labels(d.nameField);
    }
    platform::Group* nameRow =
        Row({nameLabel, d.nameField}, CatText(catalog, texts::kDeviceNameHelp));

    platform::Label* addressLabel = platform::Label::Create(CatText(catalog, texts::kAddress));
    std::vector<platform::Object*> addressChildren{addressLabel};
    for (std::size_t i = 0; i < d.macFields.size(); ++i) {
        d.macFields[i] = platform::StringField::Create(
            {.maxLength = kMacFieldLength,
             .reject = kRefusedCharacters,
             .shownCharacters = int(kMacFieldLength),
             .objectName = prefix + "MacField" + std::to_string(i + 1)});
        if (d.macFields[i] != nullptr) {
            // One label names all six: a screen reader tells them apart by number.
            d.macFields[i]->setAccessibleName(
                FillIn(CatText(catalog, screen_reader_texts::kMacPart),
                       {std::to_string(i + 1), std::to_string(d.macFields.size())}));
        }
        addressChildren.push_back(d.macFields[i]);
    }
    if (addressLabel != nullptr && d.macFields[0] != nullptr) {
        addressLabel->labels(d.macFields[0]);
    }
    platform::Group* addressRow = Row(addressChildren, CatText(catalog, texts::kMacAddressHelp));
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
                                         .helpNode = "",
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
