# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of Dorvale and of its wake command, lowest first, and what each may use.
#
# This table is the one statement of the layer order. The build reads it: each layer's library
# exposes only its own include root (<folder>/include) and links exactly the layers named here,
# so a header of any other layer is not on its include path. The test `layers.CheckLayers`
# (tests/kinds/layers/CheckLayers.cmake) reads it too, and refuses any include in a layer's folder
# that names a header of a layer it may not use, also one that a transitive link would let
# through, and any Qt include outside the platform layer or in its public headers.
#
# The device entry's format (src/devices/entry) is a layer of its own at the bottom, below the
# platform, so that the wake command may read the list file by the program's rule. The model of
# the device list (src/devices/store: the entry store and its lines) is one too, so that the
# platform's list view shows the device layer's own store.
#
# The texts (src/texts: the table of texts by id, the fixed and version texts) sit below the
# platform, so that the toolkit's own windows, the tray and the layers above show texts of the
# one table; the platform owns the catalog and the lookup.
#
#             layer     target            folder            may use
dorvale_layer(utf8      dorvale_utf8      lib/utf8)
dorvale_layer(mac       dorvale_mac       lib/mac)
dorvale_layer(entry     dorvale_entry     src/devices/entry utf8)
dorvale_layer(store     dorvale_store     src/devices/store)
dorvale_layer(wol       wol               tools/wakeonlan   utf8 mac entry)
dorvale_layer(texts     dorvale_texts     src/texts)
dorvale_layer(platform  dorvale_platform  src/platform      utf8 store texts)   # and Qt, privately
dorvale_layer(devices   dorvale_devices   src/devices       entry store platform texts)
dorvale_layer(ui        dorvale_ui        src/ui            entry platform texts mac)
dorvale_layer(actions   dorvale_actions   src/actions       entry platform devices ui)
dorvale_layer(shell     dorvale_shell     src/shell         platform texts devices ui actions)

# The only layer that may include Qt.
set(DORVALE_QT_LAYER platform)
