# Mends to JUCE's VST3 client, which is compiled into our module. Debian's JUCE is the only JUCE we
# build with; it is neither downloaded nor kept in this repository. At configure time the affected
# module is copied from Debian's package into the build tree, our patch is applied to the copy,
# and the plug-in's VST3 wrapper is compiled from the copy. Configuring stops when the patch no
# longer applies (a different JUCE), so a module never ships without the mends.
#
# cmake/juce-patches/juce_VST3_Wrapper.patch, against JUCE 7.0.5's
# juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp:
#   - the private-data trailer of a state chunk is used only when the size it gives fits inside
#     the chunk (a 23-byte chunk made the client read before the start of its buffer), and its
#     data only when it is exactly what the client writes (JUCE's value-tree reading trusts the
#     counts inside it);
#   - a block longer than the maximum announced in setupProcessing is processed in pieces of the
#     announced length (it was copied into scratch buffers of that length);
#   - a normalised parameter value from the host that is not a finite number is ignored;
#   - the edit controller holds a switch (a boolean parameter) at 0 or 1, whatever value between
#     them the host sends, so that reading it back gives what it means;
#   - getParamValueByString answers kResultFalse for a text the parameter does not read: the
#     plug-in's parameters say so through ProcessorParameters::TextReading (JUCE's getValueForText
#     gives the current value for such a text, which a host takes as read);
#   - the host's bypass switch the client makes is ProcessorParameters::createBypass (same ID, name
#     and texts), which reads "Off", "On", 0 and 1 alone; JUCE's takes any number a text begins with;
#   - with one input and one output bus of the same layout, the processor works on the host's
#     output channels (each input copied over its output, nothing copied in place) instead of
#     scratch buffers copied in and out at every block;
#   - the audio thread never waits for the processor's callback lock: a block that finds it taken
#     (suspendProcessing() holds it for a moment) is processed as suspended, silent;
#   - the editor's playing flag and the processor's offline flag are stored only when they change
#     (each store to them was a locked exchange at every block);
#   - host automation takes no lock on the audio thread: a changed parameter is set without
#     calling its listeners (JUCE guards the parameter's and the value tree's listener lists with
#     locks); they hear of it on the message thread at the next tick of a 20 ms timer, and before
#     the state is saved, with the parameter's latest value. The plug-in's parameters hand each
#     change to the kernel themselves, so the sound follows at once. The timer ticks every 20 ms
#     while an editor is open or changes keep arriving, and every 500 ms otherwise, so an idle
#     plug-in with its editor closed does not wake its message thread 50 times a second;
#   - the flag that keeps a state restore's own parameter changes from being reported back to the
#     host as edits is kept per thread (thread_local): it was a plain bool of the controller,
#     written by whichever thread the host restores on and read on the message thread, a data
#     race through which a user's edits and gestures made during a restore on another thread were
#     never reported to the host;
#   - the run loop's internal header comes with juce_LinuxMessageThread.h (below), which uses it.
#
# cmake/juce-patches/juce_LinuxMessageThread.patch, against JUCE 7.0.5's
# juce_audio_plugin_client/utility/juce_LinuxMessageThread.h (the plug-in's own message thread on
# Linux, which runs JUCE's messages while no host's run loop does: while the editor is closed):
#   - the thread sleeps in poll() on the run loop's descriptors (JUCE's message queue, which the
#     timer thread posts to, and the X connection) and a wake-up pipe until a message, a window
#     event or its exit request arrives; JUCE slept 1 ms whenever nothing was pending, so every
#     process that loaded the plug-in woke 1,000 times a second and spent several per cent of a
#     core on it. It polls the descriptors itself, as the run loop's own wait holds the run
#     loop's lock while it waits;
#   - stop() writes to the pipe, so the thread ends at once when the plug-in unloads or a host's
#     run loop takes over as the editor opens.
#   The header belongs to the client module, which is copied whole.
#
# cmake/juce-patches/juce_VST3Common.patch, against JUCE 7.0.5's
# juce_audio_processors/format_types/juce_VST3Common.h (the VST3 client's bus remapping and
# parameter cache, compiled only into the client):
#   - the remapping reads each bus's channel mapping by reference; its copy made a heap allocation
#     on the audio thread at every block;
#   - the cache of parameter values to report back to the host keeps a flag of whether any was set:
#     the client asks at every block, and a block in which none was set is answered by a plain load
#     instead of an atomic exchange of every flag word.
#
# cmake/juce-patches/juce_AudioProcessorValueTreeState.patch, against JUCE 7.0.5's
# juce_audio_processors/utilities/juce_AudioProcessorValueTreeState.cpp:
#   - the constructor that takes a parameter layout starts the tree's timer after it has added the
#     parameters' adapters and set up the state, not before: the timer fires on the plug-in's
#     message thread, and a host that creates the processor on a thread of its own could have the
#     first tick walk the adapters while the constructor was still adding them.
# The juce_audio_processors module is copied whole (the remapping header and this file are in it),
# so every header of the module comes from one copy.
#
# cmake/juce-patches/juce_linux_Files.patch, against JUCE 7.0.5's juce_core/native/juce_linux_Files.cpp:
#   - the user's home folder is a File only when HOME (or the password entry's home) is UTF-8:
#     JUCE read it as UTF-8 unchecked, so a stray byte in it overflowed the heap or named another
#     folder wherever JUCE expands "~" (the font list the editor builds reads "~/.local/share").
# juce_core is copied into a folder of its own that is not on the include path: the patch changes
# only a source file, so the module's headers stay Debian's and only its own unit is compiled from
# the copy.

