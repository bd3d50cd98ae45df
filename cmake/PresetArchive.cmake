# The factory-preset archive: a small host tool packs resources/presets into a ZIP with a fixed
# entry order, and juce_add_binary_data turns it into a byte array linked into the plug-in.

find_package(ZLIB REQUIRED)

add_executable(KovrinMakePresetArchive ${PROJECT_SOURCE_DIR}/tools/MakePresetArchive.cpp)
target_link_libraries(KovrinMakePresetArchive PRIVATE ZLIB::ZLIB)

set(KOVRIN_PRESET_SOURCE_DIR ${PROJECT_SOURCE_DIR}/resources/presets)
set(KOVRIN_PRESET_ENTRY_LIST ${KOVRIN_PRESET_SOURCE_DIR}/FactoryArchive.txt)
set(KOVRIN_PRESET_ARCHIVE ${CMAKE_CURRENT_BINARY_DIR}/resources/FactoryPresets.zip)
file(GLOB KOVRIN_FACTORY_PRESET_FILES CONFIGURE_DEPENDS ${KOVRIN_PRESET_SOURCE_DIR}/Factory/*.fgprs)

# juce_add_binary_data checks at configure time that its input exists; the build replaces this
# placeholder before the byte array is generated.
if(NOT EXISTS ${KOVRIN_PRESET_ARCHIVE})
    file(WRITE ${KOVRIN_PRESET_ARCHIVE} "")
endif()

add_custom_command(OUTPUT ${KOVRIN_PRESET_ARCHIVE}
    COMMAND KovrinMakePresetArchive ${KOVRIN_PRESET_ENTRY_LIST} ${KOVRIN_PRESET_SOURCE_DIR} ${KOVRIN_PRESET_ARCHIVE}
    DEPENDS KovrinMakePresetArchive ${KOVRIN_PRESET_ENTRY_LIST} ${KOVRIN_FACTORY_PRESET_FILES}
    COMMENT "Packing the factory presets"
    VERBATIM)

juce_add_binary_data(KovrinPresetArchive
    NAMESPACE KovrinPresets
    HEADER_NAME KovrinPresets.h
    SOURCES ${KOVRIN_PRESET_ARCHIVE})

# juce_add_binary_data only watches its list of inputs; make the byte array follow the archive.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_KovrinPresetArchive/JuceLibraryCode/BinaryData1.cpp
    APPEND DEPENDS ${KOVRIN_PRESET_ARCHIVE})
