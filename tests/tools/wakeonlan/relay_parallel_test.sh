#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# WakeOnLAN with ten relays, through a stand-in for ssh that notes when each run starts and
# ends: one run for each relay, at most eight at a time, the outcomes in the relays' order, and
# ssh's own failure told as one line with status 1, and a run is over when ssh ends. Nothing is sent anywhere: every device has
# a relay, and the general keys point at loopback.
# Usage: relay_parallel_test.sh WAKEONLAN
set -u
wakeonlan=$(realpath "$1")
work=$(mktemp -d)
trap '[ -s "$work/left-behind" ] && kill "$(cat "$work/left-behind")"; rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/ssh" <<SCRIPT
#!/bin/sh
if [ "\$1" = -G ]; then echo "stricthostkeychecking ask"; exit 0; fi
for last; do :; done
host=
while [ "\$1" != -- ]; do shift; done
host=\$2
echo "start \$host" >>"$work/log"
sleep 0.3
echo "end \$host" >>"$work/log"
if [ "\$host" = r9 ]; then
    echo "debug1: something first" >&2
    echo "ssh: connect to host r9 port 22: Connection refused" >&2
    exit 255
fi
echo "woke \$last"
# A process left behind that holds the output open (as a connection kept for reuse might):
# the run is over all the same.
if [ "\$host" = r8 ]; then
    sleep 30 &
    echo \$! >"$work/left-behind"
fi
exit 0
SCRIPT
chmod 755 "$work/bin/ssh"
{
    echo "address = 127.0.0.1"
    for n in 0 1 2 3 4 5 6 7 8 9; do printf '[02:00:00:00:00:0%d]\nvia = r%d\n' "$n" "$n"; done
} >"$work/conf"
macs=$(for n in 0 1 2 3 4 5 6 7 8 9; do printf '02:00:00:00:00:0%d ' "$n"; done)
start=$(date +%s)
# shellcheck disable=SC2086
PATH="$work/bin:$PATH" WAKEONLAN_CONFIG="$work/conf" "$wakeonlan" $macs >"$work/out" 2>"$work/err"
status=$?
elapsed=$(($(date +%s) - start))

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
[ "$status" = 1 ] || fail "status $status, not 1"
[ "$(grep -c '^start' "$work/log")" = 10 ] || fail "runs: $(grep -c '^start' "$work/log"), not 10"
most=$(awk '/^start/ { n++; if (n > most) most = n } /^end/ { n-- } END { print most }' "$work/log")
[ "$most" = 8 ] || fail "$most runs at a time, not 8"
expected=$(for n in 0 1 2 3 4 5 6 7 8; do
    echo "relay r$n: woke WakeOnLAN -- 02:00:00:00:00:0$n"
done)
[ "$(cat "$work/out")" = "$expected" ] || fail "the output, in the relays' order: $(cat "$work/out")"
[ "$(cat "$work/err")" = "WakeOnLAN: relay r9: ssh: connect to host r9 port 22: Connection refused" ] ||
    fail "ssh's failure told as: $(cat "$work/err")"
[ "$elapsed" -lt 10 ] || fail "the runs took $elapsed s: waited for what a run left behind"
[ "$failures" = 0 ] || exit 1
echo "ten relays, eight at a time"
