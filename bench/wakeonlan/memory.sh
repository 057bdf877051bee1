#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory (maximum resident set size, from /usr/bin/time -v) of WakeOnLAN
# for inputs that have no end or claim a huge size, and for the largest inputs
# it takes. Every packet goes to 127.0.0.1. Fails when any run needs 64 MB or
# more, or does not end within a minute.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
need /usr/bin/time "apt-get install time"
LIMIT_KB=$((64 * 1000))
WORK="$RESULTS/memory-inputs"
mkdir -p "$WORK"
trap 'rm -rf "$WORK"' EXIT

# A file that claims 1 TiB and holds nothing on disk.
truncate -s 1T "$WORK/sparse-1TiB"
printf 'address = 127.0.0.1\npassword-file = /dev/zero\n' >"$WORK/password-zero.conf"
chmod 600 "$WORK/password-zero.conf"
# The most devices a run takes, and as many too-long lines.
awk 'BEGIN { for (i = 0; i < 1000000; i++)
    printf "02:00:00:%02x:%02x:%02x\n", int(i / 65536) % 256, int(i / 256) % 256, i % 256 }' \
    >"$WORK/macs-1000000.txt"
awk 'BEGIN { s = sprintf("%5000s", ""); for (i = 0; i < 20000; i++) print s }' >"$WORK/long-lines.txt"
# A configuration of the largest size, all sections.
awk 'BEGIN { for (i = 0; n < 1048000; i++) { l = sprintf("[02:00:%02x:%02x:%02x:%02x]\n",
    int(i / 16777216) % 256, int(i / 65536) % 256, int(i / 256) % 256, i % 256); n += length(l);
    printf "%s", l } }' >"$WORK/sections-1MiB.conf"

# Half a million lines that begin like a section header and are none.
awk 'BEGIN { for (i = 0; i < 524000; i++) print "[" }' >"$WORK/brackets.conf"
# Each of its devices in a section of its own with 100 copies: the most groups
# and copies a configuration can ask for (3.5 million packets to 127.0.0.1).
awk 'BEGIN { for (i = 0; n < 1048000; i++) { l = sprintf("[02:00:%02x:%02x:%02x:%02x]\ncount=100\n",
    int(i / 16777216) % 256, int(i / 65536) % 256, int(i / 256) % 256, i % 256); n += length(l);
    printf "%s", l } }' >"$WORK/count-100-sections.conf"
grep '^\[' "$WORK/count-100-sections.conf" | tr -d '[]' >"$WORK/count-100-sections.txt"

report="$RESULTS/memory.md"
{
    echo "| input | exit status | peak RSS (kB) | wall time (s) |"
    echo "|---|---|---|---|"
} >"$report"
failed=0

# measure LABEL [VAR=VALUE...] -- ARGS...
measure() {
    local label=$1
    shift
    local env=()
    while [[ $1 != -- ]]; do
        env+=("$1")
        shift
    done
    shift
    local log="$WORK/time.log"
    set +e
    env "${env[@]}" timeout 60 /usr/bin/time -v -o "$log" "$WOL" "$@" >/dev/null 2>"$WORK/stderr"
    local status=$?
    set -e
    local rss wall
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$log")
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$log")
    echo "| $label | $status | $rss | $wall |" >>"$report"
    printf '%-45s status %3s  %8s kB  %s\n' "$label" "$status" "$rss" "$wall"
    if [[ $status -eq 124 || -z $rss || $rss -ge $LIMIT_KB ]]; then
        failed=1
    fi
}

measure "-f /dev/zero" -- -q -i "$TARGET" -f /dev/zero
measure "-f sparse 1 TiB file" -- -q -i "$TARGET" -f "$WORK/sparse-1TiB"
measure "--password-file /dev/zero" -- -q -i "$TARGET" --password-file /dev/zero 00:11:22:33:44:55
measure "--password-file sparse 1 TiB file" -- \
    -q -i "$TARGET" --password-file "$WORK/sparse-1TiB" 00:11:22:33:44:55
measure "password-file = /dev/zero in the configuration" \
    WAKEONLAN_CONFIG="$WORK/password-zero.conf" -- -q 00:11:22:33:44:55
measure "WAKEONLAN_CONFIG=/dev/zero" WAKEONLAN_CONFIG=/dev/zero -- -q -i "$TARGET" 00:11:22:33:44:55
measure "WAKEONLAN_CONFIG=sparse 1 TiB file" WAKEONLAN_CONFIG="$WORK/sparse-1TiB" -- \
    -q -i "$TARGET" 00:11:22:33:44:55
measure "configuration of 1 MiB of sections" WAKEONLAN_CONFIG="$WORK/sections-1MiB.conf" -- \
    -q -i "$TARGET" -c 1 00:11:22:33:44:55
measure "configuration of 524,000 '[' lines" WAKEONLAN_CONFIG="$WORK/brackets.conf" -- \
    -q -i "$TARGET" 00:11:22:33:44:55
measure "35,000 sections of 100 copies each, -f their MACs" \
    WAKEONLAN_CONFIG="$WORK/count-100-sections.conf" -- \
    -q -d 0 -i "$TARGET" -f "$WORK/count-100-sections.txt"
measure "-f 1,000,000 MACs (sent to $TARGET)" -- -q -c 1 -i "$TARGET" -f "$WORK/macs-1000000.txt"
measure "-f 1,000,001 MACs (one over the limit)" -- \
    -q -c 1 -i "$TARGET" -f "$WORK/macs-1000000.txt" 00:11:22:33:44:55
measure "-f 20,000 lines of 5,000 bytes" -- -q -i "$TARGET" -f "$WORK/long-lines.txt"
measure "-f /dev/zero -n" -- -n -i "$TARGET" -f /dev/zero

echo "written: $report"
exit $failed
