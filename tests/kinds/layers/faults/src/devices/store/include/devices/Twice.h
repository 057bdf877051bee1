// SPDX-License-Identifier: GPL-3.0-or-later
// A header of the made-up store layer, under the same name as one of the entry.
