// SPDX-License-Identifier: GPL-3.0-or-later
// A header private to the made-up platform's toolkit folder.
