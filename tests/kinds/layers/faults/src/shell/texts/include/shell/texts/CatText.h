// SPDX-License-Identifier: GPL-3.0-or-later
// The texts, which devices and ui may use.
