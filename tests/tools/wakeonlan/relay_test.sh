#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# WakeOnLAN --via with real parts: the command in namespace "away", the real OpenSSH server in
# "home" (the relay), a listener in "target" on home's other network
# (tests/support/netns/relay_network.sh). Usage: relay_test.sh WAKEONLAN SUPPORT_DIR
relay_wakeonlan=$(realpath "$1")
. "$2/relay_network.sh"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# Runs the command in away with the test's ssh first on PATH and an empty configuration of its
# own; sets $status, and $out and $err to its output.
wake() {
    local conf=${WAKE_CONF:-$relay_dir/empty.conf}
    [ -e "$relay_dir/empty.conf" ] || : >"$relay_dir/empty.conf"
    in_away env PATH="$relay_bin:$PATH" WAKEONLAN_CONFIG="$conf" "$relay_wakeonlan" "$@" \
        >"$relay_dir/out" 2>"$relay_dir/err" <"${WAKE_INPUT:-/dev/null}"
    status=$?
    out=$(cat "$relay_dir/out")
    err=$(cat "$relay_dir/err")
}
check_status() {  # WANT WHAT
    [ "$status" = "$1" ] || fail "$2: status $status, not $1 (stderr: $err)"
}

relay_start_listener
relay_start_sniffer

echo "== the MACs' packets arrive at the target, sent by the relay"
wake --via home -I h-target -c 1 -d 0 00:11:22:33:44:01 00-11-22-33-44-02 001122334403
check_status 0 "three MACs"
[ "$out" = "relay home: Sent 3 packets for 3 devices to 10.231.2.255 port 9 on h-target." ] ||
    fail "the relay's report came back as: $out"
expected=$(for n in 01 02 03; do relay_magic 00:11:22:33:44:$n; done | sort)
got=$(relay_packets 3 | sort)
[ "$got" = "$expected" ] || fail "the target got: $got"
if grep -Ev '^UDP 10\.231\.1\.1:22$' "$relay_dir/away-sent" | grep -q .; then
    fail "away itself sent: $(grep -Ev '^UDP 10\.231\.1\.1:22$' "$relay_dir/away-sent")"
fi

echo "== an unknown host key: status 1, ssh's reason, no packet"
: >"$relay_dir/packets"
wake --via stranger -I h-target -c 1 00:11:22:33:44:04
check_status 1 "unknown host key"
grep -q "^WakeOnLAN: relay stranger: Host key verification failed.$" <<<"$err" ||
    fail "unknown host key told as: $err"
[ "$(wc -l <<<"$err")" = 1 ] || fail "more than one line for the unknown host key: $err"
[ -z "$(relay_packets)" ] || fail "a packet arrived through an unknown host"

echo "== a key the relay refuses: status 1, ssh's reason, no packet"
wake --via nokey -I h-target -c 1 00:11:22:33:44:0e
check_status 1 "a refused key"
grep -q "^WakeOnLAN: relay nokey: .*Permission denied (publickey)" <<<"$err" ||
    fail "a refused key told as: $err"
[ -z "$(relay_packets)" ] || fail "a packet arrived through a refused login"

echo "== the user's own StrictHostKeyChecking stands"
wake --via newcomer -I h-target -c 1 00:11:22:33:44:0d
check_status 0 "a host whose user accepts new keys"
[ "$(relay_packets 1)" = "$(relay_magic 00:11:22:33:44:0d)" ] ||
    fail "nothing arrived through newcomer: $(relay_packets)"
grep -q "StrictHostKeyChecking=yes" <(tail -n 1 "$relay_dir/ssh-argv") &&
    fail "StrictHostKeyChecking=yes was passed over the user's choice"

echo "== a stopped sshd: failure within --timeout"
kill -STOP "$sshd_pid"
start=$(date +%s%N)
wake --via home --timeout 2 00:11:22:33:44:05
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
kill -CONT "$sshd_pid"
check_status 1 "stopped sshd"
grep -q "^WakeOnLAN: relay home: .*timed out" <<<"$err" || fail "stopped sshd told as: $err"
[ "$elapsed_ms" -lt 3500 ] || fail "the stopped sshd took $elapsed_ms ms with --timeout 2"

echo "== hostile MAC texts and list lines run nothing on the relay"
: >"$relay_dir/packets"
marker=$relay_dir/marker
printf '%s\n' "good| 00:11:22:33:44:06" "x| \$(touch $marker)" "\`touch $marker\`" \
    "00:11:22:33:44:07;touch $marker" "00:11:22:33:44:08' ; touch '$marker" \
    >"$relay_dir/hostile.list"
