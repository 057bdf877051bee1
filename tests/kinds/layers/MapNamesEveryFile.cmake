# SPDX-License-Identifier: GPL-3.0-or-later
# Keeps the map of the code, docs/architecture.md, naming every source file of the program and
# the command, so that a newcomer finds each file's room there:
#
#   cmake [-DSOURCE_ROOT=<tree>] -P MapNamesEveryFile.cmake
#
# Refuses a source or header under lib/, src/ or tools/ whose name the map does not mention (as a
# name of its own, not as the tail of a longer one), and a file that the map's section "Every
# file's room" names but that is not there (renamed or gone).

cmake_minimum_required(VERSION 3.25)

get_filename_component(project_root ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
if(NOT DEFINED SOURCE_ROOT)
    set(SOURCE_ROOT ${project_root})
endif()
set(map_file docs/architecture.md)
file(READ ${SOURCE_ROOT}/${map_file} map)

set(globs "")
foreach(folder IN ITEMS lib src tools)
    foreach(extension IN ITEMS cpp h inc h.in)
        list(APPEND globs ${SOURCE_ROOT}/${folder}/*.${extension})
    endforeach()
endforeach()
file(GLOB_RECURSE files RELATIVE ${SOURCE_ROOT} ${globs})
list(SORT files)

# A name stands on its own where no letter, digit or "_" touches it before, and none (nor a
# further extension) after it: "Text.h" is not named by "FillText.h" or "Text.h.in".
set(unnamed "")
foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    string(REPLACE "." "\\." pattern ${name})
    if(NOT map MATCHES "(^|[^A-Za-z0-9_])${pattern}([^A-Za-z0-9_.]|\\.[^A-Za-z0-9_]|\\.?$)")
        list(APPEND unnamed ${file})
    endif()
endforeach()

# The files the section names, by their name or the tail of their path (`devices/ListFile.h`).
set(missing "")
string(FIND "${map}" "\n## Every file's room" section_start)
if(section_start LESS 0)
    message(FATAL_ERROR "${map_file} has no section \"## Every file's room\"")
endif()
math(EXPR section_start "${section_start} + 1")
string(SUBSTRING "${map}" ${section_start} -1 section)
string(FIND "${section}" "\n## " section_end)
if(section_end GREATER 0)
    string(SUBSTRING "${section}" 0 ${section_end} section)
endif()
string(REGEX MATCHALL "`[A-Za-z0-9_./]+\\.(cpp|h|inc|h\\.in)`" named "${section}")
list(REMOVE_DUPLICATES named)
foreach(quoted IN LISTS named)
    string(REPLACE "`" "" tail ${quoted})
    string(REPLACE "." "\\." tail_pattern ${tail})
    set(found FALSE)
    foreach(file IN LISTS files)
        if(file MATCHES "(^|/)${tail_pattern}$")
            set(found TRUE)
            break()
        endif()
    endforeach()
    if(NOT found)
        list(APPEND missing ${tail})
    endif()
endforeach()

list(LENGTH files checked)
if(unnamed OR missing)
    set(report "")
    if(unnamed)
        list(JOIN unnamed "\n  " shown)
        string(APPEND report "${map_file} does not name these source files; give each a line "
                             "under its folder in \"Every file's room\":\n  ${shown}\n")
    endif()
    if(missing)
        list(JOIN missing "\n  " shown)
        string(APPEND report "${map_file}, \"Every file's room\", names files that are not in "
                             "lib/, src/ or tools/:\n  ${shown}\n")
    endif()
    message(FATAL_ERROR "${report}")
endif()
message(STATUS "${map_file} names all ${checked} source files")
