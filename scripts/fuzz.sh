#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ (clang, ASan + UBSan) into build-fuzz/ and runs each
# for SECONDS (default 60). The corpus grows in build-fuzz/fuzz/corpus/TARGET; an input that
# breaks a target is kept in fuzz/findings/TARGET/ and the script ends with status 1.
#   ./scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. ./scripts/fuzz.sh 600 address query_guard
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
case "$seconds" in
    '' | *[!0-9]*) echo "usage: $0 [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac

./scripts/setup-deps.sh clang libclang-rt-14-dev

BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    # No NDEBUG: the libraries' own assertions are part of what the targets check.
    CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" "${generator[@]}" -DVEXLO_FUZZ=ON \
        -DCMAKE_BUILD_TYPE= -DCMAKE_C_FLAGS="-O2 -g" -DCMAKE_CXX_FLAGS="-O2 -g" >/dev/null
fi
cmake --build "$BUILD_DIR" --target vexlo_fuzz -j "$(nproc)"

fuzz_dir=$BUILD_DIR/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for bin in "$fuzz_dir"/bin/fuzz_*; do
        targets+=("$(basename "$bin" | sed 's/^fuzz_//')")
    done
fi

# The runs skip recording where each allocation was made (much faster); a finding is run once
# more with full reports.
asan_full=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export ASAN_OPTIONS=$asan_full:malloc_context_size=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for target in "${targets[@]}"; do
    bin=$fuzz_dir/bin/fuzz_$target
    [ -x "$bin" ] || { echo "fuzz: no target $target" >&2; status=1; continue; }
    corpus=$fuzz_dir/corpus/$target
    findings=fuzz/findings/$target
    log=$fuzz_dir/logs/$target.log
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    if "$bin" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "$fuzz_dir/seeds/$target" >"$log" 2>&1; then
        result=clean
    else
        result="FOUND something: see $findings/ and $log"
        status=1
        newest=$(ls -t "$findings"/* 2>/dev/null | head -1)
        if [ -n "$newest" ]; then
            echo "=== the finding again, with full reports: $newest" >>"$log"
            ASAN_OPTIONS=$asan_full "$bin" "$newest" >>"$log" 2>&1 || true
        fi
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    echo "fuzz $target: ${seconds}s, ${runs:-?} inputs, ${speed:-?} exec/s, $result"
done
exit $status
