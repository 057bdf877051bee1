// SPDX-License-Identifier: GPL-3.0-or-later
// The platform may use the store, and the private headers of its other folders by their folder.
#include "devices/EntryStore.h"
#include "toolkit/Room.h"
