// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's public headers are read by layers that may not see Qt.
#pragma once

#include <QWidget>
