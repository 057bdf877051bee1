# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the relay tests: three anonymous network namespaces of the test's own and the real
# OpenSSH server in one of them.
#   away   10.231.1.2/24, its default route through home: where the wake command runs
#   home   10.231.1.1/24 on h-away, 10.231.2.1/24 on h-target: the relay, running `sshd -D`
#   target 10.231.2.2/24 on home's second network: a UDP listener on port 9 stands for the device
# Nothing here touches the namespace the test started in: every link is made inside home and its
# peers are moved into away and target. Keys, configuration and logs live in $relay_dir, which
# goes away with the namespaces at the end.
#
# Before sourcing: relay_wakeonlan=/path/to/WakeOnLAN. After it:
#   in_away CMD..., in_home CMD..., in_target CMD...     run a command in that namespace
#   relay_bin                                            the folder to put first on away's PATH: its
#                                                        `ssh` is the real one with the test's config
#   relay_dir/sshd.log, relay_dir/ssh-argv, relay_dir/relay-argv   what sshd logged, the
#                                                        arguments of every ssh and of every
#                                                        WakeOnLAN run on the relay
#   relay_start_listener, relay_packets                  the target's listener and what it got
#   relay_connections                                    how many logins sshd accepted
# Ends the script with status 77 (skipped) and the reason where it cannot be set up.

relay_skip() {
    echo "SKIP: $*"
    exit 77
}

[ "$(id -u)" = 0 ] || relay_skip "needs root for network namespaces"
for tool in unshare nsenter ip ssh ssh-keygen /usr/sbin/sshd; do
    command -v "$tool" >/dev/null || relay_skip "$tool is not installed"
done
relay_python=/usr/bin/python3
[ -x "$relay_python" ] || relay_python=$(command -v python3) || relay_skip "python3 is not installed"
unshare -n true 2>/dev/null || relay_skip "unshare -n is not permitted here"

relay_dir=$(mktemp -d "${TMPDIR:-/tmp}/dorvale-relay.XXXXXX")
chmod 755 "$relay_dir"
relay_pids=()
relay_cleanup() {
    local pid
    for pid in "${relay_pids[@]}"; do
        kill -CONT "$pid" 2>/dev/null
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$relay_dir"
}
trap relay_cleanup EXIT

# relay_namespace NAME: a process that holds a fresh network namespace until the script ends,
# its pid in $relay_holder. It says so from inside once there, so links can move in at once.
relay_namespace() {
    local said=$relay_dir/$1.said hold=$relay_dir/$1.hold held
    mkfifo "$said" "$hold"
    unshare -n sh -c 'echo inside; exec cat >/dev/null' <"$hold" >"$said" 2>/dev/null &
    relay_holder=$!
    relay_pids+=("$relay_holder")
    exec {held}>"$hold"  # cat's input, open until the script ends
    read -r -t 5 _ <"$said" || relay_skip "no namespace was made"
}
relay_namespace away
away_pid=$relay_holder
relay_namespace home
home_pid=$relay_holder
relay_namespace target
target_pid=$relay_holder
in_away() { nsenter -t "$away_pid" -n "$@"; }
in_home() { nsenter -t "$home_pid" -n "$@"; }
in_target() { nsenter -t "$target_pid" -n "$@"; }

set -e
for run in in_away in_home in_target; do $run ip link set lo up; done
in_home ip link add h-away type veth peer name a-home
in_home ip link set a-home netns "$away_pid"
in_home ip link add h-target type veth peer name t-home
in_home ip link set t-home netns "$target_pid"
in_home ip addr add 10.231.1.1/24 brd + dev h-away
in_home ip addr add 10.231.2.1/24 brd + dev h-target
in_home ip link set h-away up
in_home ip link set h-target up
in_away ip addr add 10.231.1.2/24 brd + dev a-home
in_away ip link set a-home up
in_away ip route add default via 10.231.1.1
in_target ip addr add 10.231.2.2/24 brd + dev t-home
in_target ip link set t-home up
set +e

# Keys made for this run: the server's host key and the client's login key.
ssh-keygen -q -t ed25519 -N '' -C relay-test-host -f "$relay_dir/host_key"
ssh-keygen -q -t ed25519 -N '' -C relay-test-client -f "$relay_dir/id"
ssh-keygen -q -t ed25519 -N '' -C relay-test-unknown -f "$relay_dir/unknown_id"
cp "$relay_dir/id.pub" "$relay_dir/authorized_keys"
echo "10.231.1.1 $(cat "$relay_dir/host_key.pub")" >"$relay_dir/known_hosts"
: >"$relay_dir/empty_known_hosts"

