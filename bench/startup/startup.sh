#!/usr/bin/env bash
# Start-up time and peak memory of Dorvale against a bare Qt window, both
# offscreen: with an empty list, and with a list of a million devices.
#
#   bench/startup/startup.sh [build-dir]
#
# Needs hyperfine and /usr/bin/time (Debian: hyperfine, time).
set -euo pipefail
build=${1:-build}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent

mkdir -p "$work/empty/bin" "$work/million/bin"
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "Device %06d| 00:11:22:%02x:%02x:%02x\n", i, int(i / 65536) % 256, int(i / 256) % 256, i % 256 }' \
    > "$work/million/bin/devlist"
echo "list file: $(stat -c %s "$work/million/bin/devlist") bytes, $(wc -l < "$work/million/bin/devlist") lines"

# Start, show the main window, quit through the quit id (saving the list) and release.
hyperfine --warmup 3 --runs 40 -N \
    -n "bare Qt window" "$build/bench/startup/bare_window" \
    -n "bare Qt window with a line of text" "$build/bench/startup/bare_window_with_text" \
    -n "Dorvale, empty list" "$build/bench/startup/startup_harness $work/empty"

# Start with a million devices until the main window is shown.
hyperfine --warmup 2 --runs 20 -N \
    -n "bare Qt window" "$build/bench/startup/bare_window" \
    -n "Dorvale, 1,000,000 devices, until shown" "$build/bench/startup/startup_harness $work/million --shown" \
    -n "Dorvale, 1,000,000 devices, start to end with the save" "$build/bench/startup/startup_harness $work/million"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
echo "peak memory (KiB): bare window $(peak "$build/bench/startup/bare_window"), " \
     "Dorvale empty $(peak "$build/bench/startup/startup_harness" "$work/empty"), " \
     "Dorvale 1,000,000 $(peak "$build/bench/startup/startup_harness" "$work/million"), " \
     "list file $(( $(stat -c %s "$work/million/bin/devlist") / 1024 ))"
