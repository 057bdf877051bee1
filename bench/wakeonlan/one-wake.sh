#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One wake to 127.0.0.1: WakeOnLAN against a minimal C program that sends one
# magic packet (the floor: exec, one socket, one sendto) and against Debian's
# wakeonlan, in one hyperfine run. --count 1 sends one packet like the others;
# the default (3 copies, 20 ms apart) is measured too, and is dominated by its
# 40 ms of waiting. The target: WakeOnLAN --count 1 at most 1.2 times the C
# program (checked at the end).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ONE="$BUILD/bench/wol-bench-one-packet"
[ -x "$ONE" ] || { echo "no $ONE: build the wol-bench-one-packet target first" >&2; exit 1; }
MAC=00:11:22:33:44:55
hyperfine -N --warmup 50 --runs "${RUNS:-500}" \
    --export-markdown "$RESULTS/one-wake.md" --export-json "$RESULTS/one-wake.json" \
    -n "one magic packet in C" "$ONE" \
    -n "WakeOnLAN --count 1" "$WOL --count 1 --ip $TARGET $MAC" \
    -n "wakeonlan" "wakeonlan -i $TARGET $MAC" \
    -n "WakeOnLAN (default: 3 copies, 20 ms apart)" "$WOL --ip $TARGET $MAC"
python3 - "$RESULTS/one-wake.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
# Medians: a few slow runs on a busy machine say nothing about the command.
ratio = results["WakeOnLAN --count 1"]["median"] / results["one magic packet in C"]["median"]
print(f"WakeOnLAN --count 1 / one magic packet in C, medians: {ratio:.2f} (at most 1.2)")
sys.exit(0 if ratio <= 1.2 else 1)
PY
