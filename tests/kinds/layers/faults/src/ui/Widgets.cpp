// SPDX-License-Identifier: GPL-3.0-or-later
// Qt belongs to the platform alone.
#include <QWidget>
