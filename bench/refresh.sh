#!/usr/bin/env bash
# A refresh of 1,000 pending rows from the substitute service until the rows are in the main
# window's grid (timed inside the client: request, table, grid, repaint), against curl of the same
# request (same address, companytoken and bearer token; curl's own time_total), taking turns. The
# service runs on 127.0.0.1 with a fresh data folder, seeded before the runs. Median of each.
# Last line: ratio=<ours / curl>; goal <= 1.3.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/demo_service.sh
BUILD_DIR=${BUILD_DIR:-build-bench}
bin=$BUILD_DIR/bin
runs=${RUNS:-9}
rows=${ROWS:-1000}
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

start_demo_service refresh
"$bin/bench_refresh" seed "$work/data/docservice.sqlite3" "$rows"

# One process: the first list (with the sign-in) untimed, then ours and curl in turns.
out=$("$bin/bench_refresh" run "$url" "$company" "$email" "$password" "$rows" "$runs" 2>"$work/client.log") \
    || { cat "$work/client.log" >&2; exit 1; }
mapfile -t ours < <(sed -n 's/^refresh_us=\([0-9]*\) .*/\1/p' <<<"$out")
mapfile -t theirs < <(sed -n 's/.* curl_us=//p' <<<"$out")
mapfile -t tables < <(sed -n 's/^table_us=//p' <<<"$out")

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms() { awk -v u="$1" 'BEGIN { printf "%.1f", u / 1000 }'; }
ours_us=$(printf '%s\n' "${ours[@]}" | median)
curl_us=$(printf '%s\n' "${theirs[@]}" | median)
table_us=$(printf '%s\n' "${tables[@]}" | median)
echo "rows=$rows runs=$runs"
echo "ours_runs_ms=$(for v in "${ours[@]}"; do ms "$v"; echo -n ' '; done)"
echo "curl_runs_ms=$(for v in "${theirs[@]}"; do ms "$v"; echo -n ' '; done)"
echo "of_which_request_and_table_ms=$(ms "$table_us") (the same request turned into a table, no window)"
echo "ours_ms=$(ms "$ours_us") curl_ms=$(ms "$curl_us") goal: ratio <= 1.3"
awk -v a="$ours_us" -v b="$curl_us" 'BEGIN { printf "ratio=%.2f\n", a / b }'
