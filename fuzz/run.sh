#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) and runs every one of them at the same
# time for SECONDS each, starting from its seed corpus in fuzz/<folder>/corpus.
#
#   fuzz/run.sh SECONDS [BUILD_DIR]     (BUILD_DIR: default build-fuzz)
#
# Exits non-zero when any target finds an input that breaks one of its checks; the input is in
# BUILD_DIR/fuzz-findings/<target>/, the log beside it. Add it to the corpus once it is fixed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS [BUILD_DIR]" >&2
    exit 2
fi
seconds=$1
build_dir=$(realpath -m "${2:-$root/build-fuzz}")

build_fuzz_targets "$build_dir"
pids=()
for entry in "${targets[@]}"; do
    start_target "$build_dir" "$entry" -max_total_time="$seconds"
done
wait_targets "$build_dir"
