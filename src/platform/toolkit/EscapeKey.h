// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

namespace platform {

// Escape closes `window` through `close`, once nothing in the window took the key: an open
// drop-down or menu closes first, and only the next Escape reaches the window.
void CloseOnEscape(QWidget* window, std::function<void()> close);

}  // namespace platform
