#!/usr/bin/env bash
# One wake to 127.0.0.1: WakeOnLAN against Debian's wakeonlan, in one hyperfine
# run. --count 1 sends one packet like wakeonlan; the default (3 copies, 20 ms
# apart) is measured too, and is dominated by its 40 ms of waiting.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
MAC=00:11:22:33:44:55
hyperfine -N --warmup 50 --runs "${RUNS:-500}" \
    --export-markdown "$RESULTS/one-wake.md" --export-json "$RESULTS/one-wake.json" \
    -n "WakeOnLAN --count 1" "$WOL --count 1 --ip $TARGET $MAC" \
    -n "wakeonlan" "wakeonlan -i $TARGET $MAC" \
    -n "WakeOnLAN (default: 3 copies, 20 ms apart)" "$WOL --ip $TARGET $MAC"