find_package(Patch)
if(NOT Patch_FOUND)
    message(FATAL_ERROR "GNU patch is needed to mend JUCE's VST3 client (apt-get install patch).")
endif()

set(KOVRIN_JUCE_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/juce-patches/juce_VST3_Wrapper.patch"
    "${CMAKE_CURRENT_LIST_DIR}/juce-patches/juce_LinuxMessageThread.patch"
    "${CMAKE_CURRENT_LIST_DIR}/juce-patches/juce_VST3Common.patch"
    "${CMAKE_CURRENT_LIST_DIR}/juce-patches/juce_AudioProcessorValueTreeState.patch")
set(KOVRIN_JUCE_CORE_PATCHES "${CMAKE_CURRENT_LIST_DIR}/juce-patches/juce_linux_Files.patch")
set(KOVRIN_JUCE_PATCHED_MODULES "${CMAKE_BINARY_DIR}/juce-patched")
set(KOVRIN_JUCE_PATCHED_CORE "${CMAKE_BINARY_DIR}/juce-patched-core")
set(_kovrin_core_source "${JUCE_MODULES_DIR}/juce_core")
set(_kovrin_client_source "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(_kovrin_processors_source "${JUCE_MODULES_DIR}/juce_audio_processors")
set(_kovrin_patched_sources
    "${_kovrin_client_source}/VST3/juce_VST3_Wrapper.cpp"
    "${_kovrin_client_source}/utility/juce_LinuxMessageThread.h"
    "${_kovrin_processors_source}/format_types/juce_VST3Common.h"
    "${_kovrin_processors_source}/utilities/juce_AudioProcessorValueTreeState.cpp"
    "${_kovrin_core_source}/native/juce_linux_Files.cpp")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOVRIN_JUCE_PATCHES} ${KOVRIN_JUCE_CORE_PATCHES} ${_kovrin_patched_sources})

# The copy is made again only when a patch or Debian's sources changed, so the wrapper is not
# rebuilt at every configure.
set(_kovrin_stamp_text "")
foreach(_kovrin_file IN LISTS KOVRIN_JUCE_PATCHES KOVRIN_JUCE_CORE_PATCHES _kovrin_patched_sources)
    file(SHA256 "${_kovrin_file}" _kovrin_hash)
    string(APPEND _kovrin_stamp_text "${_kovrin_hash} ")
endforeach()
set(_kovrin_stamp "${KOVRIN_JUCE_PATCHED_MODULES}/patched.stamp")

set(_kovrin_previous_stamp "")
if(EXISTS "${_kovrin_stamp}")
    file(READ "${_kovrin_stamp}" _kovrin_previous_stamp)
endif()

