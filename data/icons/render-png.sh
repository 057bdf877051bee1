#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the application icon into the PNG sizes that are committed beside it, so a build
# never needs an SVG renderer. Run after editing dorvale.svg (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" dorvale.svg --output "dorvale-$size.png"
done
