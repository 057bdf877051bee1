// SPDX-License-Identifier: GPL-3.0-or-later
// Devices may use the texts and its own headers.
#include "devices/ListFile.h"
#include "shell/texts/CatText.h"
