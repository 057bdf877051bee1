// SPDX-License-Identifier: GPL-3.0-or-later
// The texts, which the platform and the layers above it but the actions may use.