function(kovrin_apply_juce_patches folder)
    foreach(_kovrin_patch IN LISTS ARGN)
        execute_process(
            COMMAND "${Patch_EXECUTABLE}" -p1 --forward --batch --binary --no-backup-if-mismatch --reject-file=- -i "${_kovrin_patch}"
            WORKING_DIRECTORY "${folder}"
            RESULT_VARIABLE _kovrin_patch_result
            OUTPUT_VARIABLE _kovrin_patch_output
            ERROR_VARIABLE _kovrin_patch_output)

        if(NOT _kovrin_patch_result EQUAL 0)
            file(REMOVE_RECURSE "${KOVRIN_JUCE_PATCHED_MODULES}" "${KOVRIN_JUCE_PATCHED_CORE}")
            message(FATAL_ERROR
                "Our patch ${_kovrin_patch} to JUCE no longer applies to Debian's JUCE in ${JUCE_MODULES_DIR} "
                "(JUCE ${JUCE_VERSION}; the patches are made for JUCE 7.0.5). The module must not be built without its mends: "
                "port the patch to this JUCE.\n${_kovrin_patch_output}")
        endif()
    endforeach()
endfunction()

if(NOT _kovrin_previous_stamp STREQUAL _kovrin_stamp_text)
    file(REMOVE_RECURSE "${KOVRIN_JUCE_PATCHED_MODULES}" "${KOVRIN_JUCE_PATCHED_CORE}")
    file(MAKE_DIRECTORY "${KOVRIN_JUCE_PATCHED_MODULES}" "${KOVRIN_JUCE_PATCHED_CORE}")
    file(COPY "${_kovrin_client_source}" "${_kovrin_processors_source}" DESTINATION "${KOVRIN_JUCE_PATCHED_MODULES}")
    file(COPY "${_kovrin_core_source}" DESTINATION "${KOVRIN_JUCE_PATCHED_CORE}")
    kovrin_apply_juce_patches("${KOVRIN_JUCE_PATCHED_MODULES}" ${KOVRIN_JUCE_PATCHES})
    kovrin_apply_juce_patches("${KOVRIN_JUCE_PATCHED_CORE}" ${KOVRIN_JUCE_CORE_PATCHES})
    # The copies keep Debian's file times: the patched files are made new, so that a patch taken
    # out (the copy made again without it) still rebuilds what the patch had changed.
    set(_kovrin_patched_copies ${_kovrin_patched_sources})
    list(TRANSFORM _kovrin_patched_copies REPLACE "^${_kovrin_core_source}/" "${KOVRIN_JUCE_PATCHED_CORE}/juce_core/")
    list(TRANSFORM _kovrin_patched_copies REPLACE "^${JUCE_MODULES_DIR}/" "${KOVRIN_JUCE_PATCHED_MODULES}/")
    file(TOUCH_NOCREATE ${_kovrin_patched_copies})

    file(WRITE "${_kovrin_stamp}" "${_kovrin_stamp_text}")
endif()

# juce_add_plugin compiles the VST3 wrapper and the client's utilities from the sources of these
# interface targets; they now come from the copy. The copy also comes first on the include path of
# every target made after this point, so <juce_audio_plugin_client/...> and the client's own
# relative includes name the same files: with two copies of a header in one translation unit,
# #pragma once would not keep the second out. juce_audio_processors is compiled from its copy too,
# wherever it is linked, and juce_core's own unit from its copy; the other JUCE modules, and
# juce_core's headers, are still Debian's.
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES
    "${KOVRIN_JUCE_PATCHED_MODULES}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set_property(TARGET juce_audio_plugin_client_utils PROPERTY INTERFACE_SOURCES
    "${KOVRIN_JUCE_PATCHED_MODULES}/juce_audio_plugin_client/juce_audio_plugin_client_utils.cpp")
get_target_property(_kovrin_processors_sources juce_audio_processors INTERFACE_SOURCES)
list(TRANSFORM _kovrin_processors_sources REPLACE "^${_kovrin_processors_source}/" "${KOVRIN_JUCE_PATCHED_MODULES}/juce_audio_processors/")
set_property(TARGET juce_audio_processors PROPERTY INTERFACE_SOURCES ${_kovrin_processors_sources})
get_target_property(_kovrin_core_sources juce_core INTERFACE_SOURCES)
list(TRANSFORM _kovrin_core_sources REPLACE "^${_kovrin_core_source}/" "${KOVRIN_JUCE_PATCHED_CORE}/juce_core/")
set_property(TARGET juce_core PROPERTY INTERFACE_SOURCES ${_kovrin_core_sources})
include_directories(BEFORE "${KOVRIN_JUCE_PATCHED_MODULES}")