wake --via home -I h-target -c 1 -f "$relay_dir/hostile.list" "aa:bb:cc:dd:ee:ff
touch $marker" "\$(touch $marker)"
check_status 2 "hostile texts"
[ ! -e "$marker" ] || fail "a hostile text ran on the relay"
[ "$(relay_packets 1)" = "$(relay_magic 00:11:22:33:44:06)" ] ||
    fail "the good line's device was not woken alone: $(relay_packets)"

echo "== the SecureOn password goes over ssh's standard input only"
: >"$relay_dir/packets" "$relay_dir/ssh-argv" "$relay_dir/relay-argv"
printf '[00:11:22:33:44:09]\nvia = home\nvia-interface = h-target\ncount = 1\npassword = 7a:7b:7c:7d:7e:7f\n' \
    >"$relay_dir/secret.conf"
chmod 600 "$relay_dir/secret.conf"
# Besides the arguments noted on both sides, every process's command line while it runs.
(while :; do cat /proc/[0-9]*/cmdline 2>/dev/null | tr '\0' ' '; echo; done >"$relay_dir/cmdlines") &
sampler=$!
WAKE_CONF=$relay_dir/secret.conf wake 00:11:22:33:44:09
kill "$sampler"
wait "$sampler" 2>/dev/null
check_status 0 "password through the relay"
grep -q "BatchMode" "$relay_dir/cmdlines" || echo "note: the sampler saw no ssh process"
[ "$(relay_packets 1)" = "$(relay_magic 00:11:22:33:44:09 7a7b7c7d7e7f)" ] ||
    fail "the packet with the password: $(relay_packets)"
for log in ssh-argv relay-argv sshd.log cmdlines; do
    grep -qi "7a.7b.7c.7d.7e.7f\|7a7b7c7d7e7f\|122.123.124.125" "$relay_dir/$log" &&
        fail "the password is in $log"
done
grep -q -- "--password-file -" "$relay_dir/relay-argv" || fail "the relay read no password: $(cat "$relay_dir/relay-argv")"
WAKE_CONF=$relay_dir/secret.conf wake -n 00:11:22:33:44:09
grep -q "^would run: ssh .*--password-file - -- 00:11:22:33:44:09.*\*\*\*\*\*\*" <<<"$out" ||
    fail "-n shows: $out"
grep -qi "7a:7b" <<<"$out$err" && fail "-n shows the password"

echo "== a thousand MACs through one relay: one connection"
: >"$relay_dir/packets"
for i in $(seq 0 999); do printf 'dev%d 02:00:00:00:%02x:%02x\n' "$i" $((i / 256)) $((i % 256)); done \
    >"$relay_dir/thousand.list"
before=$(relay_connections)
wake --via home -I h-target -c 1 -d 0 -q -f "$relay_dir/thousand.list"
check_status 0 "a thousand MACs"
[ $(($(relay_connections) - before)) = 1 ] || fail "$(($(relay_connections) - before)) connections for 1000 MACs"
[ "$(relay_packets 1000 | sort -u | wc -l)" = 1000 ] || fail "$(sort -u "$relay_dir/packets" | wc -l) of 1000 devices woken"

echo "== the relay command's own failure comes back"
wake --via home --ip 10.231.2.255 --interface no-such-if 00:11:22:33:44:0a
[ "$status" != 0 ] || fail "a relay command that failed reported success"
grep -q "^WakeOnLAN: relay home: .*no-such-if" <<<"$err" || fail "the relay's message: $err"
printf '[00:11:22:33:44:0b]\nvia = home\nvia-command = no-such-wake-command\n' >"$relay_dir/missing.conf"
WAKE_CONF=$relay_dir/missing.conf wake 00:11:22:33:44:0b
check_status 1 "a relay without the command"
grep -q "^WakeOnLAN: relay home: cannot run 'no-such-wake-command' there" <<<"$err" ||
    fail "a missing relay command told as: $err"

echo "== --wait waits from the relay"
nsenter -t "$target_pid" -n "$relay_python" -c '
import socket, time
s = socket.socket(); s.bind(("10.231.2.2", 2222)); s.listen(); time.sleep(30)' &
relay_pids+=("$!")
sleep 0.2
wake --via home -I h-target -c 1 --wait 10.231.2.2:2222 --timeout 5 00:11:22:33:44:0c
check_status 0 "--wait through the relay"
grep -q "^relay home: .*10.231.2.2.* up" <<<"$out" || fail "--wait told: $out $err"

[ "$failures" = 0 ] || exit 1
echo "all relay checks passed"
