// SPDX-License-Identifier: GPL-3.0-or-later
// The actions may not use the texts, though their link to the platform would let the header
// through.
#include "texts/Texts.h"
