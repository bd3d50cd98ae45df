#!/usr/bin/env bash
# Builds the sanitizer targets (clang, AddressSanitizer, UBSan) in their own build folder and runs
# them. Usage:
#   tests/fuzz/run.sh [runs]           the preset-input fuzzer for a bounded number of inputs (default 20000)
#   tests/fuzz/run.sh --module-checks  the module's VST3 entry points (AsanModuleChecks.cpp)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${root}/build-fuzz"

target=KovrinFuzzPresetInput
if [ "${1:-}" = "--module-checks" ]; then
    target=KovrinAsanModuleChecks
fi

cmake -S "${root}" -B "${build}" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKOVRIN_BUILD_FUZZERS=ON -DKOVRIN_BUILD_TESTS=OFF -DKOVRIN_BUILD_BENCHMARKS=OFF -DKOVRIN_BUILD_HOST=OFF
cmake --build "${build}" --target "${target}" --parallel "$(nproc)"

if [ "${target}" = KovrinAsanModuleChecks ]; then
    # Any sanitizer report fails the run; UBSan would otherwise report and go on.
    export HOME="${build}/module-checks-home"
    mkdir -p "${HOME}"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "${build}/tests/fuzz/KovrinAsanModuleChecks"
    exit
fi

runs="${1:-20000}"

# Work on a copy so the stored seed corpus only changes on purpose.
corpus="${build}/corpus"
rm -rf "${corpus}"
cp -r "${root}/tests/fuzz/corpus" "${corpus}"

# Undefined behaviour fails the run too (an absurd exponent once reached JUCE's number reading).
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "${build}/tests/fuzz/KovrinFuzzPresetInput" -runs="${runs}" -max_len=8192 -rss_limit_mb=2048 -timeout=30 "${corpus}"
