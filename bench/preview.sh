#!/usr/bin/env bash
# The first page of a 500-page PDF at 1000 px width, whole process: the viewer (ending once the
# part in view is painted) against pdftoppm and mutool draw rendering the same page at the same
# width, each ending once the page is written. The three run in turns, median of RUNS (>= 9).
# Goal: ours <= 0.8 x the faster of the two. The same at twice the pixels (QT_SCALE_FACTOR=2
# against the converters at 2000 px), whose goal is the same per pixel.
# Then a scroll case: the same document paged down one screen a step from the first page to
# the end of the last. Goals: longest stall of the GUI thread (10 ms heartbeat) <= 50 ms, peak
# memory below 4 x file size + 200 MB.
# Then a running program: a document shown, ten more copies of the benchmark's document opened
# from memory one after another, each timed from its bytes to its first painted screen, at 1000 px
# and at QT_SCALE_FACTOR=2. Goal: median <= 16 ms (one frame at 60 Hz) at 1000 px. Beside it,
# running_engine_ms: the engine alone, in turns with the viewer, opening a copy of the same bytes
# and drawing that screen's band; the floor under the figure at the machine's pace of the moment
# (on a shared machine the same band takes nearly twice as long on some processors as on others,
# and which are which changes as it runs), and what the viewer adds is the difference.
# Beside it, the same page rendered whole at 1000 px by our engine and by the reference engines,
# poppler's C++ library and MuPDF's library (installed here, built into a helper of this benchmark
# only), each loaded once and opening the bytes afresh each run; their ratios.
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

running=$("$bin" running "$pdf" 1000)
echo "$running" | grep -v '^running_first_screen_ms='
running_hidpi=$(QT_SCALE_FACTOR=2 "$bin" running "$pdf" 1000)
echo "hidpi_$(grep '^running_runs_ms=' <<<"$running_hidpi")"
echo "running_first_screen_hidpi_ms=$(sed -n 's/^running_first_screen_ms=//p' <<<"$running_hidpi")"
running_ms=$(sed -n 's/^running_first_screen_ms=//p' <<<"$running")
engine_ms=$(sed -n 's/^running_engine_ms=//p' <<<"$running")

# The references: a helper of this benchmark alone, built here against the two libraries.
./scripts/setup-deps.sh libpoppler-cpp-dev libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libharfbuzz-dev
reference=$work/preview_reference
# shellcheck disable=SC2046
c++ -std=c++20 -O2 -o "$reference" bench/preview_reference.cpp \
    $(pkg-config --cflags --libs poppler-cpp) $(pkg-config --cflags --libs --static mupdf harfbuzz)
ours_whole=$("$bin" whole "$pdf" 1000 "$runs")
refs=$("$reference" "$pdf" 1000 "$runs")
ours_whole_ms=$(sed -n 's/^ours_whole_ms=//p' <<<"$ours_whole")
poppler_ms=$(sed -n 's/.*poppler_ms=\([0-9.]*\).*/\1/p' <<<"$refs")
mupdf_ms=$(sed -n 's/.*mupdf_ms=\([0-9.]*\).*/\1/p' <<<"$refs")
echo "page 1 whole at 1000 px from bytes in memory, engine loaded, median of $runs:"
printf '%-10s %10s\n' "" "median_ms" "ours" "$ours_whole_ms" "poppler" "$poppler_ms" "mupdf" "$mupdf_ms"
awk -v a="$ours_whole_ms" -v p="$poppler_ms" -v m="$mupdf_ms" \
    'BEGIN { printf "whole_ratio_poppler=%.2f whole_ratio_mupdf=%.2f\n", a / p, a / m }'
echo "running_first_screen_ms=$running_ms"
echo "running_viewer_adds_ms=$(awk -v v="$running_ms" -v e="$engine_ms" 'BEGIN { printf "%.1f", v - e }')" \
    "(over the engine alone, running_engine_ms=$engine_ms)"
echo "running_goal=$(awk -v v="$running_ms" 'BEGIN { print (v <= 16 ? "ok" : "OVER") }') (<= 16 ms at 1000 px)"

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
