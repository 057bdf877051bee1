#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How many of the program's own source files run inside Wake up, Add and the save at quit, and
# inside one run of WakeOnLAN: a measure of how far a reader must walk to follow each. Each walk
# runs one case of the tests under callgrind, collecting only while the hook or procedure is on
# the stack, and counts the files of src/, lib/ and tools/ that callgrind saw code of.
#
#   bench/walk/files-crossed.sh [build-dir]
#
# Wants a build with debug information and little inlining (CMAKE_BUILD_TYPE=Debug) and
# valgrind. WakeOnLAN sends its one copy to loopback only (tests/data/wakeonlan-loopback.conf).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export WAKEONLAN_CONFIG=$root/tests/data/wakeonlan-loopback.conf

# walk NAME FUNCTION-PATTERN PROGRAM [ARGUMENT...]
walk() {
    local name=$1 pattern=$2
    shift 2
    (cd "$work" && valgrind --tool=callgrind --toggle-collect="$pattern" \
        --callgrind-out-file="$work/$name.out" "$@" >/dev/null 2>&1) || true
    # From the work folder, so that the files' names stay whole (it shortens those below the
    # folder it runs in).
    (cd "$work" && callgrind_annotate --auto=no --inclusive=no --threshold=100 "$name.out") |
        grep -oE "$root/(src|lib|tools)/[A-Za-z0-9_/.-]+\.(cpp|h|inc)" | sed "s|^$root/||" |
        sort -u >"$work/$name.files"
    echo "$name: $(wc -l <"$work/$name.files") files"
    sed 's/^/    /' "$work/$name.files"
}

program() { find "$build" -type f -name "$1" -perm -u+x | head -1; }

walk wake '*WakeHook*' "$(program WakeTest)" eachWayRunsTheCommandOnce:button
walk add '*AddEditHook*' "$(program DeviceDialogTest)" confirmedAddAppendsAtTheBottom
walk save '*SaveOnQuit*' "$(program SaveTest)" retryAfterTheCauseIsGoneSaves
walk wakeonlan 'main' "$build/WakeOnLAN" 00:1a:2b:3c:4d:5e
