// SPDX-License-Identifier: GPL-3.0-or-later
// Opens each window of a running program as a user does, with the sample
// content a user would see in it, for the checks and the pictures that look
// at every window.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "ProgramFixture.h"

enum class ShownWindow { Main, Add, Edit, About, ToolkitAbout, Settings, Help };

struct ShownWindowInfo {
    ShownWindow window;
    const char* objectName;
    const char* fileName;  // for a picture of it
};

// Every window, the main window first.
const std::vector<ShownWindowInfo>& EveryWindow();

// A list file of a few devices, as a user's might be.
std::string SampleDeviceList();

// Opens the window (the main window is open already) and fills it as a
// user would; the help viewer reads the shipped help file. Returns the
// window, or null when it did not open.
QWidget* ShowWindow(RunningProgram& running, ShownWindow window);
// Closes it again the way a user would, waking the main window.
void HideWindow(RunningProgram& running, ShownWindow window);
