#!/usr/bin/env bash
# Builds KovrinClientTests (JUCE's VST3 client as the module compiles it, and the shared code) with
# ThreadSanitizer in a build folder of its own and runs it under a virtual X server, with a home
# folder of its own inside that build folder; any report fails the run. Usage:
#   tests/client/run-tsan.sh [gtest arguments]   e.g. --gtest_filter=HostThreadsCreation.*
# KOVRIN_TSAN_BUILD is the build folder (build/tsan unless set) and KOVRIN_TSAN_JOBS the number of
# compile jobs (every core unless set); the test suite sets both (tests/client/CMakeLists.txt).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${KOVRIN_TSAN_BUILD:-${root}/build/tsan}"
jobs="${KOVRIN_TSAN_JOBS:-$(nproc)}"

cmake -S "${root}" -B "${build}" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRIN_SANITIZER=thread \
    -DKOVRIN_BUILD_BENCHMARKS=OFF -DKOVRIN_BUILD_HOST=OFF -DKOVRIN_KERNEL_RACE_TESTS=OFF
cmake --build "${build}" --target KovrinClientTests --parallel "${jobs}"

# The plug-in makes its preset folder and settings file under HOME. The build above ran with the
# caller's HOME, so the compiler cache was the machine's.
export HOME="${build}/test-home"
mkdir -p "${HOME}"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    xvfb-run -a "${build}/tests/client/KovrinClientTests" "$@"
