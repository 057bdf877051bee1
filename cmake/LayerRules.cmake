# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the layer table (Layers.cmake) into variables, for the build and for the include check:
#   DORVALE_LAYERS                 the layers, lowest first
#   DORVALE_LAYER_<layer>_TARGET   its library
#   DORVALE_LAYER_<layer>_FOLDER   its folder, relative to the source root
#   DORVALE_LAYER_<layer>_USES     the layers it may use

macro(dorvale_layer layer target folder)
    list(APPEND DORVALE_LAYERS ${layer})
    set(DORVALE_LAYER_${layer}_TARGET ${target})
    set(DORVALE_LAYER_${layer}_FOLDER ${folder})
    set(DORVALE_LAYER_${layer}_USES ${ARGN})
    foreach(used IN ITEMS ${ARGN})
        if(NOT used IN_LIST DORVALE_LAYERS)
            message(FATAL_ERROR "Layer ${layer} uses ${used}, which is not below it")
        endif()
    endforeach()
endmacro()

set(DORVALE_LAYERS "")
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# Gives a layer's library its include root and links it to the layers it may use. The headers
# in the layer's folder itself are its own: its sources include them by name, from any of its
# subfolders, and no other library sees them. Called in the layer's own folder, once its
# library exists.
function(dorvale_layer_library layer)
    set(target ${DORVALE_LAYER_${layer}_TARGET})
    set(folder ${PROJECT_SOURCE_DIR}/${DORVALE_LAYER_${layer}_FOLDER})
    target_include_directories(${target} PUBLIC ${folder}/include PRIVATE ${folder})
    foreach(used IN LISTS DORVALE_LAYER_${layer}_USES)
        target_link_libraries(${target} PUBLIC ${DORVALE_LAYER_${used}_TARGET})
    endforeach()
endfunction()
