#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Dorvale's Wake up on a device whose WakeOnLAN configuration section names a relay: the real
# program (offscreen) and the real WakeOnLAN in namespace "away", the real OpenSSH server in
# "home", and the device's listener in "target" (tests/support/netns/relay_network.sh).
# Usage: relay_wake_test.sh WAKEONLAN RELAY_WAKE_STEP SUPPORT_DIR
relay_wakeonlan=$(realpath "$1")
step=$(realpath "$2")
. "$3/relay_network.sh"

relay_start_listener
# Dorvale runs `WakeOnLAN 00:1a:2b:3c:4d:5e` and nothing more: the section says the rest.
printf 'count = 1\n[00:1a:2b:3c:4d:5e]\nvia = home\nvia-interface = h-target\n' >"$relay_dir/dorvale.conf"
before=$(relay_connections)
in_away env PATH="$relay_bin:$PATH" WAKEONLAN_CONFIG="$relay_dir/dorvale.conf" \
    QT_QPA_PLATFORM=offscreen RELAY_ENTRY="Office| 00:1a:2b:3c:4d:5e" "$step" ||
    { echo "FAIL: the Wake up step failed"; exit 1; }
got=$(relay_packets 1)
[ "$got" = "$(relay_magic 00:1a:2b:3c:4d:5e)" ] || { echo "FAIL: the device got: $got"; exit 1; }
[ $(($(relay_connections) - before)) = 1 ] || { echo "FAIL: the wake did not go through sshd"; exit 1; }
echo "Dorvale woke the device through the relay"
