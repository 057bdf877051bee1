#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The long run: every target, all at the same time, for RUNS executions each (default ten
# million). Unlike run.sh it goes on after a finding (libFuzzer's fork mode), so that one run
# reports everything; each finding is kept in BUILD_DIR/fuzz-findings/<target>/.
#
#   fuzz/run-long.sh [BUILD_DIR [TARGET...]]     RUNS=... in the environment to change the count
#
# Takes about an hour on eight cores: the list file target saves a file for every input (a few
# thousand a second), so it runs as four jobs; the others as one each.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

runs=${RUNS:-10000000}
build_dir=$(realpath -m "${1:-$root/build-fuzz}")
shift $(($# > 0 ? 1 : 0))
select_targets "$@"

build_fuzz_targets "$build_dir"
pids=()
for entry in "${targets[@]}"; do
    jobs=1
    [[ ${entry%%:*} == fuzz_list_file ]] && jobs=4
    start_target "$build_dir" "$entry" -runs="$runs" -fork=$jobs -ignore_crashes=1
done
wait_targets "$build_dir"
