#include "CheckDeviceFields.h"

#include "devices/BoundedText.h"
#include "devices/TextFunctions.h"
#include "platform/StringField.h"
#include "platform/Window.h"

namespace {
constexpr std::size_t kMacTextLength = 17;
constexpr std::size_t kPartLength = 2;
constexpr std::size_t kMacTextCapacity = 256;
}  // namespace

DeviceFieldTexts ReadDeviceFields(const DeviceWindowObjects& d) {
    DeviceFieldTexts t;
    t.name = d.nameField->contents();
    for (std::size_t i = 0; i < t.parts.size(); ++i) {
        t.parts[i] = d.macFields[i]->contents();
    }
    BoundedText mac(kMacTextCapacity);
    mac.format("%s:%s:%s:%s:%s:%s", t.parts[0], t.parts[1], t.parts[2], t.parts[3], t.parts[4],
               t.parts[5]);
    t.macText = std::string(mac.view());
    return t;
}

bool CheckDeviceFields(const DeviceWindowObjects& d, const DeviceFieldTexts& t) {
    if (TextLength(t.name) >= 1 && TextLength(t.macText) >= kMacTextLength) {
        return true;
    }
    if (t.name.empty()) {
        d.window->setActiveObject(d.nameField);
    }
    for (std::size_t i = 0; i < t.parts.size(); ++i) {
        if (TextLength(t.parts[i]) != kPartLength) {
            d.window->setActiveObject(d.macFields[i]);
        }
    }
    return false;
}
