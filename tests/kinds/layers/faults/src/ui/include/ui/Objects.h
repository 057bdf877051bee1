// SPDX-License-Identifier: GPL-3.0-or-later
// A public header of the made-up ui layer.
