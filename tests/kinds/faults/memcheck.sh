#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program under Valgrind's memcheck: any invalid access, any use of an uninitialised value
# and any leak (definite or possible) that valgrind.supp does not put down to a system library
# makes the run fail with status 99; otherwise the program's own status is returned.
#
#   tests/kinds/faults/memcheck.sh PROGRAM [ARGUMENT...]
#
# The program must be of a build without AddressSanitizer.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec valgrind --quiet --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=definite,possible --errors-for-leak-kinds=definite,possible \
    --track-origins=yes --num-callers=40 --suppressions="$here/valgrind.supp" "$@"
