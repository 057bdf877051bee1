# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the WakeOnLAN benchmarks. Every packet goes to 127.0.0.1, or, in
# the scripts that source netns.sh, stays in a network namespace of their own.
#   BUILD=<build dir> (default: build at the top of the source tree)
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD="${BUILD:-$ROOT/build}"
WOL="$BUILD/WakeOnLAN"
LOOP="$BUILD/bench/wol-bench-sendmmsg"
RESULTS="${RESULTS:-$BUILD/bench/wakeonlan-results}"
TARGET=127.0.0.1   # the only address these scripts ever send to

# No configuration file may send elsewhere: read none.
export WAKEONLAN_CONFIG=/dev/null

need() {
    command -v "$1" >/dev/null 2>&1 || {
        echo "$1 is missing: $2" >&2
        exit 1
    }
}
need hyperfine "apt-get install hyperfine"
need wakeonlan "apt-get install wakeonlan (Debian's, the comparison)"
[ -x "$WOL" ] || { echo "no $WOL: build the WakeOnLAN target first" >&2; exit 1; }
mkdir -p "$RESULTS"
