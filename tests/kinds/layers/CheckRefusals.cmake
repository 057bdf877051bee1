# SPDX-License-Identifier: GPL-3.0-or-later
# The include check against a small tree with one fault per file (tests/kinds/layers/faults): it
# must fail, name each fault, and let the allowed includes pass.
#
#   cmake -P CheckRefusals.cmake

cmake_minimum_required(VERSION 3.25)

set(faults ${CMAKE_CURRENT_LIST_DIR}/faults)
execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${faults} -P ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(failures "")
if(result EQUAL 0)
    list(APPEND failures "the check passed a tree with faults")
endif()
set(expected
    "src/devices/Upward.cpp: \"ui/Objects.h\" belongs to ui, which devices may not use"
    "src/ui/Sideways.cpp: \"devices/ListFile.h\" belongs to devices, which ui may not use"
    "src/actions/UpToShell.cpp: \"shell/Lifecycle.h\" belongs to shell, which actions may not use"
    "src/actions/Transitive.cpp: \"texts/Texts.h\" belongs to texts, which actions may not use"
    "src/devices/Climbing.cpp: \"../ui/include/ui/Objects.h\" climbs out of its folder"
    "src/devices/Unknown.cpp: \"nowhere/Thing.h\" is no header of any layer"
    "src/devices/IntoNested.cpp: \"entry/Private.h\" lies in another layer's folder"
    "src/devices/store/Upward.cpp: \"platform/Widget.h\" belongs to platform, which store may not use"
    "src/ui/StoreThroughPlatform.cpp: \"devices/EntryStore.h\" belongs to store, which ui may not use"
    "src/devices/store/include/devices/Twice.h: \"devices/Twice.h\" is a header of entry too"
    "src/ui/Widgets.cpp: Qt (<QWidget>) outside the platform layer"
    "src/platform/include/platform/Widget.h: Qt (<QWidget>) in a public header of the platform layer")
foreach(refusal IN LISTS expected)
    string(FIND "${output}" "${refusal}" at)
    if(at EQUAL -1)
        list(APPEND failures "not refused: ${refusal}")
    endif()
endforeach()
if(output MATCHES "Allowed")
    list(APPEND failures "an allowed include was refused")
endif()

if(failures)
    list(JOIN failures "\n  " shown)
    message(FATAL_ERROR "${shown}\nThe check said:\n${output}")
endif()
