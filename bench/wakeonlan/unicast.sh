#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unicast to hosts that sleep: N (default 1,000) list lines "MAC ADDRESS",
# each to its own address on a veth whose peer has no address, so that no
# ARP request is ever answered and every packet waits in the kernel for its
# neighbour, as it does for a host that is asleep. WakeOnLAN (its default, 3
# copies 20 ms apart, and --count 1) against Debian's wakeonlan (one packet a
# line) on the same list, in one hyperfine run, in a network namespace of its
# own. Checks that WakeOnLAN counted every copy for every destination and
# exited 0, and that its median is at most 1.2 times wakeonlan's.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$HERE/netns.sh"
in_namespace "$@"
ip link add v0 type veth peer name v1
ip addr add 10.50.0.254/16 dev v0
ip link set v0 up
ip link set v1 up  # up, without an address: nothing answers for 10.50.x.x

N="${N:-1000}"
LIST="$RESULTS/unicast-$N.txt"
awk -v n="$N" 'BEGIN { for (i = 1; i <= n; i++)
    printf "02:00:00:00:%02x:%02x 10.50.%d.%d\n", int(i / 256), i % 256, int(i / 250), i % 250 + 1 }' \
    >"$LIST"

# What one run says: every destination took its three copies.
set +e
"$WOL" -f "$LIST" >"$RESULTS/unicast-summary.txt" 2>"$RESULTS/unicast-errors.txt"
status=$?
set -e
complete=$(grep -c '^Sent 3 packets for ' "$RESULTS/unicast-summary.txt" || true)
echo "WakeOnLAN -f: status $status, $complete of $N destinations took 3 packets," \
    "$(wc -l <"$RESULTS/unicast-errors.txt") lines on standard error"
peak "$WOL" -q -f "$LIST"
ours=$PEAK
peak wakeonlan -f "$LIST" >/dev/null
echo "status, peak RSS (kB) and seconds of one run: WakeOnLAN $ours; wakeonlan $PEAK"

hyperfine -N --warmup 2 --runs "${RUNS:-20}" \
    --export-markdown "$RESULTS/unicast.md" --export-json "$RESULTS/unicast.json" \
    -n "WakeOnLAN -f (3 copies, 20 ms apart)" "$WOL -q -f $LIST" \
    -n "WakeOnLAN --count 1 -f" "$WOL -q --count 1 -f $LIST" \
    -n "wakeonlan -f" "wakeonlan -f $LIST"
python3 - "$RESULTS/unicast.json" "$status" "$complete" "$N" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
status, complete, n = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
ratio = results["WakeOnLAN -f (3 copies, 20 ms apart)"]["median"] / results["wakeonlan -f"]["median"]
print(f"WakeOnLAN -f / wakeonlan -f, medians: {ratio:.2f} (at most 1.2)")
sys.exit(0 if ratio <= 1.2 and status == 0 and complete == n else 1)
PY
