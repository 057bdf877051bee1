// SPDX-License-Identifier: GPL-3.0-or-later
// No layer has this header.
#include "nowhere/Thing.h"
