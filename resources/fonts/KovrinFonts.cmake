# The Oswald fonts embedded in the module. They come from the npm package pinned in the repository's
# package.json and are installed by `npm ci` at the repository root before CMake configures.

set(KOVRIN_OSWALD_DIR "${PROJECT_SOURCE_DIR}/node_modules/@expo-google-fonts/oswald")

set(KOVRIN_OSWALD_FILES
    "${KOVRIN_OSWALD_DIR}/300Light/Oswald_300Light.ttf"
    "${KOVRIN_OSWALD_DIR}/400Regular/Oswald_400Regular.ttf"
    "${KOVRIN_OSWALD_DIR}/700Bold/Oswald_700Bold.ttf")

foreach(font_file IN LISTS KOVRIN_OSWALD_FILES ITEMS "${KOVRIN_OSWALD_DIR}/LICENSE_FONT")
    if(NOT EXISTS "${font_file}")
        message(FATAL_ERROR
            "The Oswald fonts are missing (${font_file} not found).\n"
            "Run `npm ci` in ${PROJECT_SOURCE_DIR} to install node_modules/@expo-google-fonts/oswald, "
            "then configure again.")
    endif()
endforeach()

juce_add_binary_data(KovrinFonts
    HEADER_NAME KovrinFonts.h
    NAMESPACE KovrinFonts
    SOURCES ${KOVRIN_OSWALD_FILES})

set_target_properties(KovrinFonts PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The fonts are licensed under the SIL Open Font License; its text travels with the built fonts.
configure_file("${KOVRIN_OSWALD_DIR}/LICENSE_FONT" "${CMAKE_BINARY_DIR}/resources/fonts/OFL.txt" COPYONLY)
