#!/usr/bin/env bash
# The first page of a 500-page PDF at 1000 px width, whole process: the viewer (ending once the
# part in view is painted) against pdftoppm and mutool draw rendering the same page at the same
# width, each ending once the page is written. The three run in turns, median of RUNS (>= 9).
# Goal: ours <= 0.8 x the faster of the two. The same at twice the pixels (QT_SCALE_FACTOR=2
# against the converters at 2000 px), whose goal is the same per pixel.
# Then a scroll case: the same document paged down one screen a step from the first page to
# the end of the last. Goals: longest stall of the GUI thread (10 ms heartbeat) <= 50 ms, peak
# memory below 4 x file size + 200 MB.
# Last line: worst_ratio=<ours / the faster of pdftoppm and mutool, at 1000 px>.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-bench}
bin=$BUILD_DIR/bin/bench_preview
runs=${RUNS:-9}
[ "$runs" -ge 9 ] || runs=9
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
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

peak=0
# Ours at SCALE (1 or 2) showing the page 1000 px wide, against the converters at 1000 x SCALE
# px. Prints the medians and the ratios; sets $ratio to ours / the faster converter.
compare() {
    local scale=$1 pixels=$(($1 * 1000)) out kib t0 t1 t2 t3
    local ours=() ppm=() mu=()
    ours_run() { QT_SCALE_FACTOR=$scale "$bin" view "$pdf" 1000; }
    pdftoppm_run() { pdftoppm -f 1 -l 1 -scale-to-x "$pixels" -scale-to-y -1 "$pdf" "$work/ppm"; }
    mutool_run() { mutool draw -q -w "$pixels" -o "$work/mu.png" "$pdf" 1 2>/dev/null; }
    # One untimed run each, so all start from a warm file cache.
    ours_run >/dev/null
    pdftoppm_run
    mutool_run
    for _ in $(seq "$runs"); do
        t0=$(now)
        out=$(ours_run)
        t1=$(now)
        pdftoppm_run
        t2=$(now)
        mutool_run
        t3=$(now)
        ours+=($(((t1 - t0) / 1000)))
        ppm+=($(((t2 - t1) / 1000)))
        mu+=($(((t3 - t2) / 1000)))
        kib=$(sed -n 's/^peak_kib=//p' <<<"$out")
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    echo "$out" | head -2
    local ours_us ppm_us mu_us fastest_us
    ours_us=$(printf '%s\n' "${ours[@]}" | median)
    ppm_us=$(printf '%s\n' "${ppm[@]}" | median)
    mu_us=$(printf '%s\n' "${mu[@]}" | median)
    fastest_us=$((ppm_us < mu_us ? ppm_us : mu_us))
    echo "scale=$scale device_width=$pixels runs=$runs (pdftoppm writes PPM, mutool PNG)"
    printf '%-10s %10s\n' "" "median_ms" "ours" "$(ms "$ours_us")" "pdftoppm" "$(ms "$ppm_us")" "mutool" "$(ms "$mu_us")"
    ratio=$(awk -v a="$ours_us" -v b="$fastest_us" 'BEGIN { printf "%.2f", a / b }')
    awk -v a="$ours_us" -v p="$ppm_us" -v m="$mu_us" \
        'BEGIN { printf "ratio_pdftoppm=%.2f ratio_mutool=%.2f goal<=0.80\n", a / p, a / m }'
}

echo "file_bytes=$size pages=500 width=1000"
compare 1
first_ratio=$ratio
compare 2
echo "hidpi_ratio=$ratio"

limit_kib=$(((4 * size + 200 * 1024 * 1024) / 1024))
scroll=$("$bin" scroll "$pdf" 1000)
echo "$scroll" | grep -v '^peak_kib='
scroll_peak=$(sed -n 's/^peak_kib=//p' <<<"$scroll")
gap=$(sed -n 's/.*longest_gap_ms=\([0-9]*\).*/\1/p' <<<"$scroll")
[ "$scroll_peak" -gt "$peak" ] && peak=$scroll_peak
echo "peak_mib=$((peak / 1024)) limit_mib=$((limit_kib / 1024)) memory=$([ "$peak" -lt "$limit_kib" ] && echo ok || echo OVER)"

echo "stall=$([ "$gap" -le 50 ] && echo ok || echo OVER)"
# Last: the worse of ours/pdftoppm and ours/mutool, that is ours against the faster of the two.
echo "worst_ratio=$first_ratio"
