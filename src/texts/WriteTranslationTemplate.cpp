// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the translation template from the table of texts into the file named by its one
// argument: `cmake --build build --target catalog_template` writes catalogs/dorvale.ts.
#include <cstdio>
#include <fstream>

#include "texts/TranslationTemplate.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.ts>\n", argv[0]);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << texts::TranslationTemplate();
    out.close();
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
