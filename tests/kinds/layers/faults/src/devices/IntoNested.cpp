// SPDX-License-Identifier: GPL-3.0-or-later
// The entry layer's own headers are not the devices layer's.
#include "entry/Private.h"
