#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time and peak memory of Dorvale against a bare Qt window, both
# offscreen: with an empty list, and with a list of a million devices.
#
#   bench/startup/startup.sh [build-dir]
#
# Dorvale starts in a program folder like the installed one: the program icon bin/sleep, the help
# file and a catalog (BENCH_LANGUAGE, default de). The build tree's catalog folder of that
# language is used (the catalog and its help file); without one, the script makes a catalog from
# the template catalogs/dorvale.ts with every text in place, so that every text is looked up as
# in a translated Dorvale. The empty start is measured as the default user starts it, with LANG
# C.UTF-8 and no LANGUAGE (English, the catalog left unused), and in the catalog's language
# (LANGUAGE set to it); the million devices in the catalog's language.
#
# Needs hyperfine, /usr/bin/time and jq (Debian: hyperfine, time, jq). Ends with the medians
# and the ratios that the start-up targets are set in. The cases are timed in short rounds, one
# after the other, so that a machine that speeds up or slows down over the minute moves them
# alike; and in medians, because a run that the machine interrupts is far slower than the rest
# and would move a mean.
set -euo pipefail
build=${1:-build}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent

language=${BENCH_LANGUAGE:-de}
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8
root=$(cd "$(dirname "$0")/../.." && pwd)
catalogs=$build/catalogs/$language
if [[ ! -f $catalogs/dorvale.catalog ]]; then
    # Every text of the template in place, its source text standing in for a translation.
    perl -0pe 's{<source>(.*?)</source>(.*?)<translation type="unfinished"></translation>}
                {<source>$1</source>$2<translation>$1</translation>}gs' \
        "$root/catalogs/dorvale.ts" > "$work/$language.ts"
    catalogs=$work/catalog-$language
    mkdir -p "$catalogs"
    /usr/lib/qt6/bin/lrelease -silent -idbased -nounfinished "$work/$language.ts" \
        -qm "$catalogs/dorvale.catalog"
    echo "catalog: made from the template for $language"
else
    echo "catalog: $catalogs ($(ls "$catalogs" | tr '\n' ' '))"
fi
for folder in "$work/empty" "$work/million"; do
    mkdir -p "$folder/bin" "$folder/catalogs/$language"
    cp "$build/bin/sleep" "$folder/bin/sleep"
    cp "$build/Dorvale.guide" "$folder/Dorvale.guide"
    cp "$catalogs"/* "$folder/catalogs/$language/"
done
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "Device %06d| 00:11:22:%02x:%02x:%02x\n", i, int(i / 65536) % 256, int(i / 256) % 256, i % 256 }' \
    > "$work/million/bin/devlist"
echo "list file: $(stat -c %s "$work/million/bin/devlist") bytes, $(wc -l < "$work/million/bin/devlist") lines"

# Runs every case of one comparison, ROUNDS rounds of RUNS runs each, and keeps every run's time.
rounds=${ROUNDS:-10}
runs=${RUNS:-4}
compare() {
    local name=$1
    shift
    for round in $(seq "$rounds"); do
        # Its warnings about a slow first run would repeat for every round.
        hyperfine --warmup 1 --runs "$runs" -N --style none \
            --export-json "$work/$name-$round.json" "$@" > /dev/null 2>&1 ||
            { hyperfine --warmup 0 --runs 1 -N "$@"; exit 1; }  # shows what failed
    done
    jq -s '[.[].results[]] | group_by(.command)
           | map({command: .[0].command, times: (map(.times) | add)})' \
        "$work/$name"-*.json > "$work/$name.json"
    local ms='* 1000 | . * 10 | round / 10'
    jq -r ".[] | (.times | sort) as \$t | \"\\(.command): median \\(\$t[(\$t | length) / 2 | floor] $ms) ms\
 over \\(\$t | length) runs (\\(\$t[0] $ms) to \\(\$t[-1] $ms) ms)\"" "$work/$name.json"
}

# Start, show the main window, quit through the quit id (saving the list) and release. Every
# case starts through env, so that each pays for it alike.
compare empty \
    -n "bare Qt window" "env $build/bench/startup/bare_window" \
    -n "bare Qt window with a line of text" "env $build/bench/startup/bare_window_with_text" \
    -n "Dorvale, empty list, English" "env $build/bench/startup/startup_harness $work/empty" \
    -n "Dorvale, empty list, $language" "env LANGUAGE=$language $build/bench/startup/startup_harness $work/empty"

# Start with a million devices until the main window is shown, and to the end with the save.
compare million \
    -n "bare Qt window" "env $build/bench/startup/bare_window" \
    -n "Dorvale, 1,000,000 devices, until shown" "env LANGUAGE=$language $build/bench/startup/startup_harness $work/million --shown" \
    -n "Dorvale, 1,000,000 devices, start to end with the save" "env LANGUAGE=$language $build/bench/startup/startup_harness $work/million"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
bare_kib=$(peak env "$build/bench/startup/bare_window")
empty_kib=$(peak env "$build/bench/startup/startup_harness" "$work/empty")
million_kib=$(peak env LANGUAGE="$language" "$build/bench/startup/startup_harness" "$work/million")
file_kib=$(( $(stat -c %s "$work/million/bin/devlist") / 1024 ))
echo "peak memory (KiB): bare window $bare_kib, Dorvale empty $empty_kib," \
     "Dorvale 1,000,000 $million_kib, list file $file_kib"

# The median of the named case, in milliseconds.
median() {
    jq -r --arg name "$2" '.[] | select(.command == $name) | .times | sort | .[length / 2 | floor]
                           * 1000' "$1"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
text=$(median "$work/empty.json" "bare Qt window with a line of text")
english=$(median "$work/empty.json" "Dorvale, empty list, English")
translated=$(median "$work/empty.json" "Dorvale, empty list, $language")
bare=$(median "$work/million.json" "bare Qt window")
shown=$(median "$work/million.json" "Dorvale, 1,000,000 devices, until shown")
echo
echo "medians (ms): window with text $(printf %.1f "$text"), Dorvale empty $(printf %.1f "$english")" \
     "in English, $(printf %.1f "$translated") in $language;" \
     "bare window $(printf %.1f "$bare"), 1,000,000 devices until shown $(printf %.1f "$shown")"
echo "empty list, start to end, English: $(ratio "$english" "$text") x the window with text (target 1.3)"
echo "empty list, start to end, $language:      $(ratio "$translated" "$text") x the window with text (target 1.3)"
echo "1,000,000 devices, until shown:   $(ratio "$shown" "$bare") x the bare window (target 2.5)"
echo "peak memory, 1,000,000 devices:   $million_kib KiB; the bare window plus 1.3 x the file:" \
     "$(awk -v b="$bare_kib" -v f="$file_kib" 'BEGIN { printf "%d", b + 1.3 * f }') KiB"
