#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# 100,000 MACs from a file to 127.0.0.1: WakeOnLAN against Debian's wakeonlan
# and against a bare sendmmsg loop sending the same packets, both with UDP GSO
# (64 packets per message, as WakeOnLAN sends them) and without (one packet per
# message; WAKEONLAN_NO_GSO=1 makes WakeOnLAN do the same).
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
    -n "bare sendmmsg loop, GSO" "$LOOP $N 9 gso" \
    -n "WakeOnLAN --count 1 -f, no GSO" "env WAKEONLAN_NO_GSO=1 $WOL --count 1 -q --ip $TARGET -f $LIST" \
    -n "bare sendmmsg loop, no GSO" "$LOOP $N 9" \
    -n "WakeOnLAN -f (default: 3 copies)" "$WOL -q --ip $TARGET -f $LIST" \
    -n "wakeonlan -f" "wakeonlan -i $TARGET -f $LIST"
python3 - "$RESULTS/many-macs.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ratio = results["wakeonlan -f"]["median"] / results["WakeOnLAN --count 1 -f"]["median"]
print(f"wakeonlan -f / WakeOnLAN --count 1 -f, medians: {ratio:.0f} times (at least 100)")
sys.exit(0 if ratio >= 100 else 1)
PY
