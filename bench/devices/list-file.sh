#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Loads and saves a list of a million devices (some 33 MB) and compares with wc -l on the same
# file and with writing the same bytes in one write and one fsync.
# Usage: bench/devices/list-file.sh [BUILD_DIR] [WORK_DIR]
# The figures only mean something for an optimised build (CMAKE_BUILD_TYPE=Release).
set -eu
build=${1:-$(dirname "$0")/../../build}
bench="$build/bench/list-file-bench"
if ! grep -Eq '^CMAKE_BUILD_TYPE:STRING=(Release|RelWithDebInfo)$' "$build/CMakeCache.txt"; then
    echo "warning: $build is not an optimised build" >&2
fi
if [ $# -ge 2 ]; then
    work=$2
    trap 'rm -f "$work/devlist" "$work/devlist.saved" "$work/devlist.once"' EXIT
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/list-file-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
list="$work/devlist"

"$bench" generate "$list" 1000000
ls -l "$list"
hyperfine --warmup 3 --runs 20 "wc -l $list" "$bench count $list" "$bench load $list"
"$bench" measure "$list" 11
