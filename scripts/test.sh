#!/usr/bin/env bash
# Builds everything and runs the whole test suite, in five stages:
#   release  release build: every unit test, the VST3 and LV2 hosting tests, the renderer tests;
#   package  the Debian package (build-deb/, prefix /usr): lintian, then installed with apt-get,
#            tried as installed (scripts/package-check.sh) and removed again;
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer build: the tests that parse outside input
#            (singer material, state blobs, preset files) and those of the voices' wavelet reads;
#   tsan     ThreadSanitizer build: the concurrency tests;
#   fuzz     the readers of outside bytes (state blobs, preset files, ".wlt" files, Scala files) under libFuzzer
#            with both sanitizers, DOLM_FUZZ_SECONDS each (default 60); any crash, leak or
#            undefined behaviour fails the stage and leaves the input in build-fuzz/findings/.
#
#   bash scripts/test.sh [stage...]          (default: all five, in this order)
#
# One more stage runs only when named (it needs hosts that CI does not install):
#   daw      Dolm in real hosts (tests/daw/): Ardour, headless, bounces a session with the VST3 and
#            the LV2 several ways and compares the exports sample by sample; jalv lists and loads
#            the LV2 presets. Installs ardour, jalv and jackd2 (scripts/deps.sh daw).
#
# Build folders: build/, build-deb/, build-asan/, build-tsan/, build-fuzz/ (DOLM_BUILD_DIR replaces
# "build").
# Every folder is configured with the options its stage needs stated explicitly, so a folder
# configured earlier for something else (scripts/install.sh turns the tests off in build/) is
# switched back; ctest fails when it finds no tests. Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh   # a fresh machine gets what the build and the tests need

jobs="$(nproc)"
build="${DOLM_BUILD_DIR:-build}"
fuzz_seconds="${DOLM_FUZZ_SECONDS:-60}"
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
export CTEST_OUTPUT_ON_FAILURE=1

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(release package asan tsan fuzz)
for stage in "${stages[@]}"; do
    case "$stage" in
        release|package|asan|tsan|fuzz|daw) ;;
        *) echo "unknown stage '$stage' (release, package, asan, tsan, fuzz, daw)" >&2; exit 2 ;;
    esac
done

timings=()
run_stage() {
    local name="$1" began=$SECONDS
    echo "== $name"
    "stage_$name"
    local took=$((SECONDS - began))
    timings+=("$(printf '%-8s %3dm%02ds' "$name" $((took / 60)) $((took % 60)))")
    echo "== $name took $((took / 60))m$((took % 60))s"
}

# Release: everything, plug-ins and benchmarks included (the benchmarks are built, not run).
configure_release() {
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDOLM_SANITIZE= \
          -DDOLM_BUILD_TESTS=ON -DDOLM_BUILD_PLUGIN=ON -DDOLM_BUILD_BENCHMARKS=ON
}

stage_release() {
    configure_release
    cmake --build "$build" -j"$jobs"
    ctest --test-dir "$build" -j"$jobs" --timeout 600 --no-tests=error
}

# Package: the product alone, with the prefix /usr it is installed at (scripts/package.sh). The
# VST3 hosting tests that load the installed bundle come from the release build (built here if
# that stage did not run).
stage_package() {
    local dir="$build-deb"
    DOLM_BUILD_DIR="$build" bash scripts/package.sh
    configure_release
    cmake --build "$build" -j"$jobs" --target test_host
    bash scripts/package-check.sh "$dir"/dolm_*.deb "$build/tests/test_host" "$dir/content/demo/dolm-demo.mid"
}

stage_asan() {
    cmake -S . -B "$build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOLM_SANITIZE=address,undefined \
          -DDOLM_BUILD_TESTS=ON -DDOLM_BUILD_PLUGIN=OFF -DDOLM_BUILD_BENCHMARKS=OFF
    cmake --build "$build-asan" -j"$jobs" --target test_bank test_voice test_processor test_presets
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 \
        ctest --test-dir "$build-asan" -j"$jobs" --timeout 900 --no-tests=error -L 'bank|voice|processor|presets'
}

# Only the suites that hold concurrency tests are built (found by name, so new ones are included).
stage_tsan() {
    local targets
    targets=$(grep -rlE --include='*.cpp' '^TEST(_F)? *\( *[A-Za-z]*Concurrency' tests | cut -d/ -f2 | sort -u | sed 's/^/test_/')
    cmake -S . -B "$build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOLM_SANITIZE=thread \
          -DDOLM_BUILD_TESTS=ON -DDOLM_BUILD_PLUGIN=OFF -DDOLM_BUILD_BENCHMARKS=OFF
    cmake --build "$build-tsan" -j"$jobs" --target $targets
    TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$build-tsan" -j"$jobs" --timeout 900 --no-tests=error -R 'Concurrency'
}

stage_fuzz() {
    local dir="$build-fuzz"
    CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$dir" -j"$jobs"
    cmake --build "$dir" --target fuzz_seeds
    mkdir -p "$dir/findings"

    local target failed=0
    for target in state_blob preset_file wavelet_file scala_file; do
        echo "-- fuzz_$target for ${fuzz_seconds} s"
        # The first folder collects what the run finds new; the seeds stay as they are.
        mkdir -p "$dir/found/$target"
        if UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
           "$dir/fuzz_$target" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 \
               -artifact_prefix="$dir/findings/$target-" "$dir/found/$target" "$dir/corpus/$target" \
               > "$dir/fuzz_$target.log" 2>&1; then
            grep -E '^stat::number_of_executed_units|^stat::new_units_added|^stat::peak_rss_mb' "$dir/fuzz_$target.log" || true
        else
            failed=1
            tail -n 60 "$dir/fuzz_$target.log"
            echo "-- fuzz_$target FAILED; the input is in $dir/findings/"
        fi
    done
    return $failed
}

# DAW: the plug-ins and the renderer of the release build, in Ardour and jalv. Both checks run and
# print their figures; the stage fails when either does.
stage_daw() {
    bash scripts/deps.sh daw
    configure_release
    cmake --build "$build" -j"$jobs" --target Dolm_VST3 Dolm_LV2 dolm-render
    local failed=0
    bash tests/daw/ardour-bounce-check.sh "$build" || failed=1
    bash tests/daw/jalv-preset-check.sh "$build" || failed=1
    return $failed
}

for stage in "${stages[@]}"; do
    run_stage "$stage"
done

echo "== Stage times"
printf '   %s\n' "${timings[@]}"
echo "   total    $((SECONDS / 60))m$((SECONDS % 60))s"
