#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Input that never ends: an endless stream of short lines on standard input
# (`yes x`) and `-f /dev/urandom`. WakeOnLAN must stop by itself (a million
# lines or 64 MiB without a device: "too many lines", status 2), in bounded
# memory. Debian's wakeonlan on the same stream is shown for comparison, cut
# after 10 s. In a network namespace of its own: nothing is sent anyway.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$HERE/netns.sh"
in_namespace "$@"
failed=0
report="$RESULTS/endless.md"
{
    echo "| input | command | exit status | peak RSS (kB) | wall time (s) |"
    echo "|---|---|---|---|---|"
} >"$report"
row() {  # LABEL COMMAND-NAME "status kB s"
    local status kb seconds
    read -r status kb seconds <<<"$3"
    echo "| $1 | $2 | $status | $kb | $seconds |" >>"$report"
    printf '%-22s %-10s status %3s %8s kB %6s s\n' "$1" "$2" "$status" "$kb" "$seconds"
}
for input in "yes x" "/dev/urandom"; do
    if [[ $input == "yes x" ]]; then
        peak timeout 60 "$WOL" -q -i 127.0.0.1 -f - < <(yes x) 2>"$RESULTS/endless-err.txt"
        ours=$PEAK
        peak timeout 10 wakeonlan -i 127.0.0.1 -f - < <(yes x) >/dev/null 2>&1
    else
        peak timeout 60 "$WOL" -q -i 127.0.0.1 -f /dev/urandom 2>"$RESULTS/endless-err.txt"
        ours=$PEAK
        peak timeout 10 wakeonlan -i 127.0.0.1 -f /dev/urandom >/dev/null 2>&1
    fi
    theirs=$PEAK
    row "$input" WakeOnLAN "$ours"
    row "$input" wakeonlan "$theirs"
    grep -q 'too many lines' "$RESULTS/endless-err.txt" || failed=1
    [[ ${ours%% *} == 2 ]] || failed=1
done
echo "written: $report"
exit $failed
