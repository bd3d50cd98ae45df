# Checks the layers' folders and include graph (cmake -P): a file may include headers of its own
# layer and of the layers below it, never of a layer above; the signal engine includes no JUCE header
# and no file outside its folder, and only the controls include juce_gui_extra (the animated views).
# Each layer's folder holds exactly its files: a file belongs to the layer whose folder is the
# deepest one holding it (engine/dsp/ inside engine/), and every source file there is in that
# layer's target.
# LAYER_LIST names a generated file that sets KOVRIN_LAYERS (lowest first) and, per layer,
# KOVRIN_LAYER_<name> (its files) and KOVRIN_LAYER_FOLDER_<name> (its folder); PROJECT_ROOT is the
# source tree.

include("${LAYER_LIST}")

set(faults "")

# The layer whose folder is the deepest one holding the given path, or "" outside every folder.
function(owning_layer path out)
    set(owner "")
    set(owner_length -1)
    foreach(layer IN LISTS KOVRIN_LAYERS)
        get_filename_component(folder "${KOVRIN_LAYER_FOLDER_${layer}}" REALPATH)
        string(LENGTH "${folder}" length)
        string(FIND "${path}" "${folder}/" at)
        if(at EQUAL 0 AND length GREATER owner_length)
            set(owner ${layer})
            set(owner_length ${length})
        endif()
    endforeach()
    set(${out} "${owner}" PARENT_SCOPE)
endfunction()

set(rank 0)
foreach(layer IN LISTS KOVRIN_LAYERS)
    foreach(file IN LISTS KOVRIN_LAYER_${layer})
        get_filename_component(file "${file}" REALPATH)
        set(rank_of_${file} ${rank})
        set(layer_of_${file} ${layer})
        owning_layer("${file}" owner)
        if(NOT EXISTS "${file}")
            string(APPEND faults "${file} is one of the sources of ${layer} but is not there (moved since the build was configured?)\n")
        elseif(NOT owner STREQUAL layer)
            string(APPEND faults "${file} (${layer}) lies outside ${KOVRIN_LAYER_FOLDER_${layer}}/ or in a folder of ${owner}\n")
        endif()
    endforeach()
    math(EXPR rank "${rank} + 1")
endforeach()

foreach(layer IN LISTS KOVRIN_LAYERS)
    file(GLOB_RECURSE on_disk "${KOVRIN_LAYER_FOLDER_${layer}}/*.cpp" "${KOVRIN_LAYER_FOLDER_${layer}}/*.h")
    foreach(file IN LISTS on_disk)
        get_filename_component(file "${file}" REALPATH)
        owning_layer("${file}" owner)
        if(owner STREQUAL layer AND NOT DEFINED layer_of_${file})
            string(APPEND faults "${file} lies in the folder of ${layer} but is not one of its sources\n")
        endif()
    endforeach()
endforeach()

list(GET KOVRIN_LAYERS 0 lowest)
get_filename_component(lowest_folder "${KOVRIN_LAYER_FOLDER_${lowest}}" REALPATH)

foreach(layer IN LISTS KOVRIN_LAYERS)
    foreach(file IN LISTS KOVRIN_LAYER_${layer})
        get_filename_component(file "${file}" REALPATH)
        if(NOT EXISTS "${file}")
            continue()
        endif()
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

            # The signal engine builds on its own: everything it includes in quotes is its own.
            if(layer STREQUAL lowest)
                string(FIND "${resolved}" "${lowest_folder}/" at)
                if(NOT at EQUAL 0)
                    string(APPEND faults "${file}: the signal engine includes \"${included}\", which is not in ${KOVRIN_LAYER_FOLDER_${lowest}}/\n")
                endif()
            endif()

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
    message(FATAL_ERROR "Layers out of their folders or includes that point up the layers:\n${faults}")
endif()

message(STATUS "Layers ${KOVRIN_LAYERS}: each in its folder, every include points down or sideways.")
