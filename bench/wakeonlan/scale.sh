#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Large runs with configuration sections: peak memory (/usr/bin/time), wall
# time and the number of summary lines of WakeOnLAN, in a network and mount
# namespace of the benchmark's own (every packet goes to that namespace's
# 127.0.0.0/8; the system configuration file is laid over /etc there):
#   - 1,000,000 list lines "MAC ADDRESS" over 245 MACs and 4,096 addresses,
#     with a configuration of 245 [MAC] sections (a port and a delay each),
#     so that nearly every line has settings of its own; and without it;
#     and Debian's wakeonlan on the same list;
#   - two configurations of 1 MiB each (the user's and the system's) of
#     sections, and 132,000 devices, with -c 3;
#   - two configurations of 1 MiB of the shortest sections, and 1,000,000
#     devices.
# Fails when a WakeOnLAN run needs 64 MB or more.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$HERE/netns.sh"
in_namespace "$@"
LIMIT_KB=$((64 * 1000))
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "02:00:00:00:%02x:%02x 127.0.%d.%d\n",
    int((i % 245) / 256), (i % 245) % 256, int((i % 4096) / 256), i % 256 }' >"$WORK/lines-1000000.txt"
awk 'BEGIN { for (i = 0; i < 245; i++) printf "[02:00:00:00:%02x:%02x]\nport = %d\ndelay = %d\n",
    int(i / 256), i % 256, 1000 + i, i }' >"$WORK/sections-245.conf"
# The user's file sends to 127.0.0.1; its sections set delays, the system
# file's set ports, for overlapping ranges of MACs.
mkdir -p "$WORK/xdg/wakeonlan"
{
    echo "address = 127.0.0.1"
    awk 'BEGIN { for (i = 0; n < 1040000; i++) { l = sprintf("[2:0:0:%x:%x:%x]\ndelay=%d\n",
        int(i / 65536) % 256, int(i / 256) % 256, i % 256, i % 50); n += length(l); printf "%s", l } }'
} >"$WORK/xdg/wakeonlan/config"
awk 'BEGIN { for (i = 0; n < 1048000; i++) { j = i + 60000; l = sprintf("[2:0:0:%x:%x:%x]\nport=%d\n",
    int(j / 65536) % 256, int(j / 256) % 256, j % 256, 1000 + i % 300); n += length(l); printf "%s", l } }' \
    >"$WORK/wakeonlan.conf"
awk 'BEGIN { for (i = 0; i < 132000; i++)
    printf "02:00:00:%02x:%02x:%02x\n", int(i / 65536) % 256, int(i / 256) % 256, i % 256 }' >"$WORK/devices-132000.txt"
awk 'BEGIN { for (i = 0; i < 1000000; i++)
    printf "02:00:00:%02x:%02x:%02x\n", int(i / 65536) % 256, int(i / 256) % 256, i % 256 }' >"$WORK/devices-1000000.txt"
mkdir -p "$WORK/xdg-short/wakeonlan"
{
    echo "address = 127.0.0.1"
    awk 'BEGIN { for (i = 0; n < 1048000; i++) { l = sprintf("[2:0:%x:%x:%x:%x]\n", int(i / 16777216) % 256,
        int(i / 65536) % 256, int(i / 256) % 256, i % 256); n += length(l); printf "%s", l } }'
} >"$WORK/xdg-short/wakeonlan/config"
mkdir -p "$WORK/short"
awk 'BEGIN { for (i = 0; n < 1048000; i++) { j = i + 70000; l = sprintf("[2:0:%x:%x:%x:%x]\n",
    int(j / 16777216) % 256, int(j / 65536) % 256, int(j / 256) % 256, j % 256); n += length(l);
    printf "%s", l } }' >"$WORK/short/wakeonlan.conf"

report="$RESULTS/scale.md"
{
    echo "| run | command | exit status | peak RSS (kB) | wall time (s) | summary lines |"
    echo "|---|---|---|---|---|---|"
} >"$report"
failed=0
# measure LABEL COMMAND-NAME CHECK(yes|no) COMMAND...: one run.
measure() {
    local label=$1 name=$2 check=$3
    shift 3
    local status kb seconds lines
    peak "$@" >"$WORK/out" 2>"$WORK/err"
    read -r status kb seconds <<<"$PEAK"
    lines=$(grep -c '^Sent' "$WORK/out" || true)
    echo "| $label | $name | $status | $kb | $seconds | $lines |" >>"$report"
    printf '%-58s %-10s status %3s %8s kB %7s s %7s lines\n' "$label" "$name" "$status" "$kb" \
        "$seconds" "$lines"
    if [[ $check == yes && ( $status != 0 || $kb -ge $LIMIT_KB ) ]]; then
        failed=1
    fi
}

measure "1,000,000 lines 'MAC ADDRESS', 245 sections" WakeOnLAN yes \
    env WAKEONLAN_CONFIG="$WORK/sections-245.conf" "$WOL" -c 1 -f "$WORK/lines-1000000.txt"
measure "1,000,000 lines 'MAC ADDRESS', no sections" WakeOnLAN yes \
    "$WOL" -c 1 -f "$WORK/lines-1000000.txt"
measure "1,000,000 lines 'MAC ADDRESS'" wakeonlan no \
    wakeonlan -f "$WORK/lines-1000000.txt"

# From here on the system file is read too: it appears in /etc here only.
overlay_etc "$WORK/wakeonlan.conf"
measure "two 1 MiB configurations, 132,000 devices, -c 3" WakeOnLAN yes \
    env -u WAKEONLAN_CONFIG XDG_CONFIG_HOME="$WORK/xdg" "$WOL" -c 3 -f "$WORK/devices-132000.txt"
umount /etc
overlay_etc "$WORK/short/wakeonlan.conf"
measure "two 1 MiB configurations of short sections, 1,000,000 devices" WakeOnLAN yes \
    env -u WAKEONLAN_CONFIG XDG_CONFIG_HOME="$WORK/xdg-short" "$WOL" -c 1 -f "$WORK/devices-1000000.txt"
umount /etc

echo "written: $report"
exit $failed
