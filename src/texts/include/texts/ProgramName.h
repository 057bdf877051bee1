// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's name, wherever a text names the program. A macro, so that the texts that name
// it stay single string constants.
#define DORVALE_PROGRAM_NAME "Dorvale"
