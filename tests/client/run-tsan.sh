#!/usr/bin/env bash
# Builds KovrinClientTests (JUCE's VST3 client as the module compiles it, and the shared code) with
# ThreadSanitizer in a build folder of its own and runs it under a virtual X server; any report
# fails the run. Usage:
#   tests/client/run-tsan.sh [gtest arguments]   e.g. --gtest_filter=HostThreadsCreation.*
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${root}/build-tsan"

cmake -S "${root}" -B "${build}" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRIN_SANITIZER=thread \
    -DKOVRIN_BUILD_BENCHMARKS=OFF -DKOVRIN_BUILD_HOST=OFF -DKOVRIN_KERNEL_RACE_TESTS=OFF
cmake --build "${build}" --target KovrinClientTests --parallel "$(nproc)"

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    xvfb-run -a "${build}/tests/client/KovrinClientTests" "$@"
