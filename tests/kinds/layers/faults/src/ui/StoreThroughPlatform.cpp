// SPDX-License-Identifier: GPL-3.0-or-later
// Ui may not use the store, though its link to the platform would let the header through.
#include "devices/EntryStore.h"
