#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Removes what `cmake --install` put below a prefix, in the standard layout:
#   PREFIX/lib/dorvale/      the program folder: Dorvale, WakeOnLAN, bin/sleep, Dorvale.guide,
#                            catalogs/ (translations and their help files)
#   PREFIX/bin/              the links Dorvale and WakeOnLAN
#   PREFIX/share/            the desktop entry, icons, metainfo, man pages, bash completion
# A list kept in the program folder (bin/devlist) stays, and with it the folder, unless --purge
# is given. The lists users keep in their own data folders are theirs and are never touched.
set -euo pipefail

usage() {
    cat <<USAGE
Usage: $(basename "$0") [--prefix DIR] [--purge]

Removes Dorvale installed with cmake --install below DIR, in the standard layout
(DIR/lib/dorvale, DIR/bin, DIR/share). A Debian package is removed with apt instead.

  --prefix DIR  the prefix Dorvale was installed with (default: /usr/local)
  --purge       remove the list kept in the program folder (DIR/lib/dorvale/bin/devlist)
                and the copies saved beside it as well
USAGE
}

prefix=/usr/local
purge=false
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) [ $# -ge 2 ] || { usage >&2; exit 2; }; prefix="$2"; shift 2 ;;
        --prefix=*) prefix="${1#--prefix=}"; shift ;;
        --purge) purge=true; shift ;;
        -h|--help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
done
[ "$prefix" = / ] || prefix="${prefix%/}"

app_id=io.github.dorvale.Dorvale
folder="$prefix/lib/dorvale"
bin="$prefix/bin"
share="$prefix/share"
programs=(Dorvale WakeOnLAN)

# Files of a Debian package are the package manager's to remove.
for file in "$folder/Dorvale" "$folder/WakeOnLAN"; do
    if command -v dpkg-query >/dev/null && owner="$(dpkg-query -S -- "$file" 2>/dev/null)"; then
        echo "$(basename "$0"): $file belongs to the Debian package ${owner%%:*}; remove it with: apt-get remove ${owner%%:*}" >&2
        exit 1
    fi
done

installed=("$folder/Dorvale" "$folder/WakeOnLAN" "$folder/Dorvale.guide" "$folder/bin/sleep"
    "$folder/installed"
    "$share/applications/$app_id.desktop" "$share/metainfo/$app_id.metainfo.xml"
    "$share/icons/hicolor/scalable/apps/$app_id.svg"
    "$share/man/man1/Dorvale.1" "$share/man/man1/WakeOnLAN.1"
    "$share/bash-completion/completions/WakeOnLAN")
for size in 16 32 48 64 128 256; do
    installed+=("$share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
if [ -d "$folder/catalogs" ]; then
    while IFS= read -r -d '' catalog; do
        installed+=("$catalog")
    done < <(find "$folder/catalogs" \( -name dorvale.catalog -o -name Dorvale.guide \) -print0)
fi
# The links, only while they still lead into this program folder.
for name in "${programs[@]}"; do
    link="$bin/$name"
    if [ -L "$link" ] && [ "$(realpath -m -- "$link")" = "$(realpath -m -- "$folder/$name")" ]; then
        installed+=("$link")
    fi
done

# The list and what a save leaves beside it: copies (of this run's list, of another program's,
# of one that could not be read), and the temporary file of a save that never finished.
lists=()
for file in "$folder/bin/devlist" "$folder"/bin/devlist.this-run.* "$folder"/bin/devlist.replaced.* \
    "$folder"/bin/devlist.unreadable.* "$folder"/bin/.devlist.*.tmp; do
    if [ -e "$file" ] || [ -L "$file" ]; then
        lists+=("$file")
    fi
done

present=()
for file in "${installed[@]}"; do
    if [ -e "$file" ] || [ -L "$file" ]; then
        present+=("$file")
    fi
done
if [ ${#present[@]} -eq 0 ] && { ! $purge || [ ${#lists[@]} -eq 0 ]; }; then
    echo "$(basename "$0"): no Dorvale install in $prefix (nothing in $folder, $bin or $share)" >&2
    [ ${#lists[@]} -eq 0 ] || echo "Only the list is left in $folder/bin (--purge removes it)." >&2
    exit 1
fi

remove() {
    local file
    for file in "$@"; do
        rm -f -- "$file"
        echo "Removed: $file"
    done
}
[ ${#present[@]} -eq 0 ] || remove "${present[@]}"
if $purge && [ ${#lists[@]} -ne 0 ]; then
    remove "${lists[@]}"
fi

# The program folder's own folders go once empty; the shared ones under share/ stay.
if [ -d "$folder/catalogs" ]; then
    find "$folder/catalogs" -depth -type d -empty -delete
fi
for dir in "$folder/bin" "$folder"; do
    [ -d "$dir" ] && rmdir --ignore-fail-on-non-empty -- "$dir"
done

if [ -e "$folder/bin/devlist" ]; then
    echo "Kept the device list $folder/bin/devlist (--purge removes it)."
fi
