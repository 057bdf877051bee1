// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <functional>

namespace platform {

// An icon whose pictures `make` makes on the first call that needs them: to be drawn, measured or
// listed. Copies of the icon share what was made. Qt reads icons from image files, and the first
// image it reads loads every image format plugin, so an icon that is never drawn should never be
// read. `neverNull`: the icon is not null whatever `make` gives, so that asking makes nothing.
QIcon DeferredIcon(std::function<QIcon()> make, bool neverNull = false);

}  // namespace platform
