# The plug-in. juce_add_plugin makes KovrinFlanger the shared-code static library: the JUCE modules
# are compiled into it once, together with the objects of our three JUCE layers, and it links the
# JUCE-free signal engine. The VST3 module, the tests and the benchmarks all link it, so the tests
# run the code that ships.
#
# Layers, each its own target with its own source list (arrows point one way only):
#   KovrinEditor -> KovrinControls -> KovrinEngine -> KovrinSignalEngine

juce_add_plugin(KovrinFlanger
    PRODUCT_NAME "KOVRIN Flanger"
    COMPANY_NAME "KOVRIN"
    BUNDLE_ID "com.kovrin.flanger"
    VERSION 1.0.2
    PLUGIN_MANUFACTURER_CODE Kvrn
    PLUGIN_CODE Flgr
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The maker's web site, scheme and host only: the editor's new-version check asks the version
# service under it, and the about panel's link and the maker logo open it. Links reach the desktop's
# browser through a shell command line, so the address may hold nothing but a scheme, a host name
# and a port.
set(KOVRIN_MAKER_WEBSITE "https://www.kovrin.audio" CACHE STRING
    "The maker's web site (scheme and host, e.g. https://www.kovrin.audio)")
if(NOT KOVRIN_MAKER_WEBSITE MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?$")
    message(FATAL_ERROR "KOVRIN_MAKER_WEBSITE must be a scheme and a host name (optionally a port), "
        "such as https://www.kovrin.audio; got '${KOVRIN_MAKER_WEBSITE}'")
endif()

# Definitions that must reach both our code and the VST3 wrapper compiled into the module.
set(KOVRIN_PLUGIN_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    "kVstVersionString=\"VST 3.6.13\"")

target_compile_definitions(KovrinFlanger PUBLIC ${KOVRIN_PLUGIN_DEFINITIONS})
target_compile_options(KovrinFlanger PRIVATE -fno-trapping-math)

include(${CMAKE_CURRENT_LIST_DIR}/PresetArchive.cmake)
include(${PROJECT_SOURCE_DIR}/resources/fonts/KovrinFonts.cmake)
include(${PROJECT_SOURCE_DIR}/resources/drawings/KovrinDrawings.cmake)

# The JUCE headers exactly as the modules in KovrinFlanger are compiled (include paths and
# definitions), without compiling the modules again. Our JUCE layers link it privately.
add_library(KovrinJuceHeaders INTERFACE)
target_include_directories(KovrinJuceHeaders INTERFACE $<TARGET_PROPERTY:KovrinFlanger,INCLUDE_DIRECTORIES>)
target_compile_definitions(KovrinJuceHeaders INTERFACE $<TARGET_PROPERTY:KovrinFlanger,COMPILE_DEFINITIONS>)
target_compile_options(KovrinJuceHeaders INTERFACE $<TARGET_PROPERTY:KovrinFlanger,COMPILE_OPTIONS>)

add_subdirectory(${PROJECT_SOURCE_DIR}/engine ${CMAKE_BINARY_DIR}/engine)
add_subdirectory(${PROJECT_SOURCE_DIR}/controls ${CMAKE_BINARY_DIR}/controls)
add_subdirectory(${PROJECT_SOURCE_DIR}/editor ${CMAKE_BINARY_DIR}/editor)

target_link_libraries(KovrinFlanger
    PRIVATE
        KovrinEditor
        KovrinControls
        KovrinEngine
        juce::juce_audio_processors
        juce::juce_gui_basics
    PUBLIC
        KovrinSignalEngine
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags)

# Where the shared code is linked outside the plug-in (tests, benchmarks), it needs the same
# include paths and definitions the JUCE modules were compiled with.
add_library(KovrinSharedCode INTERFACE)
target_link_libraries(KovrinSharedCode INTERFACE KovrinFlanger)
target_include_directories(KovrinSharedCode INTERFACE $<TARGET_PROPERTY:KovrinFlanger,INCLUDE_DIRECTORIES>)
target_compile_definitions(KovrinSharedCode INTERFACE $<TARGET_PROPERTY:KovrinFlanger,COMPILE_DEFINITIONS>)
