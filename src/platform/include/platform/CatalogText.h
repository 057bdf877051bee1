// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// A text the user reads: its catalog id and its built-in English default.
// Each is defined once, so that every place that shows it passes the same
// default.
struct CatalogText {
    int id;
    const char* defaultText;
};

}  // namespace platform
