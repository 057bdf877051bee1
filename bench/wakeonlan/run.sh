#!/usr/bin/env bash
# Runs every WakeOnLAN benchmark; results go to $RESULTS (markdown and JSON).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$HERE/one-wake.sh"
"$HERE/many-macs.sh"
"$HERE/memory.sh"
