// SPDX-License-Identifier: GPL-3.0-or-later
// The platform may include its own headers beside it, and Qt.
#include <QWidget>

#include "Private.h"
