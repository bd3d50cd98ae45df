# Checks the include graph of the layers (cmake -P): a file may include headers of its own layer and
# of the layers below it, never of a layer above; the signal engine includes no JUCE header, and only
# the controls include juce_gui_extra (the animated views).
# LAYER_LIST names a generated file that sets KOVRIN_LAYERS (lowest first) and, per layer,
# KOVRIN_LAYER_<name> (its files); PROJECT_ROOT is the source tree.

include("${LAYER_LIST}")

set(rank 0)
foreach(layer IN LISTS KOVRIN_LAYERS)
    foreach(file IN LISTS KOVRIN_LAYER_${layer})
        get_filename_component(file "${file}" REALPATH)
        set(rank_of_${file} ${rank})
        set(layer_of_${file} ${layer})
    endforeach()
    math(EXPR rank "${rank} + 1")
endforeach()

set(faults "")
list(GET KOVRIN_LAYERS 0 lowest)

foreach(layer IN LISTS KOVRIN_LAYERS)
    foreach(file IN LISTS KOVRIN_LAYER_${layer})
        get_filename_component(file "${file}" REALPATH)
        get_filename_component(folder "${file}" DIRECTORY)
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")

        foreach(line IN LISTS lines)
            if(line MATCHES "#[ \t]*include[ \t]*<(juce_[^>]*)>" AND layer STREQUAL lowest)
                string(APPEND faults "${file}: the signal engine includes <${CMAKE_MATCH_1}>\n")
            endif()

            if(line MATCHES "#[ \t]*include[ \t]*<juce_gui_extra/" AND NOT layer STREQUAL "KovrinControls")
                string(APPEND faults "${file} (${layer}) includes juce_gui_extra, which only the controls use\n")
            endif()

            if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
                continue()
            endif()

            set(included "${CMAKE_MATCH_1}")
            set(resolved "")
            foreach(base IN ITEMS "${folder}" "${PROJECT_ROOT}")
                if(resolved STREQUAL "" AND EXISTS "${base}/${included}")
                    get_filename_component(resolved "${base}/${included}" REALPATH)
                endif()
            endforeach()

            if(resolved STREQUAL "" OR NOT DEFINED rank_of_${resolved})
                continue()
            endif()

            if(rank_of_${resolved} GREATER rank_of_${file})
                string(APPEND faults "${file} (${layer}) includes ${included} (${layer_of_${resolved}})\n")
            endif()
        endforeach()
    endforeach()
endforeach()

if(NOT faults STREQUAL "")
    message(FATAL_ERROR "Includes that point up the layers:\n${faults}")
endif()

message(STATUS "Layers ${KOVRIN_LAYERS}: every include points down or sideways.")
