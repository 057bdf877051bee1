#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What each thing a user does costs with a million devices (interaction_bench): from the key or
# mouse event until the event loop is idle again, offscreen, the median of RUNS runs of each,
# against one frame (16 ms). The wake runs a stand-in command that ends at once, and its own
# time is taken off.
#
#   bench/interaction/interaction.sh [BUILD_DIR]     (default: build)
#   COUNT=... for another number of devices, RUNS=... for another number of runs
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
program="$build/bench/interaction/interaction_bench"
if [ ! -x "$program" ]; then
    echo "$program: not built (ninja -C $build interaction_bench)" >&2
    exit 1
fi
export QT_QPA_PLATFORM=offscreen
export WAKEONLAN_CONFIG="$root/tests/data/wakeonlan-loopback.conf"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
XDG_CONFIG_HOME=$(mktemp -d) && export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$program" ${COUNT:-1000000} ${RUNS:-11} 2>&1 | grep -v 'plugin does not support'
