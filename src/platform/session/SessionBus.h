// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Where no session bus is given, the D-Bus library starts a bus of its own the first time
// anything in the process looks for one (dbus-launch, for the X display), and that bus stays
// running after the program has ended. Called before anything looks: with no address given,
// the user's bus at $XDG_RUNTIME_DIR/bus is named where it is there and the user owns it and its
// folder, as the library would find it, and otherwise an address of no bus, which every look finds
// unusable at once. Programs that this process starts see the same.
void KeepToTheUsersSessionBus();

// Whether the address given tells at once that there is no session bus: the address of no
// bus, or a socket file that is not there. Knowing it spares starting the bus machinery and
// its thread.
bool NoSessionBus();

}  // namespace platform
