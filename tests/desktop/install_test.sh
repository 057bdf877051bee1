#!/bin/bash
# Installs the build into a throwaway prefix for a throwaway HOME and checks what lands
# where, that the installed Dorvale started through its ~/.local/bin link finds its list,
# that the desktop entry and metainfo validate, that a reinstall and an uninstall keep the
# user's device list, and that --purge removes it.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR [PROGRAM...]   (the programs the build installs)
# Runs on a session bus of its own (dbus-run-session): Dorvale is asked to quit through it.
set -euo pipefail

build="$1"
source="$2"
shift 2
programs=("$@")
app_id=io.github.dorvale.Dorvale

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT
prefix="$work/prefix"
export HOME="$work/home"
unset XDG_DATA_HOME DESTDIR
mkdir -p "$HOME"
data_home="$HOME/.local/share"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_file() {
    local file
    for file in "$@"; do
        [ -f "$file" ] || fail "missing $file"
    done
}
expect_gone() {
    local file
    for file in "$@"; do
        if [ -e "$file" ] || [ -L "$file" ]; then
            fail "still there: $file"
        fi
    done
}

install_build() {
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "cmake --install failed"; exit 1; }
}

# --- The program folder and the desktop integration.
install_build
for program in "${programs[@]}"; do
    [ -x "$prefix/$program" ] || fail "$prefix/$program is not an executable"
    [ "$(readlink -- "$HOME/.local/bin/$program")" = "$prefix/$program" ] ||
        fail "$HOME/.local/bin/$program does not link to $prefix/$program"
done
cmp -s "$prefix/bin/sleep" "$source/data/icons/dorvale-128.png" || fail "bin/sleep is not the icon"
[ "$(ls -A "$prefix/bin")" = sleep ] || fail "bin/ holds more than the icon: $(ls -A "$prefix/bin")"
[ -d "$prefix/catalogs" ] || fail "no catalogs/ folder"
cmp -s "$prefix/Dorvale.guide" "$source/data/Dorvale.guide" || fail "Dorvale.guide differs"
expect_file "$prefix/man/man1/WakeOnLAN.1" "$data_home/man/man1/WakeOnLAN.1"
# Both carry the build's version: nothing is left unfilled.
if grep -l '@[A-Z_]*@' "$prefix/man/man1/WakeOnLAN.1" "$data_home/metainfo/$app_id.metainfo.xml"; then
    fail "version placeholders left in the files above"
fi
desktop="$data_home/applications/$app_id.desktop"
metainfo="$data_home/metainfo/$app_id.metainfo.xml"
expect_file "$desktop" "$metainfo" "$data_home/icons/hicolor/scalable/apps/$app_id.svg"
for size in 16 32 48 64 128 256; do
    cmp -s "$data_home/icons/hicolor/${size}x$size/apps/$app_id.png" \
        "$source/data/icons/dorvale-$size.png" || fail "no ${size}x$size icon"
done
grep -qxF "Exec=\"$prefix/Dorvale\"" "$desktop" || fail "Exec does not start $prefix/Dorvale"
grep -qxF "TryExec=$prefix/Dorvale" "$desktop" || fail "TryExec does not name $prefix/Dorvale"
grep -qxF "Icon=$app_id" "$desktop" || fail "Icon is not $app_id"

# --- Started through the link from elsewhere, Dorvale still works in its own folder, which the
# user can write: its scripting port names the list in the prefix as the one it uses, and asked
# to quit, it leaves that list as it was, as it changed nothing.
list="$prefix/bin/devlist"
if [[ " ${programs[*]} " == *" Dorvale "* ]]; then
    printf 'Office PC 00:11:22:33:44:55\nNAS 66:77:88:99:aa:bb\n' >"$list"
    cp -- "$list" "$work/devlist.before"
    inode_before="$(stat -c %i -- "$list")"
    (cd "$work" && exec "$HOME/.local/bin/Dorvale") >"$work/dorvale.log" 2>&1 &
    dorvale=$!
    if gdbus wait --session --timeout 30 io.github.dorvale.DORVALE; then
        info="$(gdbus call --session --dest io.github.dorvale.DORVALE --object-path /DORVALE \
            --method io.github.dorvale.Port.Info)" || fail "Info was not answered"
        [[ $info == *"'list': '$list'"* ]] || fail "Info does not name $list: $info"
        gdbus call --session --dest io.github.dorvale.DORVALE --object-path /DORVALE \
            --method io.github.dorvale.Port.Quit >/dev/null || fail "Quit was not answered"
    else
        fail "Dorvale never opened its scripting port"
        kill "$dorvale"
    fi
    wait "$dorvale" || fail "Dorvale ended with status $?: $(cat "$work/dorvale.log")"
    # A save would replace the file: the same inode shows that nothing was written.
    [ "$(stat -c %i -- "$list")" = "$inode_before" ] || fail "Dorvale rewrote an unchanged list"
    cmp -s "$list" "$work/devlist.before" || fail "Dorvale changed the list it read"
    [ ! -e "$work/bin" ] || fail "Dorvale wrote into its working directory"
fi

# --- A reinstall keeps the list byte for byte, whatever it holds.
printf 'NAS\n00:11:22:33:44:55\nno newline at the end\t\xff' >"$list"
cp -- "$list" "$work/devlist.before"
install_build
cmp -s "$list" "$work/devlist.before" || fail "the reinstall changed bin/devlist"

# --- Uninstalling keeps the list and its folder; --purge takes them.
installed=("$desktop" "$metainfo" "$prefix/bin/sleep" "$prefix/Dorvale.guide"
    "$prefix/man/man1/WakeOnLAN.1" "$data_home/man/man1/WakeOnLAN.1"
    "$data_home/icons/hicolor/scalable/apps/$app_id.svg"
    "$data_home/icons/hicolor/48x48/apps/$app_id.png")
for program in "${programs[@]}"; do
    installed+=("$prefix/$program" "$HOME/.local/bin/$program")
done
"$source/scripts/uninstall.sh" --prefix "$prefix" >"$work/uninstall.log" ||
    fail "uninstall.sh failed: $(cat "$work/uninstall.log")"
expect_gone "${installed[@]}" "$prefix/catalogs" "$prefix/man"
cmp -s "$list" "$work/devlist.before" || fail "uninstall.sh did not keep bin/devlist"
"$source/scripts/uninstall.sh" --prefix "$prefix" --purge >"$work/uninstall.log" ||
    fail "uninstall.sh --purge failed: $(cat "$work/uninstall.log")"
expect_gone "$list" "$prefix"

# --- The validators, last: without them the rest still counts, but the run is a skip.
install_build
missing=()
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
else
    missing+=("desktop-file-validate (Debian: desktop-file-utils)")
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
else
    missing+=("appstreamcli (Debian: appstream)")
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
if [ "${#missing[@]}" -ne 0 ]; then
    echo "SKIP: not validated, missing: ${missing[*]}"
    exit 77
fi
echo "install, reinstall, uninstall and validation all as expected"
