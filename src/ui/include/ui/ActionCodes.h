// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one argument with which an event calls a hook procedure.
enum ActionCode : long {
    ActionWake = 0,
    ActionOpenAdd = 1,
    ActionCloseAdd = 2,
    ActionConfirmAdd = 3,
    ActionOpenEdit = 4,
    ActionCloseEdit = 5,
    ActionConfirmEdit = 6,
};
