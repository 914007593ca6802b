#!/usr/bin/env bash
# Builds everything and runs every check, each stage in a build folder of its own (see CMakePresets.json):
#   main      the test preset: plug-in, tools, tests and benchmarks in build/test, every CTest test but
#             the Windows bundle's
#   windows   the Windows x64 bundle and orvante-host.exe cross-built into build/windows
#             (tools/build-windows.sh), then their tests under Wine against the Linux build of main
#   format    clang-format over the project's C++ files, nothing changed
#   asan      the tests under AddressSanitizer + UndefinedBehaviorSanitizer, in build/asan
#   tsan      the tests under ThreadSanitizer, in build/tsan
#   fuzz      the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) in build/fuzz, each
#             for ORVANTE_FUZZ_SECONDS (default 60) from the seeds in fuzz/seeds; any finding fails
# With no argument all stages run in this order; name stages to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."

all_stages=(main windows format asan tsan fuzz)
stages=("$@")
[[ ${#stages[@]} -eq 0 ]] && stages=("${all_stages[@]}")

tools/install-deps.sh test

jobs=$(nproc)

# The window's tests need a display; xvfb-run provides one when there is none.
with_display() {
    if [[ -n "${DISPLAY:-}" ]]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    fi
}

run_preset() {
    local preset=$1
    shift
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    with_display ctest --preset "$preset" -j "$jobs" "$@"
}

stage_main() { run_preset test --label-exclude windows; }

stage_windows() {
    tools/build-windows.sh
    ctest --preset test -j "$jobs" --label-regex windows
}

stage_format() {
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
}

stage_asan() {
    # Leaks are reported at exit; the framework's own singletons are released by then.
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        run_preset asan
}

stage_tsan() {
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" run_preset tsan
}

stage_fuzz() {
    cmake --preset fuzz
    cmake --build --preset fuzz -j "$jobs"

    local seconds=${ORVANTE_FUZZ_SECONDS:-60}
    local targets=(state announcements wav)
    local pids=()

    # The targets run side by side; each keeps its corpus in the build folder, so later runs start further on.
    for target in "${targets[@]}"; do
        mkdir -p "build/fuzz/corpus/$target" "build/fuzz/artifacts/$target"
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
            "build/fuzz/fuzz/orvante-fuzz-$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
                -dict="fuzz/$target.dict" -artifact_prefix="build/fuzz/artifacts/$target/" -print_final_stats=1 \
                "build/fuzz/corpus/$target" "fuzz/seeds/$target" >"build/fuzz/$target.log" 2>&1 &
        pids+=($!)
    done

    local failed=0

    for index in "${!targets[@]}"; do
        local target=${targets[$index]}

        if wait "${pids[$index]}"; then
            echo "fuzz $target: $(grep -E '^Done [0-9]+ runs' "build/fuzz/$target.log")"
        else
            echo "fuzz $target FOUND A FAULT (build/fuzz/$target.log, input in build/fuzz/artifacts/$target/):" >&2
            tail -n 40 "build/fuzz/$target.log" >&2
            failed=1
        fi
    done

    return "$failed"
}

for stage in "${stages[@]}"; do
    if ! declare -F "stage_$stage" >/dev/null; then
        echo "tools/test.sh: no stage \"$stage\" (stages: ${all_stages[*]})" >&2
        exit 2
    fi

    echo "=== $stage"
    start=$SECONDS
    "stage_$stage"
    echo "=== $stage passed in $((SECONDS - start)) s"
done
