#!/usr/bin/env bash
# Scanned documents as they grow (SIZES in MB, default "10 50 200 500"): each is made at run time
# (JPEG pages of noisy paper), stored in the substitute service, and then, in one client process,
# downloaded with curl (same address and tokens) and through the service operation, opened in the
# print window until its first page is on screen, and printed once to the queue through the
# window's print action (from the confirmed dialog until the window answers again). Beside them:
# pdftoppm of the first page at the viewer's width, and lp of the same file to the same queue.
# The jobs are cancelled once handed over, so that the queue's filters do not load the next runs.
# Goals at every size: download <= 1.2 x curl, first page <= 1.2 x pdftoppm,
# hand-over <= 1.5 x lp, peak memory (VmHWM) <= 1.25 x file + 120 MB.
# Each figure is the median of RUNS (default 3) runs taking turns with its counterpart; the peak is
# the highest. Last line: the worst ratio of each column.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/demo_service.sh
BUILD_DIR=${BUILD_DIR:-build-bench}
bin=$BUILD_DIR/bin
sizes=${SIZES:-10 50 200 500}
queue=${QUEUE:-VexloPDF}
runs=${RUNS:-3}
company=VEXLO-DEMO-COMPANY-TOKEN
export QT_QPA_PLATFORM=offscreen
./scripts/start-printer.sh

need_mb=0
for s in $sizes; do need_mb=$((need_mb + 3 * s)); done
free_mb=$(df -Pm "${TMPDIR:-/tmp}" | awk 'NR == 2 { print $4 }')
if [ "$free_mb" -lt $((need_mb + 500)) ]; then
    echo "large: ${need_mb} MB of free space needed in ${TMPDIR:-/tmp}, ${free_mb} MB free" >&2
    exit 1
fi

work=$(mktemp -d)
service=
jobs_made=()
cleanup() {
    for id in "${jobs_made[@]}"; do
        cancel "$queue-$id" 2>/dev/null || true
        rm -f "$HOME"/PDF/*job_"$id".pdf
    done
    stop_demo_service
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

start_demo_service large
mkdir -p "$work/data/storage/bench"

now() { date +%s%N; }
newest_job() { lpstat -W all -o "$queue" | awk '{ print $1 }' | sed 's/.*-//' | sort -n | tail -1; }
idle_queue() {
    for _ in $(seq 600); do
        [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] && return
        sleep 0.1
    done
}
forget_job() {
    cancel "$queue-$1" 2>/dev/null || true
    jobs_made+=("$1")
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
get() { sed -n "s/.*\b$1=\([0-9-]*\).*/\1/p" <<<"$out"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v u="$1" 'BEGIN { printf "%.0f", u / 1000 }'; }

printf '%-6s %5s | %9s %9s %5s | %9s %9s %5s | %9s %9s %5s | %7s %7s %5s\n' \
    size_MB pages ours_ms curl_ms ratio ours_ms pdftoppm ratio ours_ms lp_ms ratio peak_MB limit ratio
printf '%-12s | %-25s | %-25s | %-25s | %s\n' "" "download" "first page" "hand-over" "peak memory"
worst_dl=0 worst_fp=0 worst_ho=0 worst_mem=0
for mb in $sizes; do
    name=large-$mb.pdf
    pdf=$work/data/storage/bench/$name
    "$bin/bench_large" make "$pdf" "$mb" >/dev/null
    bytes=$(stat -c %s "$pdf")
    # Warm the file cache for both sides.
    cat "$pdf" >/dev/null

    dls=() curls=() fps=() pps=() hos=() lps=() peak=0
    for _ in $(seq "$runs"); do
        idle_queue
        out=$("$bin/bench_large" run "$url" "$company" ana@vexlo.example vexlo-demo "bench\\$name" "$queue" \
            "$work/curl.out" 2>"$work/client.log") || { cat "$work/client.log" >&2; exit 1; }
        forget_job "$(newest_job)"
        width=$(get page_width)
        pages=$(get pages)
        t0=$(now)
        pdftoppm -f 1 -l 1 -scale-to-x "$width" -scale-to-y -1 "$pdf" "$work/page"
        t1=$(now)
        rm -f "$work"/page*
        idle_queue
        sync
        t2=$(now)
        lp -d "$queue" -t "" -o fit-to-page "$pdf" >/dev/null
        t3=$(now)
        forget_job "$(newest_job)"
        dls+=("$(get download_us)") curls+=("$(get curl_us)") fps+=("$(get firstpage_us)")
        pps+=($(((t1 - t0) / 1000))) hos+=("$(get handover_us)") lps+=($(((t3 - t2) / 1000)))
        kib=$(get peak_kib)
        [ "$kib" -gt "$peak" ] && peak=$kib
    done

    dl=$(median "${dls[@]}") curl_us=$(median "${curls[@]}")
    fp=$(median "${fps[@]}") pp=$(median "${pps[@]}")
    ho=$(median "${hos[@]}") lp_us=$(median "${lps[@]}")
    limit_kib=$((bytes * 5 / 4 / 1024 + 120 * 1024))
    r_dl=$(ratio "$dl" "$curl_us") r_fp=$(ratio "$fp" "$pp") r_ho=$(ratio "$ho" "$lp_us") r_mem=$(ratio "$peak" "$limit_kib")
    printf '%-6s %5s | %9s %9s %5s | %9s %9s %5s | %9s %9s %5s | %7s %7s %5s\n' \
        "$((bytes / 1048576))" "$pages" "$(ms "$dl")" "$(ms "$curl_us")" "$r_dl" "$(ms "$fp")" "$(ms "$pp")" "$r_fp" \
        "$(ms "$ho")" "$(ms "$lp_us")" "$r_ho" "$((peak / 1024))" "$((limit_kib / 1024))" "$r_mem"
    worst_dl=$(awk -v a="$worst_dl" -v b="$r_dl" 'BEGIN { print (b > a) ? b : a }')
    worst_fp=$(awk -v a="$worst_fp" -v b="$r_fp" 'BEGIN { print (b > a) ? b : a }')
    worst_ho=$(awk -v a="$worst_ho" -v b="$r_ho" 'BEGIN { print (b > a) ? b : a }')
    worst_mem=$(awk -v a="$worst_mem" -v b="$r_mem" 'BEGIN { print (b > a) ? b : a }')
    rm -f "$pdf"
done
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g) ? "ok" : "OVER" }'; }
echo "goals: download <= 1.2 x curl, first page <= 1.2 x pdftoppm, hand-over <= 1.5 x lp, peak <= 1.25 x file + 120 MB (ratio <= 1)"
echo "worst download=$worst_dl $(verdict "$worst_dl" 1.2) first_page=$worst_fp $(verdict "$worst_fp" 1.2)" \
    "handover=$worst_ho $(verdict "$worst_ho" 1.5) memory=$worst_mem $(verdict "$worst_mem" 1.0)"
