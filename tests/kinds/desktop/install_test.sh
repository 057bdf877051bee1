#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build as a packager does (DESTDIR) for the prefixes /usr and ~/.local, and checks
# the whole tree against the layout: the program folder under lib/dorvale, only the two
# programs in bin/ (relative links into the folder), the desktop files, man pages and completion
# under share/, nothing outside the prefix and nothing in the installing user's home. The desktop
# entry and the metainfo must validate, the man pages render without a warning.
# Then installs for real into a throwaway ~/.local: Dorvale started through its bin/ link from
# elsewhere, on an X server of its own, names its desktop entry in WM_CLASS and keeps its list in
# the user's data folder, though the user can write the program folder, starting from a list an
# earlier version kept there; a reinstall and an uninstall keep that list, --purge removes it,
# and uninstalling what is not there says so.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
# Runs on a session bus of its own (dbus-run-session): Dorvale is asked to quit through it.
set -euo pipefail

build="$1"
source="$2"
app_id=io.github.dorvale.Dorvale

work="$(mktemp -d)"
cleanup() {
    [ -z "${dorvale:-}" ] || kill "$dorvale" 2>/dev/null || true
    [ -z "${xserver:-}" ] || kill "$xserver" 2>/dev/null || true
    wait
    rm -rf -- "$work"
}
trap cleanup EXIT
export HOME="$work/home"
unset XDG_DATA_HOME XDG_DATA_DIRS DESTDIR
mkdir -p "$HOME"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Every file, link and empty folder the layout has below PREFIX, one a line, sorted.
expected_tree() {
    local prefix="$1" size translation language
    {
        echo "$prefix/bin/Dorvale"
        echo "$prefix/bin/WakeOnLAN"
        echo "$prefix/lib/dorvale/Dorvale"
        echo "$prefix/lib/dorvale/WakeOnLAN"
        echo "$prefix/lib/dorvale/Dorvale.guide"
        echo "$prefix/lib/dorvale/bin/sleep"
        echo "$prefix/lib/dorvale/installed"
        local catalogs=0
        for translation in "$source"/catalogs/*.ts; do
            language="$(basename "$translation" .ts)"
            [ "$language" = dorvale ] && continue
            echo "$prefix/lib/dorvale/catalogs/$language/dorvale.catalog"
            [ ! -e "$source/catalogs/$language.guide" ] ||
                echo "$prefix/lib/dorvale/catalogs/$language/Dorvale.guide"
            catalogs=$((catalogs + 1))
        done
        [ "$catalogs" -ne 0 ] || echo "$prefix/lib/dorvale/catalogs/"
        echo "$prefix/share/applications/$app_id.desktop"
        echo "$prefix/share/metainfo/$app_id.metainfo.xml"
        for size in 16 32 48 64 128 256; do
            echo "$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png"
        done
        echo "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"
        echo "$prefix/share/man/man1/Dorvale.1"
        echo "$prefix/share/man/man1/WakeOnLAN.1"
        echo "$prefix/share/bash-completion/completions/WakeOnLAN"
    } | LC_ALL=C sort
}

# What is below DIR: files and links, and folders only where empty, each as its path less STRIP.
actual_tree() {
    local dir="$1" strip="$2" path
    find "$dir" -mindepth 1 \( -type d -empty -printf '%p/\n' \) -o \( ! -type d -printf '%p\n' \) |
        while IFS= read -r path; do echo "${path#"$strip"}"; done | LC_ALL=C sort
}

# The checks of one installed tree: DESTDIR (empty for an install in place), PREFIX, and the
# folder that must hold nothing but the install (DESTDIR itself, or the home).
check_tree() {
    local root="$1" prefix="$2" whole="$3"
    local top="$root$prefix"
    local tree
    tree="$(diff <(expected_tree "$prefix") <(actual_tree "$whole" "$root"))" ||
        fail "the tree in $whole for the prefix $prefix is not the layout (< missing, > extra):
$tree"

    local name
    for name in Dorvale WakeOnLAN; do
        [ "$(readlink -- "$top/bin/$name")" = "../lib/dorvale/$name" ] ||
            fail "$top/bin/$name is not a relative link to ../lib/dorvale/$name"
        [ -f "$top/lib/dorvale/$name" ] && [ ! -L "$top/lib/dorvale/$name" ] &&
            [ -x "$top/lib/dorvale/$name" ] || fail "$top/lib/dorvale/$name is not a program"
    done
    local data
    while IFS= read -r -d '' data; do
        [ "$(stat -c %a -- "$data")" = 644 ] || fail "$data has mode $(stat -c %a -- "$data"), not 644"
    done < <(find "$top/share" "$top/lib/dorvale/bin" "$top/lib/dorvale/Dorvale.guide" -type f -print0)
    cmp -s "$top/lib/dorvale/bin/sleep" "$source/data/icons/dorvale-128.png" ||
        fail "bin/sleep is not the icon"
    cmp -s "$top/lib/dorvale/Dorvale.guide" "$source/data/Dorvale.guide" || fail "Dorvale.guide differs"
    cmp -s "$top/share/bash-completion/completions/WakeOnLAN" \
        "$source/tools/wakeonlan/WakeOnLAN.bash-completion" || fail "the completion differs"
    local size
    for size in 16 32 48 64 128 256; do
        cmp -s "$top/share/icons/hicolor/${size}x$size/apps/$app_id.png" \
            "$source/data/icons/dorvale-$size.png" || fail "the ${size}x$size icon differs"
    done

    local desktop="$top/share/applications/$app_id.desktop"
    local metainfo="$top/share/metainfo/$app_id.metainfo.xml"
    local pages=("$top/share/man/man1/Dorvale.1" "$top/share/man/man1/WakeOnLAN.1")
    if grep -l '@[A-Z_]*@' "$desktop" "$metainfo" "${pages[@]}"; then
        fail "placeholders left unfilled in the files above"
    fi
    # On every session's PATH the command's name alone, elsewhere its whole path.
    local exec="\"$prefix/bin/Dorvale\"" try_exec="$prefix/bin/Dorvale"
    [ "$prefix" != /usr ] || { exec=Dorvale; try_exec=Dorvale; }
    grep -qxF "Exec=$exec" "$desktop" || fail "Exec is not $exec"
    grep -qxF "TryExec=$try_exec" "$desktop" || fail "TryExec is not $try_exec"
    [ "$(cat -- "$top/lib/dorvale/installed")" = "$prefix/lib/dorvale" ] ||
        fail "lib/dorvale/installed does not name $prefix/lib/dorvale"
    grep -qxF "Icon=$app_id" "$desktop" || fail "Icon is not $app_id"
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
        fail "appstreamcli rejects $metainfo: $(cat "$work/appstream.log")"
    local page warnings
    for page in "${pages[@]}"; do
        warnings="$(groff -man -ww -z "$page" 2>&1)" || fail "groff fails on $page"
        [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
        warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)" ||
            fail "man fails on $page"
        [ -z "$warnings" ] || fail "man warns on $page: $warnings"
    done
}

install_build() {
    cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; fail "cmake --install --prefix $1 failed"; exit 1; }
}

# --- As a packager installs: DESTDIR, applied once, for a system and a per-user prefix.
for prefix in /usr "$HOME/.local"; do
    stage="$work/stage$(echo "$prefix" | tr / _)"
    DESTDIR="$stage" install_build "$prefix"
    check_tree "$stage" "$prefix" "$stage"
done
[ -z "$(ls -A "$HOME")" ] || fail "an install with DESTDIR wrote into the home: $(ls -A "$HOME")"

# --- For real, into the user's ~/.local.
prefix="$HOME/.local"
folder="$prefix/lib/dorvale"
list="$folder/bin/devlist"
own_list="$HOME/.local/share/dorvale/devlist"
install_build "$prefix"
check_tree "" "$prefix" "$HOME"

# Started through the link from elsewhere, on an X server: its windows carry the desktop
# entry's name, and it works in its own folder.
printf 'Office PC| 00:11:22:33:44:55\nNAS| 66:77:88:99:aa:bb\n' >"$list"
cp -- "$list" "$work/devlist.before"
inode_before="$(stat -c %i -- "$list")"
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xserver=$!
read -r display <"$work/display"
(cd "$work" && exec env -u QT_QPA_PLATFORM DISPLAY=":$display" "$prefix/bin/Dorvale") \
    >"$work/dorvale.log" 2>&1 &
dorvale=$!
if window="$(DISPLAY=":$display" timeout 30 xdotool search --sync --onlyvisible \
    --classname "^${app_id//./\\.}\$" | head -n 1)" && [ -n "$window" ]; then
    class="$(DISPLAY=":$display" xprop -id "$window" WM_CLASS)"
    [ "$class" = "WM_CLASS(STRING) = \"$app_id\", \"Dorvale\"" ] ||
        fail "the window's WM_CLASS is not the desktop entry's: $class"
    grep -qxF "StartupWMClass=Dorvale" "$prefix/share/applications/$app_id.desktop" ||
        fail "StartupWMClass does not match the window's class"
    # The icon may come after the window is mapped: xprop -spy prints the property now and
    # again at each change.
    grep -q -m 1 '^_NET_WM_ICON(CARDINAL) = ' < <(DISPLAY=":$display" timeout 30 \
        xprop -spy -id "$window" _NET_WM_ICON) || fail "the window has no icon"
else
    fail "no window of Dorvale's carries $app_id in WM_CLASS"
fi
# An installed copy keeps the list in the user's data folder, even where the user can write the
# program folder: the scripting port names that one. Asked to quit, Dorvale writes nothing, as
# it changed nothing, and the list it started from stays as it was.
if gdbus wait --session --timeout 30 io.github.dorvale.DORVALE; then
    info="$(gdbus call --session --dest io.github.dorvale.DORVALE --object-path /DORVALE \
        --method io.github.dorvale.Port.Info)" || fail "Info was not answered"
    [[ $info == *"'list': '$own_list'"* ]] || fail "Info does not name $own_list: $info"
    gdbus call --session --dest io.github.dorvale.DORVALE --object-path /DORVALE \
        --method io.github.dorvale.Port.Quit >/dev/null || fail "Quit was not answered"
else
    fail "Dorvale never opened its scripting port"
    kill "$dorvale"
fi
wait "$dorvale" || fail "Dorvale ended with status $?: $(cat "$work/dorvale.log")"
dorvale=
# A save would replace the file: the same inode shows that nothing was written.
[ "$(stat -c %i -- "$list")" = "$inode_before" ] || fail "Dorvale rewrote an unchanged list"
cmp -s "$list" "$work/devlist.before" || fail "Dorvale changed the list it read"
[ ! -e "$work/bin" ] || fail "Dorvale wrote into its working directory"
[ ! -e "$own_list" ] || fail "Dorvale wrote an unchanged list to $own_list"

# --- A reinstall keeps the list byte for byte, whatever it holds.
printf 'NAS\n00:11:22:33:44:55\nno newline at the end\t\xff' >"$list"
cp -- "$list" "$work/devlist.before"
install_build "$prefix"
cmp -s "$list" "$work/devlist.before" || fail "the reinstall changed bin/devlist"

# --- Uninstalling takes everything but the list; --purge takes the list and its folder.
uninstall="$source/scripts/uninstall.sh"
"$uninstall" --prefix "$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "uninstall.sh failed: $(cat "$work/uninstall.log")"
left="$(cd "$HOME" && find . ! -type d)"
[ "$left" = ./.local/lib/dorvale/bin/devlist ] || fail "uninstall.sh left more or less than the list: $left"
cmp -s "$list" "$work/devlist.before" || fail "uninstall.sh did not keep bin/devlist"
if "$uninstall" --prefix "$prefix" >"$work/uninstall.log" 2>&1; then
    fail "uninstall.sh succeeded on a prefix holding only a list"
fi
grep -q "no Dorvale install in $prefix" "$work/uninstall.log" || fail "uninstall.sh did not say so: $(cat "$work/uninstall.log")"
"$uninstall" --prefix "$prefix" --purge >"$work/uninstall.log" 2>&1 ||
    fail "uninstall.sh --purge failed: $(cat "$work/uninstall.log")"
[ ! -e "$folder" ] || fail "uninstall.sh --purge left $folder"
if "$uninstall" --prefix "$prefix" --purge >"$work/uninstall.log" 2>&1; then
    fail "uninstall.sh --purge succeeded on an empty prefix"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install layout, start through the link, reinstall and uninstall all as expected"
