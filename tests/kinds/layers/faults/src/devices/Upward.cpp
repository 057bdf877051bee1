// SPDX-License-Identifier: GPL-3.0-or-later
// Devices sit below ui.
#include "ui/Objects.h"
