# SPDX-License-Identifier: GPL-3.0-or-later
# For the WakeOnLAN benchmarks that need a network of their own: sourced
# after common.sh, `in_namespace "$@"` runs the calling script again inside a
# fresh network namespace (and a private mount namespace, so that files such
# as /etc/ethers can be laid over for it alone), as root. Nothing sent there
# leaves the namespace. Inside, only lo is up; the script adds what it needs
# (veth pairs: `ip link add v0 type veth peer name v1`).
in_namespace() {
    if [[ ${WOL_BENCH_NAMESPACE:-} == "$$" ]]; then
        ip link set lo up
        return 0
    fi
    [[ $(id -u) -eq 0 ]] || { echo "needs root (unshare -n)" >&2; exit 1; }
    need unshare "apt-get install util-linux"
    need ip "apt-get install iproute2"
    # The new shell's process id is this one's (exec), which marks it inside.
    exec unshare -n -m --propagation private \
        env WOL_BENCH_NAMESPACE=$$ bash "${BASH_SOURCE[1]}" "$@"
}

# overlay_etc FILE...: each FILE appears in /etc for this namespace only.
overlay_etc() {
    local layer
    layer=$(mktemp -d)
    cp "$@" "$layer/"
    mount -t overlay overlay -o "lowerdir=$layer:/etc" /etc
}

# peak COMMAND...: runs it and sets PEAK to "status peak-kB seconds" (GNU
# time). Redirect the command's input and output on the call itself.
peak() {
    local log
    log=$(mktemp)
    set +e
    /usr/bin/time -f '%x %M %e' -o "$log" "$@"
    set -e
    PEAK=$(tail -n 1 "$log")
    rm -f "$log"
}
