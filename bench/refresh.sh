#!/usr/bin/env bash
# A refresh of the pending-documents list at 1,000 and at 10,000 rows (ROWS, default "1000 10000"):
# from the refresh's start until its rows are painted in the main window's grid, against curl of
# the same request (same address, companytoken and bearer token; curl's own time_total), and the
# same request turned into a table without the window, the three taking turns in one client
# process. Each row count runs against a substitute service on 127.0.0.1 with a fresh data folder,
# seeded before the runs. Figures are medians of RUNS (default 9), with the spread of the runs.
# Memory: the client's resident size while it shows the list, and its peak during one refresh.
# Goals: request + table <= 1.1 x curl at 1,000 rows; the whole refresh <= 1.3 x curl at every
# row count; peak <= 3 x the answer's size + the idle size.
# Each refresh is checked against its own parts: a whole shorter than the service calls it made
# (the waiting prints, the request and its table) means the timing stopped before the rows
# arrived, and the benchmark then fails.
# Last line: ratio=<the worse whole-refresh ratio, ours / curl>.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/demo_service.sh
BUILD_DIR=${BUILD_DIR:-build-bench}
bin=$BUILD_DIR/bin
runs=${RUNS:-9}
row_counts=${ROWS:-1000 10000}
company=VEXLO-DEMO-COMPANY-TOKEN
email=ana@vexlo.example
password=vexlo-demo
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
service=
cleanup() {
    stop_demo_service
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f-%.1f", v[1] / 1000, v[NR] / 1000 }'; }
ms() { awk -v u="$1" 'BEGIN { printf "%.1f", u / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g) ? "ok" : "OVER" }'; }
values() { sed -n "s/.*\b$1=\([0-9]*\).*/\1/p" <<<"$out"; }

printf '%6s %9s | %8s %14s %5s | %10s %14s %8s %5s | %7s %7s %8s %5s\n' rows answer_KB curl_ms table_ms ratio \
    refresh_ms "(runs)" calls_ms ratio idle_MB peak_MB limit_MB ratio
worst=0
summary=()
for rows in $row_counts; do
    stop_demo_service
    rm -rf "$work/data"
    start_demo_service refresh
    "$bin/bench_refresh" seed "$work/data/docservice.sqlite3" "$rows"

    out=$("$bin/bench_refresh" run "$url" "$company" "$email" "$password" "$rows" "$runs" 2>"$work/client.log") \
        || { cat "$work/client.log" >&2; exit 1; }
    mapfile -t wholes < <(values refresh_us)
    mapfile -t tables < <(values table_us)
    mapfile -t curls < <(values curl_us)
    whole_us=$(median "${wholes[@]}")
    table_us=$(median "${tables[@]}")
    curl_us=$(median "${curls[@]}")
    mapfile -t calls < <(values calls_us)
    calls_us=$(median "${calls[@]}")
    bytes=$(values answer_bytes)
    idle=$(values idle_kib)
    peak=$(values peak_kib)
    limit=$((3 * bytes / 1024 + idle))
    r_table=$(ratio "$table_us" "$curl_us")
    r_whole=$(ratio "$whole_us" "$curl_us")
    r_mem=$(ratio "$peak" "$limit")
    printf '%6s %9s | %8s %14s %5s | %10s %14s %8s %5s | %7s %7s %8s %5s\n' "$rows" "$((bytes / 1024))" \
        "$(ms "$curl_us")" "$(ms "$table_us") ($(spread "${tables[@]}"))" "$r_table" \
        "$(ms "$whole_us")" "($(spread "${wholes[@]}"))" "$(ms "$calls_us")" "$r_whole" \
        "$((idle / 1024))" "$((peak / 1024))" "$((limit / 1024))" "$r_mem"
    echo "  curl runs ms: $(for v in "${curls[@]}"; do ms "$v"; echo -n ' '; done)"
    table_goal=
    [ "$rows" -le 1000 ] && table_goal=" $(verdict "$r_table" 1.1)"
    summary+=("rows=$rows request_and_table=$r_table$table_goal whole=$r_whole $(verdict "$r_whole" 1.3) memory=$r_mem $(verdict "$r_mem" 1.0)")
    worst=$(awk -v a="$worst" -v b="$r_whole" 'BEGIN { print (b > a) ? b : a }')
done
echo "runs=$runs goals: request + table <= 1.1 x curl at 1,000 rows, whole refresh <= 1.3 x curl," \
    "peak <= 3 x answer + idle (memory ratio <= 1)"
printf '%s\n' "${summary[@]}"
echo "ratio=$worst"
