#!/usr/bin/env bash
# Whether the GUI thread keeps answering: a 10 ms heartbeat on it records its longest gap during a
# refresh of ROWS (default 1000) pending rows, the download of a scanned document of SIZE MB
# (default 500; the large-document benchmark's file), the stamp and hand-over of a 100-page
# document to the queue, a wait on a service that never answers (left after 3 s), print outcomes
# told on a session bus without a notification service, and a job on the slow test device
# followed to its end (at most one request a second to the scheduler).
# Goal: the longest gap is at most 50 ms in each case. Prints the table, and last the worst gap.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/demo_service.sh
BUILD_DIR=${BUILD_DIR:-build-bench}
bin=$BUILD_DIR/bin
rows=${ROWS:-1000}
size=${SIZE:-500}
queue=${QUEUE:-VexloPDF}
company=VEXLO-DEMO-COMPANY-TOKEN
export QT_QPA_PLATFORM=offscreen
./scripts/start-printer.sh

free_mb=$(df -Pm "${TMPDIR:-/tmp}" | awk 'NR == 2 { print $4 }')
if [ "$free_mb" -lt $((3 * size + 500)) ]; then
    echo "responsiveness: $((3 * size)) MB of free space needed in ${TMPDIR:-/tmp}, ${free_mb} MB free" >&2
    exit 1
fi

work=$(mktemp -d)
service=
cleanup() {
    stop_demo_service
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

start_demo_service responsiveness
"$bin/bench_refresh" seed "$work/data/docservice.sqlite3" "$rows"
mkdir -p "$work/data/storage/bench"
"$bin/bench_large" make "$work/data/storage/bench/large.pdf" "$size" >/dev/null

# A session bus of its own that starts nothing on demand: no notification service answers there.
scripts/private-bus.sh "$work"
out=$(dbus-run-session --config-file="$work/bus.conf" -- "$bin/bench_responsiveness" run "$url" "$company" ana@vexlo.example vexlo-demo 'bench\large.pdf' "$queue" \
    2>"$work/client.log") || { cat "$work/client.log" >&2; exit 1; }
# The print's job is not needed once handed over.
for id in $(lpstat -o "$queue" 2>/dev/null | awk '{ print $1 }'); do cancel "$id" 2>/dev/null || true; done

printf '%-10s %8s %6s  %s\n' case gap_ms goal detail
worst=0
while read -r line; do
    name=$(sed -n 's/^case=\([a-z]*\) .*/\1/p' <<<"$line")
    gap=$(sed -n 's/.* gap_ms=\([0-9]*\) .*/\1/p' <<<"$line")
    detail=$(sed -n 's/.* detail=//p' <<<"$line")
    verdict=$([ "$gap" -le 50 ] && echo ok || echo OVER)
    printf '%-10s %8s %6s  %s\n' "$name" "$gap" "$verdict" "$detail"
    [ "$gap" -gt "$worst" ] && worst=$gap
done < <(grep '^case=' <<<"$out")
echo "size_MB=$size rows=$rows goal: each gap <= 50 ms"
echo "worst_gap_ms=$worst $([ "$worst" -le 50 ] && echo ok || echo OVER)"
