# SPDX-License-Identifier: GPL-3.0-or-later
# Refuses every include that runs against the layer order of cmake/Layers.cmake.
#
#   cmake -DSOURCE_ROOT=<tree> -P CheckLayers.cmake
#
# Each source and header in a layer's folder (not in the folder of another layer nested in it)
# may include, in quotes, a header beside it or in the layer's folder itself (the layer's own),
# or a header under the include root of its own layer or of a layer it may use. Anything else is refused: a header of another layer,
# a path that climbs out with "..", a header of no layer at all, and Qt outside the platform or
# in the platform's public headers. A header name found under two layers' include roots is
# refused too.
# SOURCE_ROOT defaults to the tree this script belongs to; the test of the check points it at a
# small tree with faults of its own.

cmake_minimum_required(VERSION 3.25)

get_filename_component(project_root ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
if(NOT DEFINED SOURCE_ROOT)
    set(SOURCE_ROOT ${project_root})
endif()
include(${project_root}/cmake/LayerRules.cmake)

set(refusals "")

# Which layer owns each header under an include root; a header template "X.h.in" stands for the
# header X.h that the build makes from it. Layers may share a prefix (devices/ is the entry's,
# the store's and the device layer's), but a header is one layer's: the same name under two
# roots would make an include mean whichever comes first on the path.
foreach(layer IN LISTS DORVALE_LAYERS)
    set(root ${SOURCE_ROOT}/${DORVALE_LAYER_${layer}_FOLDER}/include)
    file(GLOB_RECURSE headers RELATIVE ${root} ${root}/*)
    foreach(header IN LISTS headers)
        set(shown ${DORVALE_LAYER_${layer}_FOLDER}/include/${header})
        string(REGEX REPLACE "\\.in$" "" header ${header})
        if(DEFINED owner_of_${header} AND NOT owner_of_${header} STREQUAL layer)
            list(APPEND refusals "${shown}: \"${header}\" is a header of ${owner_of_${header}} too")
        endif()
        set(owner_of_${header} ${layer})
    endforeach()
endforeach()

set(checked 0)
foreach(layer IN LISTS DORVALE_LAYERS)
    set(folder ${SOURCE_ROOT}/${DORVALE_LAYER_${layer}_FOLDER})
    file(GLOB_RECURSE files ${folder}/*.h ${folder}/*.cpp ${folder}/*.inc ${folder}/*.h.in)
    # Leave out the folders of layers nested in this one: their files are theirs.
    set(nested "")
    foreach(other IN LISTS DORVALE_LAYERS)
        set(other_folder ${SOURCE_ROOT}/${DORVALE_LAYER_${other}_FOLDER})
        if(NOT other STREQUAL layer AND other_folder MATCHES "^${folder}/")
            list(FILTER files EXCLUDE REGEX "^${other_folder}/")
            list(APPEND nested ${other_folder})
        endif()
    endforeach()
    set(allowed ${layer} ${DORVALE_LAYER_${layer}_USES})
    list(JOIN DORVALE_LAYER_${layer}_USES ", " uses)
    if(uses STREQUAL "")
        set(uses "no other layer")
    endif()

    foreach(file IN LISTS files)
        math(EXPR checked "${checked} + 1")
        file(RELATIVE_PATH shown ${SOURCE_ROOT} ${file})
        get_filename_component(here ${file} DIRECTORY)
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS lines)
            if(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z/_.]*)>")
                set(qt ${CMAKE_MATCH_1})
                if(NOT layer STREQUAL DORVALE_QT_LAYER)
                    list(APPEND refusals "${shown}: Qt (<${qt}>) outside the ${DORVALE_QT_LAYER} layer")
                elseif(file MATCHES "^${folder}/include/")
                    list(APPEND refusals "${shown}: Qt (<${qt}>) in a public header of the ${DORVALE_QT_LAYER} layer")
                endif()
                continue()
            endif()
            if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
                continue()
            endif()
            set(included ${CMAKE_MATCH_1})
            if(included MATCHES "(^|/)\\.\\.(/|$)")
                list(APPEND refusals "${shown}: \"${included}\" climbs out of its folder")
            elseif(EXISTS ${here}/${included} OR EXISTS ${folder}/${included})
                # A header beside the file or in the layer's folder: private to the layer, unless
                # it lies in the folder of a layer nested in this one.
                if(EXISTS ${here}/${included})
                    get_filename_component(resolved ${here}/${included} ABSOLUTE)
                else()
                    get_filename_component(resolved ${folder}/${included} ABSOLUTE)
                endif()
                foreach(other_folder IN LISTS nested)
                    if(resolved MATCHES "^${other_folder}/")
                        list(APPEND refusals "${shown}: \"${included}\" lies in another layer's folder")
                    endif()
                endforeach()
            elseif(DEFINED owner_of_${included})
                set(owner ${owner_of_${included}})
                if(NOT owner IN_LIST allowed)
                    list(APPEND refusals "${shown}: \"${included}\" belongs to ${owner}, which ${layer} may not use (it may use ${uses})")
                endif()
            else()
                list(APPEND refusals "${shown}: \"${included}\" is no header of any layer")
            endif()
        endforeach()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "No file found in any layer's folder under ${SOURCE_ROOT}")
endif()
if(refusals)
    list(JOIN refusals "\n  " shown_refusals)
    message(FATAL_ERROR "Includes against the layer order (cmake/Layers.cmake):\n  ${shown_refusals}")
endif()
message(STATUS "${checked} files keep to the layer order")
