#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# 100,000 MACs from a file to 127.0.0.1: WakeOnLAN against Debian's wakeonlan
# and against a bare sendmmsg loop sending the same packets one per message,
# the fastest way that keeps one magic packet per frame (WakeOnLAN's way).
# The loop with UDP GSO (64 packets per message, which a packet-socket
# listener on loopback, a bridge or a veth sees as one frame) is shown for
# what that would save. The target: WakeOnLAN at most 1.5 times the loop.
# How much faster than wakeonlan it is, is shown: with one packet a message
# the kernel's work for each packet (and on loopback the port-unreachable
# answer to each) is most of either's time.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
[ -x "$LOOP" ] || { echo "no $LOOP: build the wol-bench-sendmmsg target first" >&2; exit 1; }
N="${N:-100000}"
LIST="$RESULTS/macs-$N.txt"
# 02:00:00:xx:xx:xx, the same sequence as wol-bench-sendmmsg.
if [ ! -s "$LIST" ]; then
    awk -v n="$N" 'BEGIN { for (i = 0; i < n; i++)
        printf "02:00:00:%02x:%02x:%02x\n", int(i / 65536) % 256, int(i / 256) % 256, i % 256 }' >"$LIST"
fi
hyperfine -N --warmup 3 --runs "${RUNS:-20}" \
    --export-markdown "$RESULTS/many-macs.md" --export-json "$RESULTS/many-macs.json" \
    -n "WakeOnLAN --count 1 -f" "$WOL --count 1 -q --ip $TARGET -f $LIST" \
    -n "bare sendmmsg loop" "$LOOP $N 9" \
    -n "bare sendmmsg loop, GSO (merged frames)" "$LOOP $N 9 gso" \
    -n "WakeOnLAN -f (default: 3 copies)" "$WOL -q --ip $TARGET -f $LIST" \
    -n "wakeonlan -f" "wakeonlan -i $TARGET -f $LIST"
python3 - "$RESULTS/many-macs.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
wol = results["WakeOnLAN --count 1 -f"]["median"]
loop = wol / results["bare sendmmsg loop"]["median"]
print(f"WakeOnLAN --count 1 -f / bare sendmmsg loop, medians: {loop:.2f} (at most 1.5)")
ratio = results["wakeonlan -f"]["median"] / wol
print(f"wakeonlan -f / WakeOnLAN --count 1 -f, medians: {ratio:.1f} times")
sys.exit(0 if loop <= 1.5 else 1)
PY
