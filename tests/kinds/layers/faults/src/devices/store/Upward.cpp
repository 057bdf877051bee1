// SPDX-License-Identifier: GPL-3.0-or-later
// The store sits below the platform, whose list view shows it.
#include "platform/Widget.h"
