#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks translations before they ship: scripts/check-catalog.sh catalogs/fr.ts [MORE.ts ...]
#
# Each file is held against the template catalogs/dorvale.ts (every text translated, with its
# placeholders, bold escape and key mark) and then compiled and shown in every window of
# Dorvale, headless, where no two controls of one window may take the same Alt key. The
# language is the file's name: fr.ts is French, pt_BR.ts Brazilian Portuguese. Each fault is one
# line naming the texts by id (dorvale-10 is <message id="dorvale-10">); the status is 0 when
# there is none, 1 when there are some, 2 when a file cannot be checked.
#
# The checker is built in the build folder ($DORVALE_BUILD_DIR, else build/; make it first with
# ./scripts/setup.sh build). DORVALE_CATALOG_CHECKER names a checker already built, which is then
# used as it is.
set -euo pipefail

if [[ $# -eq 0 || $1 == -h || $1 == --help ]]; then
    echo "Usage: $0 FILE.ts..." >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
checker=${DORVALE_CATALOG_CHECKER:-}
if [[ -z $checker ]]; then
    build=${DORVALE_BUILD_DIR:-$root/build}
    if [[ ! -f $build/CMakeCache.txt ]]; then
        echo "$0: no build folder at $build: run ./scripts/setup.sh build first" >&2
        exit 2
    fi
    if ! built=$(cmake --build "$build" --target check_catalog 2>&1); then
        printf '%s\n' "$built" >&2
        echo "$0: the checker could not be built in $build" >&2
        exit 2
    fi
    checker=$build/tests/check_catalog
fi
# Headless, with settings of its own: the check opens every window, none on the screen.
export QT_QPA_PLATFORM=offscreen
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
exec "$checker" "$@"
