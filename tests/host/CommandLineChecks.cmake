# The command-line host as a user runs it (cmake -P), case by case.
#   CHECK=settings: --set texts the plug-in reads are set; one it cannot read stops the command
#                   with an error that says what the parameter takes, exits non-zero and leaves
#                   the output file as it was (absent, or untouched); so does an unknown ID (named
#                   in its right case when it has one), a --norm value or an option's value that
#                   is no plain decimal number within the option's bounds. --set Bypass=On renders
#                   what --bypass renders.
#   CHECK=help:     every command answers --help and -h with its usage and exit status 0.
#   CHECK=display:  with DISPLAY unset, or naming a display no X server serves, the editor
#                   command says so and exits with status 1 before it loads the module (a bundle
#                   that does not exist gets the same answer).
#   CHECK=outputs:  output paths render and state --out refuse (folders, devices, pipes, the input
#                   by any name, a write-protected file, a missing folder) with status 2 before the
#                   plug-in runs, and a write that fails part-way (a file-size limit): nothing on
#                   disk changes, no temporary file is left. Files that may be written are
#                   replaced whole.
#   CHECK=wav:      WAV files whose headers claim more than the file holds, whose chunks cannot be
#                   reached, or whose sample rate is out of bounds, under a memory limit far below
#                   what the claims would take; and the layouts that are read.
#   CHECK=arguments: file names are used as the bytes given (a Latin-1 name renders, and so do
#                   files in a folder whose name is not UTF-8, though the host refuses to run in
#                   it or from it); any other argument that is not UTF-8, a wrong number of arguments and an
#                   option the command does not take are usage errors with an "error:" line.
# HOST is kovrin-host, BUNDLE the module, SOX the sox program, WORK a folder of the test's own.

cmake_minimum_required(VERSION 3.22)

set(faults "")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Runs the host with the arguments, after host_prefix (a command such as prlimit) when it is set
# and in host_folder when it is set; fills exit_code, out and err.
function(run_host)
    if(NOT DEFINED host_folder)
        set(host_folder "${WORK}")
    endif()
    execute_process(COMMAND ${host_prefix} "${HOST}" ${ARGN} WORKING_DIRECTORY "${host_folder}"
        RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE error)
    set(exit_code "${code}" PARENT_SCOPE)
    set(out "${output}" PARENT_SCOPE)
    set(err "${error}" PARENT_SCOPE)
endfunction()

# Runs a bash script in a folder; stops the check when it fails.
function(shell folder script)
    execute_process(COMMAND bash -c "${script}" WORKING_DIRECTORY "${folder}" RESULT_VARIABLE code ERROR_VARIABLE error)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "bash -c '${script}' in ${folder}: ${code} ${error}")
    endif()
endfunction()

# Every entry under a folder with its type, inode, size, mode and link target, and every regular
# file's hash: two equal snapshots mean nothing there was replaced, changed, added or removed.
function(snapshot folder result)
    execute_process(COMMAND bash -c "find . -printf '%p %y %i %s %m %l\\n' | LC_ALL=C sort; find . -type f -exec sha256sum {} + | LC_ALL=C sort"
        WORKING_DIRECTORY "${folder}" OUTPUT_VARIABLE listing)
    set(${result} "${listing}" PARENT_SCOPE)
endfunction()

function(fault text)
    set(faults "${faults}${text}\n  stdout: ${out}\n  stderr: ${err}\n" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "settings")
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
    # A display number no server of this machine listens on.
    set(absent 77)
    while(EXISTS "/tmp/.X${absent}-lock" OR EXISTS "/tmp/.X11-unix/X${absent}")
        math(EXPR absent "${absent} + 1")
    endwhile()

    foreach(display "" ":${absent}")
        if(display STREQUAL "")
            unset(ENV{DISPLAY})
            set(expected "error: the editor needs a display (DISPLAY is not set)\n")
        else()
            set(ENV{DISPLAY} "${display}")
            set(expected "error: cannot open display ${display}\n")
        endif()
        foreach(arguments "${BUNDLE}" "${BUNDLE};--show;1" "${BUNDLE};--resize;500x200" "${WORK}/no such module.vst3")
            run_host(editor ${arguments})
            if(NOT exit_code EQUAL 1 OR NOT err STREQUAL expected OR NOT out STREQUAL "")
                fault("editor ${arguments} with DISPLAY=${display}: exit status ${exit_code}, expected \"${expected}\"")
            endif()
        endforeach()
    endforeach()
