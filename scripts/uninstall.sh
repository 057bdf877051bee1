#!/bin/bash
# Removes what `cmake --install` put in place for Dorvale: the program folder's installed
# files, the desktop entry, icons and metainfo, the man pages and the ~/.local/bin links.
# The device list (bin/devlist in the program folder) stays, and with it the folder,
# unless --purge is given.
set -euo pipefail

usage() {
    cat <<USAGE
Usage: $(basename "$0") [--prefix DIR] [--purge]

  --prefix DIR  the program folder Dorvale was installed into
                (default: \$HOME/.local/opt/dorvale)
  --purge       remove the device list bin/devlist as well
USAGE
}

prefix="${HOME:?HOME is not set}/.local/opt/dorvale"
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
prefix="${prefix%/}"

app_id=io.github.dorvale.Dorvale
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"

remove() {
    local file
    for file in "$@"; do
        if [ -e "$file" ] || [ -L "$file" ]; then
            rm -f -- "$file"
            echo "Removed: $file"
        fi
    done
}

# Folders go only once empty, so whatever else the user keeps in them stays.
remove_empty_folders() {
    local folder
    for folder in "$@"; do
        [ -d "$folder" ] && rmdir --ignore-fail-on-non-empty -- "$folder"
    done
    return 0
}

# The links, if they still lead into this program folder.
for name in Dorvale WakeOnLAN; do
    link="$HOME/.local/bin/$name"
    if [ -L "$link" ] && [ "$(readlink -- "$link")" = "$prefix/$name" ]; then
        remove "$link"
    fi
done

remove "$data_home/applications/$app_id.desktop" \
       "$data_home/metainfo/$app_id.metainfo.xml" \
       "$data_home/icons/hicolor/scalable/apps/$app_id.svg"
for size in 16 32 48 64 128 256; do
    remove "$data_home/icons/hicolor/${size}x$size/apps/$app_id.png"
done
remove "$HOME/.local/share/man/man1/WakeOnLAN.1"

if [ -d "$prefix/catalogs" ]; then
    while IFS= read -r -d '' catalog; do
        remove "$catalog"
    done < <(find "$prefix/catalogs" -mindepth 2 -maxdepth 2 \( -name dorvale.catalog -o -name Dorvale.guide \) -print0)
    find "$prefix/catalogs" -depth -type d -empty -delete
fi
remove "$prefix/Dorvale" "$prefix/WakeOnLAN" "$prefix/Dorvale.guide" \
       "$prefix/bin/sleep" "$prefix/man/man1/WakeOnLAN.1"
if $purge; then
    # The list and the temporary files of a save that never finished.
    remove "$prefix/bin/devlist" "$prefix"/bin/.devlist.*.tmp
fi
remove_empty_folders "$prefix/man/man1" "$prefix/man" "$prefix/bin" "$prefix"

if [ -e "$prefix/bin/devlist" ]; then
    echo "Kept the device list $prefix/bin/devlist (--purge removes it)."
fi
