#!/usr/bin/env bash
# Opens a 500-page PDF in the viewer and paints its first page at 1000 px width, against
# pdftoppm rendering the same page at the same width. Whole processes are timed on both
# sides (median of several runs). Last line: ratio=<ours / pdftoppm>; goal <= 1.5.
# Peak memory of ours must stay below 4 x file size + 200 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-bench}
bin=$BUILD_DIR/bin/bench_preview
runs=${RUNS:-7}
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
pdf=$work/doc.pdf
"$bin" make "$pdf" 500
size=$(stat -c %s "$pdf")

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ours=()
theirs=()
peak=0
# One untimed run each, so both start from a warm file cache.
"$bin" view "$pdf" 1000 >/dev/null
pdftoppm -f 1 -l 1 -scale-to-x 1000 -scale-to-y -1 "$pdf" "$work/page"
for _ in $(seq "$runs"); do
    t0=$(now)
    out=$("$bin" view "$pdf" 1000)
    t1=$(now)
    pdftoppm -f 1 -l 1 -scale-to-x 1000 -scale-to-y -1 "$pdf" "$work/page"
    t2=$(now)
    ours+=($(((t1 - t0) / 1000)))
    theirs+=($(((t2 - t1) / 1000)))
    kib=$(sed -n 's/^peak_kib=//p' <<<"$out")
    [ "$kib" -gt "$peak" ] && peak=$kib
done
echo "$out" | head -2

ours_us=$(printf '%s\n' "${ours[@]}" | median)
theirs_us=$(printf '%s\n' "${theirs[@]}" | median)
limit_kib=$(((4 * size + 200 * 1024 * 1024) / 1024))
echo "file_bytes=$size pages=500 width=1000 runs=$runs"
echo "ours_ms=$((ours_us / 1000)).$(printf '%03d' $((ours_us % 1000)))" \
    "pdftoppm_ms=$((theirs_us / 1000)).$(printf '%03d' $((theirs_us % 1000)))"
echo "peak_mib=$((peak / 1024)) limit_mib=$((limit_kib / 1024)) memory=$([ "$peak" -lt "$limit_kib" ] && echo ok || echo OVER)"
awk -v a="$ours_us" -v b="$theirs_us" 'BEGIN { printf "ratio=%.2f\n", a / b }'
