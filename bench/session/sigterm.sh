#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The time from SIGTERM to the end of Dorvale, offscreen, with a list of a million devices that
# the signal makes it save (written, flushed to disk, renamed over the old one). Target: at most
# 0.5 s, well inside what session managers wait before they kill a program.
#
#   bench/session/sigterm.sh [build-dir] [runs]
#
# The list lives under the system's temporary folder, on whatever disk that is; the flush is
# part of the time.
set -euo pipefail
build=${1:-build}
build=$(cd "$build" && pwd)
runs=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent

mkdir -p "$work/million/bin"
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "Device %06d| 00:11:22:%02x:%02x:%02x\n", i, int(i / 65536) % 256, int(i / 256) % 256, i % 256 }' \
    > "$work/million/bin/devlist"
cp "$work/million/bin/devlist" "$work/expected"
echo "list file: $(stat -c %s "$work/million/bin/devlist") bytes, $(wc -l < "$work/million/bin/devlist") lines"
# Older than the stamp's clock tick, as a list is after its first save.
touch -d '1 hour ago' "$work/million/bin/devlist"

"$build/bench/session/sigterm_driver" "$build/bench/session/sigterm_harness" "$work/million" "$runs"
cmp "$work/million/bin/devlist" "$work/expected" && echo "the saved list is whole and unchanged"
