// SPDX-License-Identifier: GPL-3.0-or-later
// The actions may not use the texts, though their link to ui would let the header through.
#include "shell/texts/CatText.h"