elseif(CHECK STREQUAL "outputs")
    execute_process(COMMAND "${SOX}" -n -r 48000 -b 16 -c 2 "${WORK}/in.wav" synth 0.25 sine 440 RESULT_VARIABLE made)
    run_host(state "${BUNDLE}" --set DryWet=30 --out "${WORK}/in.state")
    if(NOT made EQUAL 0 OR NOT exit_code EQUAL 0)
        message(FATAL_ERROR "could not make the inputs in ${WORK}: ${err}")
    endif()

    # Each row: a name, how the case's folder is prepared (bash, with the input's name as $1;
    # "device" makes a device node, where this user may), the output path (INPUT for the input's
    # name, EMPTY for ""), and whether the output is refused or written.
    # "full" writes under a file-size limit far below the output's size, with the signal that
    # limit sends at its default: the write fails part-way.
    set(rows
        "folder|mkdir out|out|refused"
        "empty path|:|EMPTY|refused"
        "current folder|:|.|refused"
        "parent folder|:|..|refused"
        "folder to be|:|new/|refused"
        "missing folder|:|missing/out|refused"
        "pipe|mkfifo out|out|refused"
        "device|device|out|refused"
        "the input|:|INPUT|refused"
        "the input by another path|:|./INPUT|refused"
        "a hard link to the input|ln \"$1\" out|out|refused"
        "a symbolic link to the input|ln -s \"$1\" out|out|refused"
        "write-protected|printf earlier > out && chmod 444 out|out|refused"
        "full disk|printf earlier > out|out|full"
        "a new name|:|out|written"
        "an existing file|printf earlier > out|out|written"
        "an existing file by a link|printf earlier > earlier && ln -s earlier out|out|written")

    foreach(command render state)
        set(input_name "in.wav")
        if(command STREQUAL "state")
            set(input_name "in.state")
        endif()

        set(index 0)
        foreach(row IN LISTS rows)
            string(REPLACE "|" ";" row "${row}")
            list(GET row 0 name)
            list(GET row 1 prepare)
            list(GET row 2 output)
            list(GET row 3 expected)
            string(REPLACE "INPUT" "${input_name}" output "${output}")

            math(EXPR index "${index} + 1")
            set(case "${WORK}/${command}-${index}")
            file(MAKE_DIRECTORY "${case}")
            file(COPY "${WORK}/${input_name}" DESTINATION "${case}")
            shell("${case}" "device() { mknod out c 1 3 2>/dev/null || touch skipped; }\nset -e; set -- ${input_name}; ${prepare}")
            if(EXISTS "${case}/skipped")
                message(STATUS "${command} to ${name}: skipped (making a device takes root)")
                continue()
            endif()

            set(host_folder "${case}")
            # CMake drops empty arguments from a list: bash hands EMPTY to the host as one.
            set(host_prefix bash -c "exec \"$0\" \"\${@/#EMPTY/}\"")
            if(expected STREQUAL "full")
                set(host_prefix prlimit --fsize=512 env --default-signal=XFSZ ${host_prefix})
            endif()

            snapshot("${case}" before)
            if(command STREQUAL "render")
                run_host(render "${input_name}" "${output}" --plugin "${BUNDLE}" --set DryWet=60)
            else()
                run_host(state "${BUNDLE}" --in "${input_name}" --set DryWet=60 --out "${output}")
            endif()
            snapshot("${case}" after)

            set(what "${command} to ${name} (\"${output}\")")
            if(expected STREQUAL "written")
                # Only the output changed: a new regular file ("RIFF" for a render, not "earlier"),
                # whatever stood at its name before.
                string(REGEX REPLACE "[^\n]*\\./out( [^\n]*)?\n" "" before_others "${before}")
                string(REGEX REPLACE "[^\n]*\\./out( [^\n]*)?\n" "" after_others "${after}")
                file(READ "${case}/out" written LIMIT 4 HEX)
                if(NOT exit_code EQUAL 0 OR NOT before_others STREQUAL after_others OR IS_SYMLINK "${case}/out"
                   OR written STREQUAL "6561726c" OR (command STREQUAL "render" AND NOT written STREQUAL "52494646"))
                    fault("${what}: exit status ${exit_code}, not written as a new file alone\n  before: ${before}\n  after: ${after}")
                endif()
            else()
                if(NOT exit_code EQUAL 2 OR NOT err MATCHES "^error: " OR NOT before STREQUAL after)
                    fault("${what}: exit status ${exit_code}, expected 2 with the disk unchanged\n  before: ${before}\n  after: ${after}")
                endif()
                # Refused before the plug-in is even loaded: no setting was made.
                if(expected STREQUAL "refused" AND NOT out STREQUAL "")
                    fault("${what}: the plug-in ran before the output was refused")
                endif()
            endif()
        endforeach()
    endforeach()
