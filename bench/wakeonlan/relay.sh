#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# 1,000 MACs woken through one relay: WakeOnLAN --via in namespace "away", the real OpenSSH
# server in "home", the devices' listener in "target" (tests/support/netns/relay_network.sh;
# nothing leaves those namespaces). The whole run, ssh's connection and login included, is to
# take under 2 s. Needs root.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
set +e +u
relay_wakeonlan=$WOL
. "$ROOT/tests/support/netns/relay_network.sh"
set -e
N="${N:-1000}"
LIST="$relay_dir/macs.txt"
awk -v n="$N" 'BEGIN { for (i = 0; i < n; i++)
    printf "02:00:00:%02x:%02x:%02x\n", int(i / 65536) % 256, int(i / 256) % 256, i % 256 }' >"$LIST"
: >"$relay_dir/empty.conf"
relay_start_listener
before=$(relay_connections)
hyperfine -N --warmup 1 --runs "${RUNS:-10}" \
    --export-markdown "$RESULTS/relay.md" --export-json "$RESULTS/relay.json" \
    -n "WakeOnLAN --via home, $N MACs" \
    "nsenter -t $away_pid -n env PATH=$relay_bin:/usr/bin:/bin WAKEONLAN_CONFIG=$relay_dir/empty.conf $WOL --via home -I h-target -q -f $LIST"
runs=$(($(relay_connections) - before))
python3 - "$RESULTS/relay.json" "$runs" "${RUNS:-10}" <<'PY'
import json, sys
result = json.load(open(sys.argv[1]))["results"][0]
runs, expected = int(sys.argv[2]), int(sys.argv[3]) + 1
print(f"median {result['median']:.3f} s, max {result['max']:.3f} s (under 2 s); "
      f"{runs} ssh logins for {expected} runs (one each)")
sys.exit(0 if result["max"] < 2 and runs == expected else 1)
PY
