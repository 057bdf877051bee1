// SPDX-License-Identifier: GPL-3.0-or-later
// The shell sits above the actions.
#include "shell/Lifecycle.h"
