// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QTextBrowser;

namespace platform {

// Offers the links of the help text to screen readers: the text as a hypertext whose links
// are accessible objects of their own (a link's role, its words as its name, where it leads),
// and the link that Tab moves to told as the focus.
void OfferHelpLinks(QTextBrowser* text);

}  // namespace platform
