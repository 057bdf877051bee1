#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Names looked up in /etc/ethers: 100, 1,000 and 10,000 names against an
# /etc/ethers of 100,000 lines, laid over /etc in a mount and network
# namespace of the benchmark's own (the packets go to that namespace's
# 127.0.0.1). The file is read once into an index, so the time grows with
# names plus lines, not names times lines; the target is 10,000 names well
# under a second (checked: at most 0.5 s). Debian's wakeonlan does not look
# names up, so there is nothing to compare with.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$HERE/netns.sh"
in_namespace "$@"
WORK=$(mktemp -d)
awk 'BEGIN { for (i = 0; i < 100000; i++)
    printf "02:00:00:%02x:%02x:%02x host-%d\n", int(i / 65536) % 256, int(i / 256) % 256, i % 256, i }' \
    >"$WORK/ethers"
overlay_etc "$WORK/ethers"
report="$RESULTS/ethers.md"
{
    echo "| names | exit status | peak RSS (kB) | wall time (s) |"
    echo "|---|---|---|---|"
} >"$report"
failed=0
for n in 100 1000 10000; do
    # Spread over the file, the last ones near its end.
    awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) printf "host-%d\n", 99999 - i * int(100000 / n) }' \
        >"$WORK/names-$n"
    peak "$WOL" -q -c 1 -i 127.0.0.1 -f "$WORK/names-$n"
    read -r status kb seconds <<<"$PEAK"
    echo "| $n | $status | $kb | $seconds |" >>"$report"
    printf '%6s names: status %s, %s kB, %s s\n' "$n" "$status" "$kb" "$seconds"
    [[ $status == 0 ]] || failed=1
    if [[ $n == 10000 ]] && ! awk -v s="$seconds" 'BEGIN { exit !(s <= 0.5) }'; then
        failed=1
    fi
done
rm -rf "$WORK"
echo "written: $report"
exit $failed
