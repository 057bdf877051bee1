// SPDX-License-Identifier: GPL-3.0-or-later
// WakeOnLAN: wakes devices with a magic packet. Everything is in the wol library.
#include "wol/Command.h"

int main(int argc, char** argv) {
    return wol::RunCommand(argc, argv);
}
