#!/usr/bin/env bash
# Runs every libFuzzer target of the `fuzz` preset for SECONDS each (default
# 20), starting from the committed seeds in fuzz/corpus/<target>/, and prints
# the executions of each. New inputs go to build/fuzz/corpus/<target>/ (the
# committed seeds are never changed); a failing input is saved under
# build/fuzz/artifacts/ and ends the script with an error.
#
#   tools/run_fuzzers.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true

# The spelling sets take minutes to make under the sanitizers: the ones a
# native build made are copied when there are any.
sets=()
[ -f build/native/src/lang/uk.spell ] && sets=(-DKLV_SPELLING_SETS_DIR="$PWD/build/native/src/lang")
cmake --preset fuzz "${sets[@]}" >/dev/null
cmake --build --preset fuzz
build=build/fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < "$build/fuzz/targets.txt"

# Every target with committed seeds must have been built: a target that the
# build dropped would otherwise just go unfuzzed.
for seeds in fuzz/corpus/*/; do
    t=$(basename "$seeds")
    grep -qx "$t" "$build/fuzz/targets.txt" || { echo "fuzz target $t was not built" >&2; exit 1; }
done

mkdir -p "$build/artifacts"
summary=()
failed=0
for t in "${targets[@]}"; do
    [ -n "$t" ] || continue
    work="$build/corpus/$t"
    mkdir -p "$work"
    log="$build/artifacts/$t.log"
    echo "== fuzzing $t for ${seconds}s"
    if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
        -max_len=8192 -artifact_prefix="$build/artifacts/$t-" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
        status=ok
    else
        status=FAILED
        failed=1
        grep -E "property does not hold|ERROR: |SUMMARY|Test unit written" -A2 "$log" | head -20 || true
    fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    summary+=("$(printf '%-22s %10s executions  %s' "$t" "${execs:-?}" "$status")")
done
printf '%s\n' "${summary[@]}"
exit $failed
