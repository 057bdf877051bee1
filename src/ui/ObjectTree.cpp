// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ObjectTree.h"

#include "DeviceWindow.h"
#include "MainWindow.h"
#include "platform/AboutBox.h"
#include "platform/Application.h"
#include "platform/Catalog.h"
#include "platform/Toolkit.h"
#include "texts/FixedTexts.h"
#include "texts/Texts.h"
#include "ui/Settings.h"

// Runs the window and menu builders, gathers their handles in one Objects, and finally creates the
// application that takes over the menu strip and the windows. Nothing is checked on the way; the
// one test is whether App came out null.
Objects BuildObjectTree(const ObjectTreeInputs& in) {
    Objects o;
    platform::MenuStrip* menuStrip = BuildMenuStrip(o, in.catalog);
    o.MainWindow = BuildMainWindow(o, in.catalog, in.hooks);
    o.AboutWindow = platform::AboutBox::Create(in.toolkit, fixed_texts::kCredits, "AboutWindow");

    // The builder returns its own small set, copied field by field into the Add members; AddDialog
    // turns them back into such a set.
    const DeviceWindowObjects add = BuildDeviceWindow(kAddWindowKind, in.catalog);
    o.AddWindow = add.window;
    o.AddNameField = add.nameField;
    o.AddMacFields = add.macFields;
    o.AddOkButton = add.okButton;
    o.AddCancelButton = add.cancelButton;

    const DeviceWindowObjects edit = BuildDeviceWindow(kEditWindowKind, in.catalog);
    o.EditWindow = edit.window;
    o.EditNameField = edit.nameField;
    o.EditMacFields = edit.macFields;
    o.EditOkButton = edit.okButton;
    o.EditCancelButton = edit.cancelButton;

    platform::ApplicationAttributes attributes;
    attributes.title = fixed_texts::kProgramName;
    attributes.version = fixed_texts::kVersion;
    attributes.copyright = fixed_texts::kCopyright;
    attributes.author = fixed_texts::kAuthor;
    attributes.description = fixed_texts::kDescription;
    attributes.base = fixed_texts::kBase;
    attributes.helpFile = fixed_texts::kHelpFile;
    attributes.programDir = in.programDir;
    attributes.listFile = in.listFile.string();
    attributes.diskObject = in.icon;
    attributes.menuStrip = menuStrip;
    attributes.windows = {o.MainWindow, o.AboutWindow, o.AddWindow, o.EditWindow};
    attributes.requester = in.requester;
    attributes.catalog = in.catalog;
    // The key is a constant and only the label is translated, so the setting keeps its key when
    // the language changes.
    attributes.switches = {
        {.key = kWakeFeedbackSetting, .label = CatText(in.catalog, texts::kSettingsWakeFeedback)}};
    // The attributes are moved from here and must not be read afterwards.
    o.App = platform::Application::Create(std::move(attributes));
    if (o.App == nullptr) {
        // Everything went with the failed application.
        return Objects{};
    }
    return o;
}
