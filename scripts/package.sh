#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source package and the packages dorvale and dorvale-wakeonlan from the files
# of this checkout (those git tracks, and new ones it does not ignore: never a build folder), in
# a copy of their own, and checks them all with lintian when it is installed.
#
#   scripts/package.sh [OUTPUT_DIR]    the packages go to OUTPUT_DIR (default: build-deb/)
#
# Needs dpkg-dev, debhelper and the build dependencies of debian/control (scripts/setup.sh
# installs them all); no root.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
output=$(realpath -m -- "${1:-$root/build-deb}")

if ! command -v dpkg-buildpackage >/dev/null; then
    echo "$(basename "$0"): dpkg-buildpackage is missing (Debian: dpkg-dev, debhelper)" >&2
    exit 1
fi

version=$(cd "$root" && dpkg-parsechangelog -S Version)
# A native package: the changelog's version is the program's (debian/README.source).
program_version=$(sed -n 's/^project(Dorvale VERSION \([^ ]*\) .*/\1/p' "$root/CMakeLists.txt")
if [ "$version" != "$program_version" ]; then
    echo "$(basename "$0"): debian/changelog names $version, CMakeLists.txt $program_version" >&2
    exit 1
fi
source="$output/dorvale-$version"
rm -rf -- "$output"
mkdir -p -- "$source"
# A clean tree: only the project's files, whatever was built in the checkout.
project_files() {
    if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$root" ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do [ -e "$root/$file" ] && printf '%s\0' "$file"; done
    else
        (cd "$root" && find . -path './build*' -prune -o -path ./.git -prune -o ! -type d -print0)
    fi
}
project_files | (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$source"

(cd "$source" && dpkg-buildpackage -us -uc)
rm -rf -- "$source"

changes=("$output"/dorvale_"${version}"_*.changes)
if command -v lintian >/dev/null; then
    # Errors and warnings fail the build; those the packages accept are overridden, with the
    # reason, in debian/*.lintian-overrides.
    lintian --fail-on error,warning --info "${changes[@]}"
else
    echo "lintian is not installed: the packages were not checked (Debian: lintian)"
fi
echo "Built: $(cd "$output" && ls -- *.deb)"
echo "Install with: apt-get install $output/dorvale_${version}_$(dpkg --print-architecture).deb $output/dorvale-wakeonlan_${version}_$(dpkg --print-architecture).deb"
