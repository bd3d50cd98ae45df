# The editor's drawings stored in the module as SVG text (the maker's logo and the app logo); the
# design parses them when an editor opens.

juce_add_binary_data(KovrinDrawings
    HEADER_NAME KovrinDrawings.h
    NAMESPACE KovrinDrawings
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/AppLogo.svg
        ${CMAKE_CURRENT_LIST_DIR}/MakerLogo.svg)

set_target_properties(KovrinDrawings PROPERTIES POSITION_INDEPENDENT_CODE ON)