# On the relay, WakeOnLAN is a script that notes its arguments and runs the real one.
mkdir "$relay_dir/relay-bin" "$relay_dir/bin"
cat >"$relay_dir/relay-bin/WakeOnLAN" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$*" >>"$relay_dir/relay-argv"
exec "$relay_wakeonlan" "\$@"
SCRIPT
chmod 755 "$relay_dir/relay-bin/WakeOnLAN"
# The real configuration of the relay's WakeOnLAN: nothing of the machine's is read.
: >"$relay_dir/relay-wakeonlan.conf"
mkdir -p /run/sshd
cat >"$relay_dir/sshd_config" <<CONFIG
ListenAddress 10.231.1.1:22
HostKey $relay_dir/host_key
AuthorizedKeysFile $relay_dir/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
PidFile none
LogLevel VERBOSE
SetEnv PATH=$relay_dir/relay-bin:/usr/bin:/bin WAKEONLAN_CONFIG=$relay_dir/relay-wakeonlan.conf
CONFIG
nsenter -t "$home_pid" -n /usr/sbin/sshd -D -f "$relay_dir/sshd_config" -E "$relay_dir/sshd.log" &
sshd_pid=$!
relay_pids+=("$sshd_pid")
# Woken by each line sshd logs (tail follows the file through inotify), for 4 s at most.
timeout 4 tail -n +1 -F "$relay_dir/sshd.log" 2>/dev/null | grep -q -m 1 "Server listening" || true
grep -q "Server listening" "$relay_dir/sshd.log" 2>/dev/null ||
    relay_skip "sshd did not start: $(tail -n 3 "$relay_dir/sshd.log" 2>/dev/null)"

# The client: the real ssh with the test's own configuration, noting its arguments. "home" is
# known by its host key; "stranger" is the same server with a host key never seen, and so is
# "newcomer", whose user chose to accept new host keys; "nokey" logs in with a key the server
# does not know.
cat >"$relay_dir/ssh_config" <<CONFIG
Host home
    IdentityFile $relay_dir/id
    UserKnownHostsFile $relay_dir/known_hosts
Host stranger
    IdentityFile $relay_dir/id
    UserKnownHostsFile $relay_dir/empty_known_hosts
Host newcomer
    IdentityFile $relay_dir/id
    UserKnownHostsFile $relay_dir/newcomer_known_hosts
    StrictHostKeyChecking accept-new
Host nokey
    IdentityFile $relay_dir/unknown_id
    UserKnownHostsFile $relay_dir/known_hosts
Host *
    HostName 10.231.1.1
    User root
    IdentitiesOnly yes
    GlobalKnownHostsFile /dev/null
CONFIG
cat >"$relay_dir/bin/ssh" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$*" >>"$relay_dir/ssh-argv"
exec /usr/bin/ssh -F "$relay_dir/ssh_config" "\$@"
SCRIPT
chmod 755 "$relay_dir/bin/ssh"
relay_bin=$relay_dir/bin
unset SSH_AUTH_SOCK

relay_connections() {
    grep -c "Accepted publickey" "$relay_dir/sshd.log" || true
}

# relay_said_ready FIFO WHAT: waits for the "ready" line a program started in the background writes
# to FIFO once it listens, 5 s at most; the test ends if it does not come.
relay_said_ready() {
    local line=
    read -r -t 5 line <"$1" || true
    [ "$line" = ready ] && return 0
    echo "$2 did not start"
    exit 1
}

# The target's listener on port 9: each datagram as a line of hex in $relay_dir/packets.
relay_start_listener() {
    : >"$relay_dir/packets"
    rm -f "$relay_dir/listener.ready" && mkfifo "$relay_dir/listener.ready"
    nsenter -t "$target_pid" -n "$relay_python" -u -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, 33, 16 << 20)  # SO_RCVBUFFORCE: room for a thousand at once
s.bind(("0.0.0.0", 9))
out = open(sys.argv[1], "a")
print("ready", flush=True)
while True:
    data = s.recv(2048)
    out.write(data.hex() + "\n")
    out.flush()
' "$relay_dir/packets" >"$relay_dir/listener.ready" &
    relay_pids+=("$!")
    relay_said_ready "$relay_dir/listener.ready" "the listener"
}

# Every datagram the listener has, after waiting briefly for `$1` of them.
relay_packets() {
    local want=${1:-0}
    # Woken by each datagram the listener writes (tail follows the file), for 2 s at most.
    if [ "$want" -gt 0 ]; then
        timeout 2 tail -n +1 -f "$relay_dir/packets" | head -n "$want" >/dev/null || true
    fi
    cat "$relay_dir/packets"
}

# The magic packet of a MAC (aa:bb:..) in hex, with an optional password in hex.
relay_magic() {
    local mac=${1//:/} packet=ffffffffffff
    for _ in $(seq 16); do packet+=$mac; done
    echo "$packet${2:-}"
}

# What away sends: a line "UDP DESTINATION:PORT" for each IPv4 UDP datagram and "0842" for each
# Wake-on-LAN frame that leaves it, in $relay_dir/away-sent.
relay_start_sniffer() {
    : >"$relay_dir/away-sent"
    rm -f "$relay_dir/sniffer.ready" && mkfifo "$relay_dir/sniffer.ready"
    nsenter -t "$away_pid" -n "$relay_python" -u -c '
import socket, sys
s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(3))
s.bind(("a-home", 0))
out = open(sys.argv[1], "a")
print("ready", flush=True)
while True:
    frame, where = s.recvfrom(65536)
    if where[2] != socket.PACKET_OUTGOING:
        continue
    kind = frame[12:14]
    if kind == b"\x08\x42":
        out.write("0842\n")
    elif kind == b"\x08\x00" and frame[23] == 17:
        ip = frame[14:]
        header = (ip[0] & 15) * 4
        port = int.from_bytes(ip[header + 2:header + 4], "big")
        out.write("UDP %s:%d\n" % (socket.inet_ntoa(ip[16:20]), port))
    out.flush()
' "$relay_dir/away-sent" >"$relay_dir/sniffer.ready" &
    relay_pids+=("$!")
    relay_said_ready "$relay_dir/sniffer.ready" "the sniffer"
}
