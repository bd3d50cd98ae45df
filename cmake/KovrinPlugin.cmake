# The plug-in and its shared code. juce_add_plugin makes KovrinFlanger a static library holding
# our code and the JUCE modules; the VST3 module, the tests and the benchmarks all link it, so
# the JUCE modules are compiled once and the tests run the code that ships.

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

file(GLOB KOVRIN_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/engine/*.cpp
    ${PROJECT_SOURCE_DIR}/engine/flanger/*.cpp
    ${PROJECT_SOURCE_DIR}/controls/*.cpp
    ${PROJECT_SOURCE_DIR}/editor/*.cpp
    ${PROJECT_SOURCE_DIR}/editor/flanger/*.cpp)

target_sources(KovrinFlanger PRIVATE ${KOVRIN_SOURCES})

target_include_directories(KovrinFlanger PUBLIC
    ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/engine
    ${PROJECT_SOURCE_DIR}/engine/flanger)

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

# Optimisation without fast-math: a module built with it would change the host's floating-point mode.
# Trapping math off lets clamps vectorise without changing any result.
target_compile_options(KovrinFlanger PRIVATE -fno-trapping-math)

include(${CMAKE_CURRENT_LIST_DIR}/PresetArchive.cmake)

target_link_libraries(KovrinFlanger
    PRIVATE
        KovrinPresetArchive
        juce::juce_audio_processors
        juce::juce_gui_basics
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags)

# Where the shared code is linked outside the plug-in (tests, benchmarks), it needs the same
# include paths and definitions the JUCE modules were compiled with.
add_library(KovrinSharedCode INTERFACE)
target_link_libraries(KovrinSharedCode INTERFACE KovrinFlanger)
target_include_directories(KovrinSharedCode INTERFACE $<TARGET_PROPERTY:KovrinFlanger,INCLUDE_DIRECTORIES>)
target_compile_definitions(KovrinSharedCode INTERFACE $<TARGET_PROPERTY:KovrinFlanger,COMPILE_DEFINITIONS>)

# The embedded Oswald fonts (controls/Fonts.cpp turns them into typefaces).
include(${PROJECT_SOURCE_DIR}/resources/fonts/KovrinFonts.cmake)
target_link_libraries(KovrinFlanger PRIVATE KovrinFonts)
