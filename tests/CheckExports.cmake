# Fails when the module exports a symbol beyond its VST3 entry points. A host process holds many
# plug-ins (and maybe two versions of this one): a symbol of ours left visible could be bound to
# another module's copy, or theirs to ours. The C++ runtime's own shared symbols (std::) are left
# visible by the toolchain on purpose and are allowed.
# Usage: cmake -DNM=<nm> -DMODULE=<module.so> -P CheckExports.cmake
execute_process(COMMAND "${NM}" -D -C --defined-only "${MODULE}"
    OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm could not read ${MODULE}: ${errors}")
endif()

string(REPLACE "\n" ";" lines "${symbols}")
set(entryPoints 0)
set(unexpected "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
    if(name STREQUAL "")
        continue()
    endif()
    if(name MATCHES "^(GetPluginFactory|ModuleEntry|ModuleExit)$")
        math(EXPR entryPoints "${entryPoints} + 1")
    elseif(NOT name MATCHES "^((typeinfo|typeinfo name|vtable|VTT) for )?std::")
        string(APPEND unexpected "\n  ${name}")
    endif()
endforeach()

if(NOT entryPoints EQUAL 3)
    message(FATAL_ERROR "${MODULE} exports ${entryPoints} of the three VST3 entry points")
endif()
if(NOT unexpected STREQUAL "")
    message(FATAL_ERROR "${MODULE} exports symbols besides its VST3 entry points:${unexpected}")
endif()
