// SPDX-License-Identifier: GPL-3.0-or-later
// A public header of the made-up store layer, under the prefix the devices layer has too.
