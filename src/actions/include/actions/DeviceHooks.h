// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Objects.h"

// The Add window's actions, and the confirmation of the Edit window:
// ActionOpenAdd, ActionCloseAdd, ActionConfirmAdd and ActionConfirmEdit.
// Any other code does nothing. Returns 0.
long AddEditHook(const Objects& objects, long actionCode);

// The opening and closing of the Edit window: ActionOpenEdit and
// ActionCloseEdit. Any other code does nothing. Returns 0.
long EditWindowHook(const Objects& objects, long actionCode);
