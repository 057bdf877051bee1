#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every WakeOnLAN benchmark; results go to $RESULTS (markdown and JSON).
# The last four make network namespaces of their own, so they need root.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$HERE/one-wake.sh"
"$HERE/many-macs.sh"
"$HERE/memory.sh"
"$HERE/unicast.sh"
"$HERE/scale.sh"
"$HERE/ethers.sh"
"$HERE/endless.sh"
"$HERE/relay.sh"
