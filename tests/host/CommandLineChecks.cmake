# The command-line host as a user runs it (cmake -P), case by case.
#   CHECK=settings: --set texts the plug-in reads are set; one it cannot read stops the command
#                   with an error that says what the parameter takes, exits non-zero and leaves
#                   the output file as it was (absent, or untouched); so does an unknown ID (named
#                   in its right case when it has one), a --norm value or an option's value that
#                   is no plain decimal number within the option's bounds. --set Bypass=On renders
#                   what --bypass renders.
#   CHECK=help:     every command answers --help and -h with its usage and exit status 0.
#   CHECK=display:  with DISPLAY unset, the editor command says that it needs a display and exits
#                   with status 1 before it loads the module (a bundle that does not exist gets
#                   the same answer).
# HOST is kovrin-host, BUNDLE the module, SOX the sox program, WORK a folder of the test's own.

set(faults "")

# Runs the host with the arguments; fills exit_code, out and err.
function(run_host)
    execute_process(COMMAND "${HOST}" ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE error)
    set(exit_code "${code}" PARENT_SCOPE)
    set(out "${output}" PARENT_SCOPE)
    set(err "${error}" PARENT_SCOPE)
endfunction()

function(fault text)
    set(faults "${faults}${text}\n  stdout: ${out}\n  stderr: ${err}\n" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "settings")
    file(REMOVE_RECURSE "${WORK}")
    file(MAKE_DIRECTORY "${WORK}")
    set(input "${WORK}/in.wav")
    set(output "${WORK}/out.wav")
    execute_process(COMMAND "${SOX}" -n -r 48000 -b 16 -c 2 "${input}" synth 0.05 sine 440 RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
        message(FATAL_ERROR "sox could not make ${input}")
    endif()

    # A setting the plug-in cannot read: the command stops before it writes, saying what the
    # parameter takes. Rendering and saving a state both.
    function(refused setting takes)
        foreach(command render state)
            file(REMOVE "${output}")
            if(command STREQUAL "render")
                run_host(render "${input}" "${output}" --plugin "${BUNDLE}" --set "${setting}")
            else()
                run_host(state "${BUNDLE}" --set "${setting}" --out "${output}")
            endif()

            string(REGEX REPLACE "=.*" "" name "${setting}")
            string(REGEX REPLACE "^[^=]*=" "" text "${setting}")
            set(expected "error: cannot set ${name} to \"${text}\": ${takes}\n")

            if(exit_code EQUAL 0)
                fault("${command} --set ${setting}: exit status 0")
            endif()
            string(FIND "${err}" "${expected}" at)
            if(at EQUAL -1)
                fault("${command} --set ${setting}: no \"${expected}\" on stderr")
            endif()
            if(EXISTS "${output}")
                fault("${command} --set ${setting}: wrote ${output}")
            endif()
        endforeach()
        set(faults "${faults}" PARENT_SCOPE)
    endfunction()

    # A setting the plug-in reads: rendered, with the value's text printed back.
    function(rendered setting printed)
        file(REMOVE "${output}")
        run_host(render "${input}" "${output}" --plugin "${BUNDLE}" --set "${setting}")
        if(NOT exit_code EQUAL 0 OR NOT EXISTS "${output}")
            fault("render --set ${setting}: exit status ${exit_code}, ${output} written: no")
        endif()
        if(NOT out MATCHES "${printed}")
            fault("render --set ${setting}: stdout does not match \"${printed}\"")
        endif()
        set(faults "${faults}" PARENT_SCOPE)
    endfunction()

    set(shapes "sin, tri, saw, isaw, sqr, rand or a number 0 to 5")
    set(divisions "32/1, 16/1, 8/1, 4/1, 2/1, 1/1, 1/2, 3/8, 1/3, 5/16, 1/4, 3/16, 1/6, 1/8, 1/12, 1/16, 1/24, 1/32 or a number 0 to 17")

    refused("LFOTypeA=abc" "LFOTypeA takes ${shapes}")
    refused("LFOTypeA=sine" "LFOTypeA takes ${shapes}")
    refused("LFOTypeB=" "LFOTypeB takes ${shapes}")
    refused("LFOSyncRateA=1/5" "LFOSyncRateA takes ${divisions}")
    refused("InputFilterFrequency=1kx" "InputFilterFrequency takes a number 20.00 to 20000.00")
    refused("DelayTime=5Hz" "DelayTime takes a number 0.10 to 10.00")

    # The names and numbers of the value the parameter already has are read too.
    rendered("InputFilterFrequency=1k" "(^|\n)set\tInputFilterFrequency\t1k\t[0-9.]+\t1000\\.00\n")
    rendered("LFOTypeA=sin" "(^|\n)set\tLFOTypeA\tsin\t0\\.0+\tsin\n")
    rendered("LFOTypeA=0" "(^|\n)set\tLFOTypeA\t0\t0\\.0+\tsin\n")
    rendered("DelayTime=0.5s" "(^|\n)set\tDelayTime\t0\\.5s\t1\\.0+\t10\\.00\n")

    # Normalised values and the values of the other options are plain decimal numbers within
    # their bounds: the render stops before it runs at a value nobody asked for.
    function(render_refused expected)
        file(REMOVE "${output}")
        run_host(render "${input}" "${output}" --plugin "${BUNDLE}" ${ARGN})
        string(FIND "${err}" "${expected}" at)
        if(exit_code EQUAL 0 OR at EQUAL -1 OR EXISTS "${output}")
            fault("render ${ARGN}: exit status ${exit_code}, expected \"${expected}\" on stderr and no ${output}")
        endif()
        set(faults "${faults}" PARENT_SCOPE)
    endfunction()

    render_refused("error: cannot set DryWet to \"abc\": --norm takes a number 0 to 1" --norm DryWet=abc)
    render_refused("error: cannot set DryWet to \"1.5\": --norm takes a number 0 to 1" --norm DryWet=1.5)
    render_refused("error: cannot set DryWet to \"5e-1\": --norm takes a number 0 to 1" --norm DryWet=5e-1)
    foreach(tempo 120abc 0x78 1.2e2 inf nan 0 1000 -120 " ")
        render_refused("error: --tempo takes a number from 1 to 999, not \"${tempo}\"" --tempo "${tempo}")
    endforeach()
    foreach(rate fast 1e-300 0x1p16 48000Hz 0 7999 768001)
        render_refused("error: --rate takes a number from 8000 to 768000, not \"${rate}\"" --rate "${rate}")
    endforeach()
    foreach(block 512.5 512x 512.0 0 1048577 0x200 5e2)
        render_refused("error: --block takes a whole number from 1 to 1048576, not \"${block}\"" --block "${block}")
    endforeach()

    # The editor's options stop the command before any window opens.
    string(REPEAT 9 400 huge)
    foreach(option --show=1e300 --show=99999999999 --show=${huge} --show=-1 --show=3601 --resize=99999999999x100
                   --resize=100.5x100 --resize=0x78x100 --resize=100x)
        string(REPLACE "=" ";" option "${option}")
        run_host(editor "${BUNDLE}" ${option})
        list(GET option 0 name)
        if(NOT exit_code EQUAL 1 OR NOT err MATCHES "^error: ${name} takes ")
            fault("editor ${option}: exit status ${exit_code}, expected \"error: ${name} takes ...\" on stderr")
        endif()
    endforeach()

    # IDs are matched in their exact case, the bypass's as every other; one that matches in
    # another case is named.
    render_refused("error: no parameter drywet (did you mean DryWet?)\n" --set drywet=50)
    render_refused("error: no parameter bypass (did you mean Bypass?)\n" --set bypass=On)
    render_refused("error: no parameter BYPASS (did you mean Bypass?)\n" --norm BYPASS=1)
    render_refused("error: no parameter Loudness\n" --set Loudness=1)

    # The bypass parameter set by --set or --norm bypasses as --bypass does: the same file.
    set(bypassed "${WORK}/bypassed.wav")
    file(REMOVE "${bypassed}")
    run_host(render "${input}" "${bypassed}" --plugin "${BUNDLE}" --bypass)
    if(NOT exit_code EQUAL 0 OR NOT out MATCHES "\nbypassed: yes\n")
        fault("render --bypass: exit status ${exit_code}, not bypassed")
    endif()
    foreach(setting "--set Bypass=On" "--set Bypass=1" "--norm Bypass=1" "--set Bypass=Off --bypass")
        separate_arguments(setting)
        file(REMOVE "${output}")
        run_host(render "${input}" "${output}" --plugin "${BUNDLE}" ${setting})
        execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${bypassed}" "${output}" RESULT_VARIABLE differs)
        if(NOT exit_code EQUAL 0 OR NOT out MATCHES "\nbypassed: yes\n" OR NOT differs EQUAL 0)
            fault("render ${setting}: exit status ${exit_code}, not the file --bypass renders")
        endif()
    endforeach()
    file(REMOVE "${output}")
    run_host(render "${input}" "${output}" --plugin "${BUNDLE}" --set Bypass=Off)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${bypassed}" "${output}" RESULT_VARIABLE differs)
    if(NOT exit_code EQUAL 0 OR NOT out MATCHES "\nbypassed: no\n" OR differs EQUAL 0)
        fault("render --set Bypass=Off: exit status ${exit_code}, bypassed")
    endif()
    refused("Bypass=12abc" "Bypass takes Off, On or a number 0 to 1")

    # A file already there is left as it was.
    file(WRITE "${output}" "not audio")
    run_host(render "${input}" "${output}" --plugin "${BUNDLE}" --set "LFOTypeA=abc")
    file(READ "${output}" kept)
    if(exit_code EQUAL 0 OR NOT kept STREQUAL "not audio")
        fault("render --set LFOTypeA=abc over an existing file: exit status ${exit_code}, the file now holds \"${kept}\"")
    endif()
elseif(CHECK STREQUAL "help")
    foreach(command info layouts state editor render)
        foreach(flag --help -h)
            run_host(${command} ${flag})
            if(NOT exit_code EQUAL 0)
                fault("${command} ${flag}: exit status ${exit_code}")
            endif()
            if(NOT out MATCHES "usage:\n  kovrin-host ${command} ")
                fault("${command} ${flag}: no usage of ${command} on stdout")
            endif()
        endforeach()
    endforeach()
elseif(CHECK STREQUAL "display")
    unset(ENV{DISPLAY})
    set(expected "error: the editor needs a display (DISPLAY is not set)\n")
    foreach(arguments "${BUNDLE}" "${BUNDLE};--show;1" "${BUNDLE};--resize;500x200" "${WORK}/no such module.vst3")
        run_host(editor ${arguments})
        if(NOT exit_code EQUAL 1 OR NOT err STREQUAL expected OR NOT out STREQUAL "")
            fault("editor ${arguments} without DISPLAY: exit status ${exit_code}")
        endif()
    endforeach()
else()
    message(FATAL_ERROR "CHECK must be settings, help or display")
endif()

if(NOT faults STREQUAL "")
    message(FATAL_ERROR "${faults}")
endif()
