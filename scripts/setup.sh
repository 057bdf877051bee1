#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and then runs Dorvale or its test suite.
#
#   scripts/setup.sh run     install what is missing, build, start Dorvale
#   scripts/setup.sh test    install what is missing, build, run every test
#   scripts/setup.sh build   install what is missing and build
#
# Settings, from the environment:
#   DORVALE_BUILD_DIR   the build folder (default: build, or build-asan with DORVALE_SANITIZE=ON)
#   DORVALE_SANITIZE    ON builds with AddressSanitizer and UndefinedBehaviorSanitizer
#   DORVALE_WERROR      ON treats compiler warnings as errors
#   DORVALE_BENCH       OFF leaves the benchmark programs out of the build
set -euo pipefail

action=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sanitize=${DORVALE_SANITIZE:-OFF}
werror=${DORVALE_WERROR:-OFF}
bench=${DORVALE_BENCH:-ON}
if [[ $sanitize == ON ]]; then default_dir=$root/build-asan; else default_dir=$root/build; fi
build_dir=${DORVALE_BUILD_DIR:-$default_dir}

# Everything the build, the program and the tests need, from Debian.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev libxxhash-dev libfontconfig-dev
    fonts-dejavu-core dbus libglib2.0-bin desktop-file-utils appstream valgrind
    iproute2
    # WakeOnLAN --via: the real OpenSSH client and server of the relay tests and benchmark.
    openssh-client openssh-server
    qt6-translations-l10n
    xvfb openbox xdotool x11-utils
    # The Wayland test: a headless compositor and Qt's plugin for it.
    weston qt6-wayland
    # The screen reader test: the accessibility bus and registry, read through pyatspi.
    at-spi2-core python3-pyatspi
    # dbus-launch: the bus the D-Bus library would start of its own, which a test makes sure
    # Dorvale never leaves behind.
    dbus-x11
    # The wake from the tray through a real tray host, and the notice after a wake through a
    # real notification server, watched with dbus-monitor (dbus-bin, with dbus).
    tint2 dunst
    # The command's benchmarks: timing, peak memory, and Debian's wakeonlan to
    # compare with (run only towards 127.0.0.1).
    hyperfine time wakeonlan
    # The start-up benchmark's summary.
    jq
    # The install test's man page check and the command's completion test.
    groff man-db bash-completion
    # The Debian packages (scripts/package.sh, which also needs what debian/control names,
    # installed below) and their check.
    dpkg-dev debhelper fakeroot lintian
    # The fresh-root check (scripts/fresh-root-check.sh): a minimal Debian, and a clone in it.
    debootstrap git
)

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
updated=0
apt_get() {
    if [[ $updated -eq 0 ]]; then
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
        updated=1
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"
}

install_missing() {
    local missing=()
    for package in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [[ ${#missing[@]} -gt 0 ]]; then
        echo "Installing: ${missing[*]}"
        apt_get install -y -q --no-install-recommends "${missing[@]}"
    fi
    # The build dependencies of the Debian packages come from debian/control alone, with
    # build-essential, which dpkg-buildpackage needs as well.
    if ! (cd "$root" && dpkg-checkbuilddeps) >/dev/null 2>&1; then
        echo "Installing the build dependencies of debian/control"
        apt_get build-dep -y -q --no-install-recommends "$root"
    fi
}

build() {
    local build_type=RelWithDebInfo
    [[ $sanitize == ON ]] && build_type=Debug
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=$build_type \
        -DDORVALE_SANITIZE="$sanitize" -DDORVALE_WERROR="$werror" -DDORVALE_BENCH="$bench" \
        -DDORVALE_TESTS=ON
    cmake --build "$build_dir"
}

# The whole suite at once. A test that fails now and then (one that races its window manager
# on a loaded machine, say) is named and run again alone, up to three times; the suite passes
# with a warning that names it when one of those runs passes, and fails when all of them fail.
run_tests() {
    ctest --output-on-failure -j "$(nproc)" && return 0
    local attempt
    for attempt in 1 2 3; do
        echo "== the failed tests once more, one at a time ($attempt of 3)"
        if ctest --rerun-failed --output-on-failure; then
            echo "WARNING: the tests named above failed, then passed when run again alone:" \
                "they fail now and then" >&2
            return 0
        fi
    done
    return 1
}

install_missing
build
case $action in
    run) exec "$build_dir/Dorvale" ;;
    test) cd "$build_dir" && run_tests ;;
    build) ;;
    *) echo "usage: $0 run|test|build" >&2; exit 2 ;;
esac
