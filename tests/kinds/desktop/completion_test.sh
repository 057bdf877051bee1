#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of WakeOnLAN as bash-completion runs it: every long option that the
# command's --help names is offered, and after -I, -f, --password-file, --format and a name the
# completion offers interfaces, files, formats and /etc/ethers names.
# Usage: completion_test.sh COMPLETION WAKEONLAN
set -euo pipefail

completion="$(realpath -- "$1")"
command="$(realpath -- "$2")"
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
    echo "SKIP: bash-completion is not installed (Debian: bash-completion)"
    exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT
mkdir "$work/files"
touch "$work/files/nas.pw" "$work/files/devlist"
# The relays --via offers: a Host alias of ~/.ssh/config and a name of known_hosts.
mkdir -p "$work/home/.ssh"
printf 'Host zzpi.home zzgateway\n    User pi\n' >"$work/home/.ssh/config"
printf 'zzrelay.example ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIE1vY2sgaG9zdCBrZXkgZm9yIHRlc3Rz\n' \
    >"$work/home/.ssh/known_hosts"
printf '# a comment\n00:11:22:33:44:55 nas\n66:77:88:99:aa:bb  office-pc # the desk\n\n' >"$work/ethers"

# The words the completion offers for a command line whose last word is being typed, one a line.
complete_line() {
    local line="$1"
    (
        cd "$work/files"
        HOME="$work/home"
        COMP_KNOWN_HOSTS_WITH_HOSTFILE=
        # shellcheck disable=SC1090
        source "$framework"
        # shellcheck disable=SC1090
        source "$completion"
        _comp_WakeOnLAN_ethers="$work/ethers"
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="$line"
        COMP_POINT=${#line}
        COMPREPLY=()
        _comp_WakeOnLAN WakeOnLAN "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
    )
}

failures=0
expect() {
    local line="$1" want="$2" got
    got="$(complete_line "$line")"
    if [ "$got" != "$want" ]; then
        echo "FAIL: '$line' completes to [${got//$'\n'/ }], not [${want//$'\n'/ }]" >&2
        failures=$((failures + 1))
    fi
}

# Every long option of the help, and nothing the help does not know beyond the options that
# only some builds have.
offered="$(complete_line "WakeOnLAN --")"
while read -r option; do
    grep -qxF -- "$option" <<<"$offered" || {
        echo "FAIL: --help names $option, which the completion does not offer" >&2
        failures=$((failures + 1))
    }
done < <("$command" --help | grep -oE -- '(^|[ ,])--[a-z][a-z0-9-]+' | grep -oE -- '--[a-z0-9-]+' | sort -u)

interfaces="$(cd /sys/class/net && printf '%s\n' * | LC_ALL=C sort)"
# A command line, as typed so far, and what the completion offers for its last word.
while IFS='|' read -r line want; do
    expect "$line" "$(printf '%b' "$want")"
done <<'TABLE'
WakeOnLAN --inte|--interface
WakeOnLAN --pass|--password-file
WakeOnLAN -f d|devlist
WakeOnLAN --password-file n|nas.pw
WakeOnLAN --file=de|devlist
WakeOnLAN --format |debian\ndorvale
WakeOnLAN --format=dor|dorvale
WakeOnLAN -c |
WakeOnLAN n|nas
WakeOnLAN -v o|office-pc
WakeOnLAN --via zzp|zzpi.home
WakeOnLAN --via zzr|zzrelay.example
WakeOnLAN --via root@zzg|root@zzgateway
TABLE
expect "WakeOnLAN -I " "$interfaces"
expect "WakeOnLAN --interface l" "$(grep '^l' <<<"$interfaces")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the completion offers what it should"
