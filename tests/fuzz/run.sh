#!/usr/bin/env bash
# Builds the preset-input fuzzer in its own build folder and runs it for a bounded number of inputs.
# Usage: tests/fuzz/run.sh [runs]   (default 20000)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${root}/build-fuzz"
runs="${1:-20000}"

cmake -S "${root}" -B "${build}" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKOVRIN_BUILD_FUZZERS=ON -DKOVRIN_BUILD_TESTS=OFF -DKOVRIN_BUILD_BENCHMARKS=OFF -DKOVRIN_BUILD_HOST=OFF
cmake --build "${build}" --target KovrinFuzzPresetInput -j4

# Work on a copy so the stored seed corpus only changes on purpose.
corpus="${build}/corpus"
rm -rf "${corpus}"
cp -r "${root}/tests/fuzz/corpus" "${corpus}"

"${build}/tests/fuzz/KovrinFuzzPresetInput" -runs="${runs}" -max_len=8192 -rss_limit_mb=2048 -timeout=30 "${corpus}"
