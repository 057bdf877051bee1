#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One wake to 127.0.0.1: WakeOnLAN against a minimal C program that sends one
# magic packet (the floor: exec, one socket, one sendto) and against Debian's
# wakeonlan, in one hyperfine run. --count 1 sends one packet like the others;
# the default (3 copies, 20 ms apart) is measured too, and is dominated by its
# 40 ms of waiting. The target: WakeOnLAN --count 1 at most 1.2 times the C
# program (checked at the end), which this script builds itself with the
# system's C compiler, as any small C program would be built.
#
# Runs this short drift with the machine's load, and hyperfine runs one
# command's runs after the other's: the check takes ROUNDS short runs of the
# two side by side, one after the other, and the median of their ratios.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
need cc "apt-get install gcc"
ONE="$RESULTS/one-packet"
cc -O2 -o "$ONE" "$HERE/one_packet.c"
MAC=00:11:22:33:44:55
hyperfine -N --warmup 50 --runs "${RUNS:-500}" \
    --export-markdown "$RESULTS/one-wake.md" --export-json "$RESULTS/one-wake.json" \
    -n "one magic packet in C" "$ONE" \
    -n "WakeOnLAN --count 1" "$WOL --count 1 --ip $TARGET $MAC" \
    -n "wakeonlan" "wakeonlan -i $TARGET $MAC" \
    -n "WakeOnLAN (default: 3 copies, 20 ms apart)" "$WOL --ip $TARGET $MAC"
for round in $(seq "${ROUNDS:-9}"); do
    hyperfine -N --warmup 20 --runs 200 --style none \
        --export-json "$RESULTS/one-wake-round-$round.json" \
        -n "one magic packet in C" "$ONE" \
        -n "WakeOnLAN --count 1" "$WOL --count 1 --ip $TARGET $MAC" >/dev/null
done
python3 - "$RESULTS" "${ROUNDS:-9}" <<'PY'
import json, statistics, sys
folder, rounds = sys.argv[1], int(sys.argv[2])
ratios = []
for r in range(1, rounds + 1):
    results = {x["command"]: x for x in json.load(open(f"{folder}/one-wake-round-{r}.json"))["results"]}
    # Medians: a few slow runs on a busy machine say nothing about the command.
    ratios.append(results["WakeOnLAN --count 1"]["median"] / results["one magic packet in C"]["median"])
ratio = statistics.median(ratios)
print("rounds: " + " ".join(f"{x:.2f}" for x in ratios))
print(f"WakeOnLAN --count 1 / one magic packet in C, median of {rounds} rounds' medians: "
      f"{ratio:.2f} (at most 1.2)")
sys.exit(0 if ratio <= 1.2 else 1)
PY
