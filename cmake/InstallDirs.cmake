# SPDX-License-Identifier: GPL-3.0-or-later
# Where an install puts things, below CMAKE_INSTALL_PREFIX (CMake's default: /usr/local).
#
# The program folder holds Dorvale, WakeOnLAN, bin/sleep, Dorvale.guide and catalogs/. It is
# not a folder on PATH: its bin/ holds the icon, named like a system command. The two programs
# reach PATH as links in the standard bin folder; the desktop entry, icons, metainfo, man pages
# and completion go to the standard data folders.

include(GNUInstallDirs)

# The desktop entry's name, and with it the icons', the metainfo's and the windows' app id.
set(DORVALE_APP_ID io.github.dorvale.Dorvale)

# Not CMAKE_INSTALL_LIBDIR: that is the multiarch folder of shared libraries on Debian, and the
# program folder is the program's own.
set(DORVALE_INSTALL_PROGRAMDIR "lib/dorvale" CACHE STRING
    "Dorvale's program folder, relative to the install prefix")
if(IS_ABSOLUTE "${DORVALE_INSTALL_PROGRAMDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    message(FATAL_ERROR "DORVALE_INSTALL_PROGRAMDIR and CMAKE_INSTALL_BINDIR must be relative "
                        "to the prefix, so that the whole install moves with --prefix and DESTDIR")
endif()

# The links in bin/ lead to the program folder by a relative path, so they still hold when the
# tree is installed with DESTDIR and moved into place, or the prefix is mounted elsewhere.
file(RELATIVE_PATH DORVALE_BIN_TO_PROGRAMDIR "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${DORVALE_INSTALL_PROGRAMDIR}")
