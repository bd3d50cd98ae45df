# The command-line host as a user runs it (cmake -P), case by case.
#   CHECK=settings: --set texts the plug-in reads are set; one it cannot read stops the command
#                   with an error that says what the parameter takes, exits non-zero and leaves
#                   the output file as it was (absent, or untouched); so does a --norm value or
#                   an option's number that is not one.
#   CHECK=help:     every command answers --help and -h with its usage and exit status 0.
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

    # Normalised values and the numbers of the other options are whole numbers too: the render
    # stops rather than run at a value nobody asked for.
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
    render_refused("error: --tempo takes a number, not \"120abc\"" --tempo 120abc)
    render_refused("error: --rate takes a number, not \"fast\"" --rate fast)
    render_refused("error: --block takes a whole number of samples from 1 to 1048576" --block 512.5)
    render_refused("error: --block takes a number, not \"512x\"" --block 512x)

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
else()
    message(FATAL_ERROR "CHECK must be settings or help")
endif()

if(NOT faults STREQUAL "")
    message(FATAL_ERROR "${faults}")
endif()
