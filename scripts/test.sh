#!/usr/bin/env bash
# Builds everything and runs the whole test suite:
#   1. release build: every unit test, the VST3 hosting tests and the renderer tests;
#   2. AddressSanitizer + UndefinedBehaviorSanitizer build: the tests that parse outside input
#      (singer material, state blobs, preset files);
#   3. ThreadSanitizer build: the concurrency tests.
#
#   bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
export CTEST_OUTPUT_ON_FAILURE=1

bash scripts/deps.sh

echo "== Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --timeout 600

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOLM_SANITIZE=address,undefined \
      -DDOLM_BUILD_PLUGIN=OFF -DDOLM_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j"$jobs" --target test_bank test_processor test_presets
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 \
    ctest --test-dir build-asan -j"$jobs" --timeout 900 -L 'bank|processor|presets'

echo "== ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOLM_SANITIZE=thread \
      -DDOLM_BUILD_PLUGIN=OFF -DDOLM_BUILD_BENCHMARKS=OFF
cmake --build build-tsan -j"$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -j"$jobs" --timeout 900 -R 'Concurrency'
