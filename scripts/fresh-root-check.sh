#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the README's commands work for a new user on a fresh Debian: makes a minimal
# Debian 12 root with debootstrap (--variant=minbase, from this machine's configured Debian
# mirror), puts a clean clone of this checkout's last commit in it under /root (mode 0700, as
# root's home is), and there, as root and without LANG, runs `./scripts/setup.sh build` (which
# installs what is missing from the mirror, and builds), the README's `./scripts/setup.sh test`
# in a network namespace of its own, and `scripts/package.sh`. The root is entered with chroot,
# in a mount namespace of its own whose /proc, /sys and /dev mounts nothing outside sees, and
# removed at the end.
#
#   scripts/fresh-root-check.sh [FOLDER]    the root is made in FOLDER/root (default:
#                                           build-fresh-root/); FOLDER/check.log keeps its output
#
# Settings, from the environment:
#   DORVALE_FRESH_ROOT_KEEP   1 keeps the root after the check, to look around in it
#
# Needs root, debootstrap, git, unshare and ip; says so and ends with status 77 where they are
# missing. Downloads everything from the mirror each time: nothing is kept between runs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
folder=$(realpath -m -- "${1:-$root/build-fresh-root}")
target=$folder/root

if [ -z "${DORVALE_FRESH_ROOT_INSIDE:-}" ]; then
    for tool in debootstrap git unshare chroot ip; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: the fresh-root check needs $tool (Debian: debootstrap, git, util-linux, iproute2)"
            exit 77
        fi
    done
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: the fresh-root check needs root (debootstrap, chroot, mounts)"
        exit 77
    fi
    exec env DORVALE_FRESH_ROOT_INSIDE=1 unshare --mount --propagation private -- "$0" "$folder"
fi

# The first Debian mirror this machine's apt uses, from the one-line or the deb822 sources.
configured_mirror() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; exit } }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'tolower($1) == "uris:" { print $2 }' "$file"
    done
}
mirror=$(configured_mirror | grep -v -- '-security' | head -n 1)
if [ -z "$mirror" ]; then
    echo "FAIL: no Debian mirror in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
    exit 1
fi

mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
    if [ "${DORVALE_FRESH_ROOT_KEEP:-0}" != 1 ]; then rm -rf --one-file-system -- "$target"; fi
}
trap cleanup EXIT
mount_in() {
    mount "$@"
    mounted+=("${!#}")
}

rm -rf --one-file-system -- "$folder"
mkdir -p -- "$folder"
log=$folder/check.log
started=$SECONDS
step() { echo "== $(date -u +%H:%M:%S) ($((SECONDS - started)) s) $*" | tee -a "$log"; }

step "debootstrap --variant=minbase bookworm from $mirror"
debootstrap --variant=minbase bookworm "$target" "$mirror" >>"$log" 2>&1 ||
    { tail -n 30 "$log" >&2; echo "FAIL: debootstrap" >&2; exit 1; }
# The same package sources as this machine (its updates and security too), and its resolver.
rm -f "$target/etc/apt/sources.list"
cp -a /etc/apt/sources.list* "$target/etc/apt/" 2>/dev/null || true
cp -L /etc/resolv.conf "$target/etc/resolv.conf"

step "a clean clone of $(git -C "$root" rev-parse --short HEAD) in /root/dorvale"
git clone --quiet --no-hardlinks "$root" "$target/root/dorvale"
chmod 0700 "$target/root"

mount_in -t proc proc "$target/proc"
mount_in -t sysfs sysfs "$target/sys"
mount_in --rbind /dev "$target/dev"
mount --make-rslave "$target/dev"
mount_in -t tmpfs -o mode=1777 tmpfs "$target/dev/shm"

# Root's login environment, with no LANG or other locale setting; with `offline`, in a
# network namespace of its own with only loopback. A chroot shares the machine's abstract
# sockets: the tests' X servers would meet the machine's own there.
inside() {
    local offline=()
    if [ "$1" = offline ]; then
        offline=(unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh)
        shift
    fi
    "${offline[@]}" chroot "$target" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb \
        ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
        /bin/bash -c "cd /root/dorvale && $1"
}
status=0
# What the command installs comes from the mirror; then the command itself runs offline, with
# nothing left to install or build.
step "./scripts/setup.sh build"
inside './scripts/setup.sh build' >>"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "FAIL: ./scripts/setup.sh build ended with status $status (all of it in $log)" >&2
    exit 1
fi
step "./scripts/setup.sh test, offline"
inside offline './scripts/setup.sh test' >>"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    grep -E '^[0-9]+% tests passed|^\s+[0-9]+ - .*\((Failed|Not Run|Timeout)\)$' "$log" >&2 || tail -n 40 "$log" >&2
    echo "FAIL: ./scripts/setup.sh test fails on a fresh root (all of it in $log)" >&2
    exit 1
fi
# The command itself runs a failed test again alone; say so when it had to.
grep '^WARNING: the tests named above' "$log" >&2 || true
step "scripts/package.sh"
inside 'scripts/package.sh' >>"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "FAIL: scripts/package.sh ended with status $status (all of it in $log)" >&2
    exit 1
fi
step "done"
echo "The README's test command and the package build pass on a fresh root in $((SECONDS - started)) s"
