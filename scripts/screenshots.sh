#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders every window of Dorvale offscreen with the DejaVu Sans font and saves
# the pictures in docs/screenshots/, as the README and the AppStream data show them.
#
#   scripts/screenshots.sh [<folder>]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${DORVALE_BUILD_DIR:-$root/build}
folder=${1:-$root/docs/screenshots}

DORVALE_BENCH=OFF "$root/scripts/setup.sh" build >/dev/null
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
# A settings folder of its own: no remembered font or window place of the user's.
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$settings LANGUAGE=en LC_ALL=C.UTF-8 \
    "$build_dir/tests/dorvale_screenshots" "$folder" 10 14
