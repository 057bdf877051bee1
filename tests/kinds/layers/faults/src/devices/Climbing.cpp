// SPDX-License-Identifier: GPL-3.0-or-later
// The path climbs out to another layer.
#include "../ui/include/ui/Objects.h"
