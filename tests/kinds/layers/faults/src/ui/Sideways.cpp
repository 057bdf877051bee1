// SPDX-License-Identifier: GPL-3.0-or-later
// Ui and devices stand side by side.
#include "devices/ListFile.h"
