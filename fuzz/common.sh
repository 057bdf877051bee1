# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by run.sh and run-long.sh: the fuzz targets with their corpus folders, and the build.
# Sourced, not run.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# target:folder under fuzz/
targets=(
    fuzz_list_file:list_file
    fuzz_bounded_text:bounded_text
    fuzz_entry_split:entry_split
    fuzz_guide:help
    fuzz_wol_mac:wol_mac
    fuzz_wol_hosts:wol_hosts
    fuzz_wol_config:wol_config
    fuzz_wol_command_line:wol_command_line
)

# Keeps only the targets named (all when none is).
select_targets() {
    [[ $# -eq 0 ]] && return 0
    local kept=()
    for entry in "${targets[@]}"; do
        for name in "$@"; do
            [[ ${entry%%:*} == "$name" ]] && kept+=("$entry")
        done
    done
    if [[ ${#kept[@]} -ne $# ]]; then
        echo "unknown target among: $* (known: ${targets[*]%%:*})" >&2
        exit 2
    fi
    targets=("${kept[@]}")
}

# Configures the clang fuzz build in $1 when it is not configured yet, then builds only the fuzz
# targets (and what they link).
build_fuzz_targets() {
    local build_dir=$1
    if [[ ! -f $build_dir/build.ninja ]]; then
        CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVALE_FUZZ=ON -DDORVALE_TESTS=OFF \
            -DDORVALE_BENCH=OFF -DDORVALE_WERROR="${DORVALE_WERROR:-OFF}" >/dev/null
    fi
    local names=()
    for entry in "${targets[@]}"; do
        names+=("${entry%%:*}")
    done
    ninja -C "$build_dir" "${names[@]}"
}

# The seeds of fuzz/<folder>/corpus in $2: the files as they are, and each NAME.escaped, whose
# text spells bytes that look like a program or some other binary as printf escapes (\xHH), as
# the bytes NAME.
place_seeds() {
    local corpus=$1 seeds=$2 file
    rm -rf "$seeds"
    mkdir -p "$seeds"
    cp -- "$corpus"/* "$seeds/"
    for file in "$seeds"/*.escaped; do
        [[ -e $file ]] || continue
        printf '%b' "$(<"$file")" >"${file%.escaped}"
        rm -- "$file"
    done
}

# Runs one target in the background with its seeds; new inputs go to a scratch corpus in the
# build folder, findings to $build_dir/fuzz-findings/<target>/. Extra libFuzzer flags follow.
start_target() {
    local build_dir=$1 entry=$2
    shift 2
    local name=${entry%%:*} folder=${entry#*:}
    local scratch=$build_dir/fuzz-corpus/$name findings=$build_dir/fuzz-findings/$name
    local seeds=$build_dir/fuzz-seeds/$name
    rm -rf "$findings"
    mkdir -p "$scratch" "$findings"
    place_seeds "$root/fuzz/$folder/corpus" "$seeds"
    "$build_dir/$name" "$@" -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$scratch" "$seeds" >"$build_dir/fuzz-findings/$name.log" 2>&1 &
    pids+=($!)
}

# Waits for every started target; prints a line per target and returns non-zero when any of
# them found something (or failed to run).
wait_targets() {
    local build_dir=$1 status=0 i=0
    for entry in "${targets[@]}"; do
        local name=${entry%%:*}
        local log=$build_dir/fuzz-findings/$name.log
        local runs
        if wait "${pids[$i]}" && [[ -z $(ls -A "$build_dir/fuzz-findings/$name") ]]; then
            runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 |
                grep -o '[0-9]*$' || true)
            if [[ -z $runs ]]; then  # fork mode prints progress lines only
                runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
            fi
            echo "$name: ok, ${runs:-?} runs"
        else
            echo "$name: FOUND SOMETHING (log: $log)"
            ls "$build_dir/fuzz-findings/$name" | sed 's/^/    /'
            grep -m3 -E 'check failed|ERROR: |SUMMARY' "$log" | sed 's/^/    /'
            status=1
        fi
        i=$((i + 1))
    done
    return $status
}
