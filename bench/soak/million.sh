#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A million devices through the whole program (soak_million), once in each build folder given:
# the time of each step, the wall-clock time and the peak memory as /usr/bin/time sees it. Give a
# normal build and the AddressSanitizer build (DORVALE_SANITIZE=ON, where leaks are checked too).
#
#   bench/soak/million.sh [BUILD_DIR...]     (default: build and build-asan)
#   COUNT=... for another number of devices
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -gt 0 ] || set -- "$root/build" "$root/build-asan"
export QT_QPA_PLATFORM=offscreen
export WAKEONLAN_CONFIG="$root/tests/data/wakeonlan-loopback.conf"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS=detect_leaks=1
status=0
for build in "$@"; do
    program="$build/bench/soak/soak_million"
    if [ ! -x "$program" ]; then
        echo "$program: not built (ninja -C $build soak_million)" >&2
        status=1
        continue
    fi
    sanitized=no
    grep -q '^DORVALE_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" && sanitized=yes
    echo "== $build (sanitizers: $sanitized)"
    XDG_CONFIG_HOME=$(mktemp -d) && export XDG_CONFIG_HOME
    log=$(mktemp)
    /usr/bin/time -v -o "$log" "$program" ${COUNT:-} 2>&1 | grep -v 'plugin does not support' || true
    grep -E 'Elapsed|Maximum resident|Exit status' "$log" | sed 's/^[[:space:]]*/    /'
    grep -q 'Exit status: 0' "$log" || status=1
    rm -rf "$log" "$XDG_CONFIG_HOME"
done
exit $status