elseif(CHECK STREQUAL "wav")
    # WAV files made byte by byte: le16/le32/le64 write numbers, fmt a PCM format chunk for
    # a rate (16-bit stereo unless given), samples 0.25 s of a 48 kHz stereo 16-bit sine
    # (48,000 bytes).
    execute_process(COMMAND "${SOX}" -n -r 48000 -b 16 -c 2 -t raw "${WORK}/samples.raw" synth 0.25 sine 440 RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
        message(FATAL_ERROR "sox could not make ${WORK}/samples.raw")
    endif()
    set(functions [=[
        le16() { printf "$(printf '\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
        le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
        le64() { le32 $(($1 & 4294967295)); le32 $(($1 >> 32 & 4294967295)); }
        fmt() { local channels=${2:-2} bits=${3:-16}; printf 'fmt '; le32 16; le16 1; le16 $channels; le32 $1
                le32 $(($1 * channels * bits / 8)); le16 $((channels * bits / 8)); le16 $bits; }
        samples() { cat samples.raw; }
    ]=])

    # Each row: a name, the file (bash commands joined by &&, writing it to stdout), the exit status, and a regular
    # expression its stderr must match (stdout's "samples: N" when it renders).
    set(rows
        "whole|printf RIFF && le32 48036 && printf WAVE && fmt 48000 && printf data && le32 48000 && samples|0|^$|12000"
        "data before format, a padded odd chunk|printf RIFF && le32 48047 && printf WAVE && printf data && le32 48000 && samples && printf 'odd ' && le32 3 && printf 'abc\\0' && fmt 48000|0|^$|12000"
        "RF64|printf RF64 && le32 4294967295 && printf WAVEds64 && le32 28 && le64 48064 && le64 48000 && le64 12000 && le32 0 && fmt 48000 && printf data && le32 4294967295 && samples|0|^$|12000"
        "claims 4 GB|printf RIFF && le32 4294967295 && printf WAVE && fmt 48000 && printf data && le32 4294967280 && samples|0|^warning: [^\n]*4294967280[^\n]* 48000[^\n]*\n$|12000"
        "claims 40 MB|printf RIFF && le32 40000036 && printf WAVE && fmt 48000 && printf data && le32 40000000 && samples|0|^warning: [^\n]*40000000[^\n]* 48000[^\n]*\n$|12000"
        "RF64 claims 2^62 bytes|printf RF64 && le32 4294967295 && printf WAVEds64 && le32 28 && le64 4611686018427387904 && le64 4611686018427387904 && le64 0 && le32 0 && fmt 48000 && printf data && le32 4294967295 && samples|0|^warning: [^\n]*4611686018427387904[^\n]* 48000[^\n]*\n$|12000"
        "format chunk past the end|printf RIFF && le32 48036 && printf WAVE && printf 'fmt ' && le32 2147483632 && le16 1 && le16 2 && le32 48000 && le32 192000 && le16 4 && le16 16 && printf data && le32 48000 && samples|2|^error: not a readable WAV file: |"
        "chunk before the format past the end|printf RIFF && le32 48036 && printf WAVELIST && le32 4294967280 && fmt 48000 && printf data && le32 48000 && samples|2|^error: not a readable WAV file: |"
        "format after a cut data chunk|printf RIFF && le32 48036 && printf WAVE && printf data && le32 96000 && samples && fmt 48000|2|^error: not a readable WAV file: |"
        "no data|printf RIFF && le32 28 && printf WAVE && fmt 48000|2|^error: not a readable WAV file: |"
        "not RIFF|printf RIFX && le32 48036 && printf WAVE && fmt 48000 && printf data && le32 48000 && samples|2|^error: not a readable WAV file: |"
        "32768 channels|printf RIFF && le32 48036 && printf WAVE && fmt 48000 32768 8 && printf data && le32 48000 && samples|2|^error: not a readable WAV file: |"
        "12-bit samples|printf RIFF && le32 48036 && printf WAVE && fmt 48000 2 12 && printf data && le32 48000 && samples|2|^error: not a readable WAV file: |"
        "2147483647 Hz|printf RIFF && le32 48036 && printf WAVE && fmt 2147483647 && printf data && le32 48000 && samples|2|^error: [^\n]* is at 2147483647 Hz: the sample rate takes a number from 8000 to 768000|"
        "7999 Hz|printf RIFF && le32 48036 && printf WAVE && fmt 7999 && printf data && le32 48000 && samples|2|^error: [^\n]* is at 7999 Hz: |"
        "768001 Hz|printf RIFF && le32 48036 && printf WAVE && fmt 768001 && printf data && le32 48000 && samples|2|^error: [^\n]* is at 768001 Hz: |"
        "8000 Hz|printf RIFF && le32 48036 && printf WAVE && fmt 8000 && printf data && le32 48000 && samples|0|^$|12000"
        "768000 Hz|printf RIFF && le32 48036 && printf WAVE && fmt 768000 && printf data && le32 48000 && samples|0|^$|12000")

    # A limit on the address space far below what a header's claim would take (gigabytes), far
    # above what the file needs.
    set(host_prefix prlimit --as=1000000000)
    set(index 0)
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 name)
        list(GET row 1 script)
        list(GET row 2 status)
        list(GET row 3 expected_err)
        list(GET row 4 samples)
        math(EXPR index "${index} + 1")
        shell("${WORK}" "${functions}\n{ ${script}; } > ${index}.wav")

        run_host(render "${index}.wav" "${index}-out.wav" --plugin "${BUNDLE}")
        if(NOT exit_code EQUAL status OR NOT err MATCHES "${expected_err}"
           OR (NOT samples STREQUAL "" AND NOT out MATCHES "\nsamples: ${samples}\n"))
            fault("${name}: exit status ${exit_code}, expected ${status}, stderr matching \"${expected_err}\" and ${samples} samples")
        endif()
    endforeach()

    # --rate stands for a rate the file's own cannot.
    run_host(render 14.wav rated.wav --plugin "${BUNDLE}" --rate 48000)
    if(NOT exit_code EQUAL 0 OR NOT out MATCHES "\nsampleRate: 48000\n")
        fault("2147483647 Hz with --rate 48000: exit status ${exit_code}")
    endif()
elseif(CHECK STREQUAL "arguments")
    execute_process(COMMAND "${SOX}" -n -r 48000 -b 16 -c 2 "${WORK}/in.wav" synth 0.05 sine 440 RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
        message(FATAL_ERROR "sox could not make ${WORK}/in.wav")
    endif()
    string(ASCII 233 e_acute)
    string(ASCII 224 a_grave)
    string(ASCII 128 stray)

    # File names in Latin-1 are read and written as they are.
    set(latin1 "Ol${e_acute} ${a_grave} la plage - prise 0123456789.wav")
    file(COPY_FILE "${WORK}/in.wav" "${WORK}/${latin1}")
    run_host(render "${latin1}" "out ${latin1}" --plugin "${BUNDLE}")
    if(NOT exit_code EQUAL 0 OR NOT EXISTS "${WORK}/out ${latin1}")
        fault("render of a Latin-1 name: exit status ${exit_code}")
    endif()

    # A working folder whose name is not UTF-8 is refused before any module loads, as JUCE's
    # hosting reads that name unchecked; its files render when named from elsewhere.
    string(REPEAT "B" 80 tail)
    set(odd_folder "${WORK}/caf${e_acute}${tail}")
    file(MAKE_DIRECTORY "${odd_folder}")
    file(COPY_FILE "${WORK}/in.wav" "${odd_folder}/in.wav")
    set(host_folder "${odd_folder}")
    foreach(arguments "render;in.wav;out.wav;--plugin;${BUNDLE}" "info;${BUNDLE}" "editor;${BUNDLE}")
        run_host(${arguments})
        if(NOT exit_code EQUAL 2 OR NOT err MATCHES "^error: the working folder [^\n]*/caf\\\\xe9B+ is not UTF-8"
           OR EXISTS "${odd_folder}/out.wav")
            fault("${arguments} in a folder named in Latin-1: exit status ${exit_code}")
        endif()
    endforeach()
    unset(host_folder)
    run_host(render "${odd_folder}/in.wav" "${odd_folder}/out.wav" --plugin "${BUNDLE}")
    if(NOT exit_code EQUAL 0 OR NOT EXISTS "${odd_folder}/out.wav")
        fault("render of files in a folder named in Latin-1: exit status ${exit_code}")
    endif()

    # The host itself in such a folder: JUCE's hosting reads its path too.
    file(COPY "${HOST}" DESTINATION "${odd_folder}")
    get_filename_component(host_name "${HOST}" NAME)
    execute_process(COMMAND "${odd_folder}/${host_name}" render in.wav moved.wav --plugin "${BUNDLE}" WORKING_DIRECTORY "${WORK}"
        RESULT_VARIABLE exit_code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT exit_code EQUAL 2 OR NOT err MATCHES "^error: kovrin-host's own path [^\n]*/caf\\\\xe9B+/${host_name} is not UTF-8"
       OR EXISTS "${WORK}/moved.wav")
        fault("kovrin-host run from a folder named in Latin-1: exit status ${exit_code}")
    endif()

    # Usage errors: exit status 1, an "error:" line that says what is wrong, then the usage; the
    # row's own arguments each, separated by "|"; STRAY stands for a byte that is not UTF-8.
    set(rows
        "render|in.wav|error: render takes 2 arguments (IN.wav OUT.wav), not 1"
        "render|in.wav|a.wav|b.wav|error: render takes 2 arguments (IN.wav OUT.wav), not 3"
        "info|error: info takes 1 argument (BUNDLE), not 0"
        "state|BUNDLE|BUNDLE|error: state takes 1 argument (BUNDLE), not 2"
        "--plugin|BUNDLE|error: no command given"
        "render|in.wav|x.wav|--out|other.bin|--show|5|error: render does not take --out"
        "render|in.wav|x.wav|--resize|10x10|error: render does not take --resize"
        "state|BUNDLE|--plugin|BUNDLE|error: state does not take --plugin"
        "editor|BUNDLE|--set|DryWet=1|error: editor does not take --set"
        "info|BUNDLE|--mono|error: info does not take --mono"
        "render|in.wav|x.wav|--set|DryWet=STRAY|error: the value of --set (argument 5) is not UTF-8: DryWet=\\x80"
        "render|in.wav|x.wav|--tempo|1STRAY|error: the value of --tempo (argument 5) is not UTF-8: 1\\x80"
        "render|in.wav|x.wav|--plugin|BUNDLESTRAY|error: the value of --plugin (argument 5) is not UTF-8: BUNDLE\\x80"
        "info|BUNDLESTRAY|error: BUNDLE (argument 2) is not UTF-8: BUNDLE\\x80"
        "state|BUNDLE|--norm|DryWetSTRAY=1|error: the value of --norm (argument 4) is not UTF-8: DryWet\\x80=1"
        "infoSTRAY|BUNDLE|error: unknown command info\\x80"
        "render|in.wav|x.wav|--monoSTRAY|error: argument 4 is not UTF-8: --mono\\x80")
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" arguments "${row}")
        list(POP_BACK arguments expected)
        string(REPLACE "BUNDLE" "${BUNDLE}" arguments "${arguments}")
        string(REPLACE "UTF-8: BUNDLE" "UTF-8: ${BUNDLE}" expected "${expected}")
        string(REPLACE "STRAY" "${stray}" arguments "${arguments}")
        file(REMOVE "${WORK}/x.wav")
        run_host(${arguments})
        string(FIND "${err}" "${expected}\n" at)
        if(NOT exit_code EQUAL 1 OR NOT at EQUAL 0 OR NOT err MATCHES "\nusage:\n" OR EXISTS "${WORK}/x.wav")
            fault("${row}: exit status ${exit_code}, expected 1 and \"${expected}\" then the usage on stderr")
        endif()
    endforeach()
else()
    message(FATAL_ERROR "CHECK must be settings, help, display, outputs, wav or arguments")
endif()

if(NOT faults STREQUAL "")
    message(FATAL_ERROR "${faults}")
endif()
