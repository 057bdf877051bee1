#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the built Debian packages as their user would and checks them: the programs on PATH,
# the menu entry and its icon, both man pages, the command's completion, Dorvale started through
# /usr/bin and quit over D-Bus; then removes them (only the list root kept in the program folder
# stays) and purges them (nothing stays). All of it happens in a mount namespace of its own whose
# /usr, /etc and /var are overlays, so the machine itself never has the packages installed.
#
#   scripts/check-package.sh [DIR]    the packages built by scripts/package.sh (default: build-deb/)
#
# Needs root, unshare and overlayfs; says so and ends with status 77 where they are missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=$(realpath -- "${1:-$root/build-deb}")

if [ -z "${DORVALE_CHECK_PACKAGE_INSIDE:-}" ]; then
    if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
        echo "SKIP: the package check needs root and unshare"
        exit 77
    fi
    exec env DORVALE_CHECK_PACKAGE_INSIDE=1 unshare --mount --propagation private -- "$0" "$packages"
fi

work=$(mktemp -d)
dorvale=
cleanup() {
    [ -z "$dorvale" ] || kill "$dorvale" 2>/dev/null || true
    for dir in var etc usr; do umount "/$dir" 2>/dev/null || true; done
    rm -rf -- "$work"
}
trap cleanup EXIT
for dir in usr etc var; do
    mkdir -p "$work/$dir/upper" "$work/$dir/work"
    if ! mount -t overlay overlay \
        -o "lowerdir=/$dir,upperdir=$work/$dir/upper,workdir=$work/$dir/work" "/$dir"; then
        echo "SKIP: no overlay for /$dir here"
        exit 77
    fi
done

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# Our files anywhere in the package manager's folders, but dpkg's records and man's cache.
leftovers() {
    find /usr /etc /var \( -path /var/lib/dpkg -o -path /var/cache/man \) -prune -o \
        \( -iname '*dorvale*' -o -name 'WakeOnLAN*' \) -print
}

version=$(cd "$root" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
debs=("$packages/dorvale_${version}_$arch.deb" "$packages/dorvale-wakeonlan_${version}_$arch.deb")
env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600 install -y \
    --no-install-recommends "${debs[@]}" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "apt-get install failed"; exit 1; }

# The programs, and Debian's own wakeonlan beside them where it is installed.
[ "$(command -v Dorvale)" = /usr/bin/Dorvale ] || fail "Dorvale is not /usr/bin/Dorvale on PATH"
[ "$(command -v WakeOnLAN)" = /usr/bin/WakeOnLAN ] || fail "WakeOnLAN is not /usr/bin/WakeOnLAN on PATH"
if dpkg-query -W -f '${Status}' wakeonlan 2>/dev/null | grep -q "install ok installed"; then
    [ -x /usr/bin/wakeonlan ] && man -w wakeonlan >/dev/null || fail "Debian's wakeonlan lost its files"
fi
WAKEONLAN_CONFIG=/dev/null WakeOnLAN --dry-run --count 1 --ip 127.0.0.1 00:11:22:33:44:55 >/dev/null ||
    fail "WakeOnLAN --dry-run failed"

# The menu entry and its icon.
desktop=/usr/share/applications/io.github.dorvale.Dorvale.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qxF 'Exec=Dorvale' "$desktop" || fail "the menu entry does not start Dorvale from PATH"
[ -f /usr/share/icons/hicolor/48x48/apps/io.github.dorvale.Dorvale.png ] || fail "no menu icon"
appstreamcli validate --no-net /usr/share/metainfo/io.github.dorvale.Dorvale.metainfo.xml >/dev/null ||
    fail "appstreamcli rejects the installed metainfo"

# The man pages, as man finds them.
for page in Dorvale WakeOnLAN; do
    [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man does not find $page(1)"
done
MANWIDTH=80 man Dorvale 2>/dev/null | grep -q "THE PROGRAM FOLDER" || fail "man Dorvale shows no page"

# The completion, loaded on demand as bash-completion does in an interactive shell.
if [ -r /usr/share/bash-completion/bash_completion ]; then
    offered=$(bash -c 'source /usr/share/bash-completion/bash_completion
        _completion_loader WakeOnLAN
        COMP_WORDS=(WakeOnLAN --ver); COMP_CWORD=1; COMP_LINE="WakeOnLAN --ver"; COMP_POINT=15
        "$(complete -p WakeOnLAN | sed "s/.*-F \([^ ]*\) .*/\1/")" WakeOnLAN --ver WakeOnLAN
        echo "${COMPREPLY[*]}"')
    [ "$offered" = "--verbose --version" ] || fail "the installed completion offers '$offered' for --ver"
fi

# Dorvale started through its link from elsewhere, then asked to quit on its D-Bus port.
if command -v dbus-run-session >/dev/null && command -v gdbus >/dev/null; then
    (cd "$work" && HOME="$work/home" QT_QPA_PLATFORM=offscreen dbus-run-session -- bash -c '
        Dorvale & dorvale=$!
        gdbus wait --session --timeout 30 io.github.dorvale.DORVALE &&
            gdbus call --session --dest io.github.dorvale.DORVALE --object-path /DORVALE \
                --method io.github.dorvale.Port.Quit >/dev/null || kill "$dorvale"
        wait "$dorvale"') >"$work/dorvale.log" 2>&1 ||
        fail "the installed Dorvale did not start and quit: $(cat "$work/dorvale.log")"
fi

# Removed, only the list root kept in the program folder stays; purged, nothing does.
apt-get -q -o DPkg::Lock::Timeout=600 remove -y dorvale dorvale-wakeonlan >"$work/remove.log" 2>&1 ||
    fail "apt-get remove failed: $(cat "$work/remove.log")"
left=$(leftovers)
case "$left" in
    "" | /usr/lib/dorvale | /usr/lib/dorvale$'\n'/usr/lib/dorvale/bin/devlist) ;;
    *) fail "apt-get remove left: $left" ;;
esac
# Whatever a save of version 0.4 may have left in the program folder goes with the purge too.
mkdir -p /usr/lib/dorvale/bin
for copy in devlist devlist.this-run.2027-01-05T03-00-00 devlist.replaced.2027-01-05T03-00-00 \
    devlist.unreadable.2027-01-05T03-00-00.Ab3dEf9h .devlist.12345.Ab3dEf9h.tmp; do
    : >"/usr/lib/dorvale/bin/$copy"
done
apt-get -q -o DPkg::Lock::Timeout=600 purge -y dorvale dorvale-wakeonlan >"$work/purge.log" 2>&1 ||
    fail "apt-get purge failed: $(cat "$work/purge.log")"
left=$(leftovers)
[ -z "$left" ] || fail "apt-get purge left: $left"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of the packages failed" >&2
    exit 1
fi
echo "the packages install, work, and remove and purge cleanly"
