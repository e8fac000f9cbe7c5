#!/usr/bin/env bash
# Prints a 100-page text PDF to the virtual printer through the document printer, and hands the
# same file to lp -o fit-to-page; for both the time until the job is handed over and the job's
# size. Checks that the printer's output keeps fonts and has no page-sized images. The same
# document stamped (the example configuration's stamp and watermark) against ours unstamped, both
# with the queue idle: time, job size, the output's fonts and images, and the stamp's text on
# every page of the job. Then draws 20 pages at 600 dpi into a file through the QPainter path and
# reports its peak memory.
# Last line: ratio=<ours / lp>; goals: ratio <= 1.5, job size <= 1.2 x lp's, peak < 400 MB;
# stamped: time <= 1.3 x unstamped, job size <= unstamped + 5 % + 50 KB.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-bench}
bin=$BUILD_DIR/bin/bench_print
queue=${QUEUE:-VexloPDF}
runs=${RUNS:-3}
export QT_QPA_PLATFORM=offscreen
./scripts/start-printer.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
pdf=$work/doc.pdf
"$bin" make "$pdf" 100

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The newest job of this user on the queue, with its size (k-octets) from lpstat.
newest_job() { lpstat -W all -o "$queue" | awk '{ print $1, $3 }' | sort -t- -k2 -n | tail -1; }
out_dir=$HOME/PDF
wait_output() {
    local id=$1
    for _ in $(seq 1200); do
        f=$(ls "$out_dir"/*job_"$id".pdf 2>/dev/null | head -1 || true)
        # Whole once it reads; cups-pdf writes the file as the job goes.
        [ -n "$f" ] && pdfinfo "$f" >/dev/null 2>&1 && { echo "$f"; return; }
        sleep 0.5
    done
}

ours=()
theirs=()
for _ in $(seq "$runs"); do
    t0=$(now)
    "$bin" queue "$queue" "$pdf" >/dev/null
    t1=$(now)
    read -r ours_job ours_size < <(newest_job)
    lp -d "$queue" -t "" -o fit-to-page "$pdf" >/dev/null
    t2=$(now)
    read -r lp_job lp_size < <(newest_job)
    ours+=($(((t1 - t0) / 1000)))
    theirs+=($(((t2 - t1) / 1000)))
done
# Stamped against unstamped, each handed over with the queue idle, so that the filters of the
# job before do not take the processor from the one measured.
idle_queue() {
    for _ in $(seq 1200); do
        [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] && return
        sleep 0.1
    done
}
plain=()
stamped=()
for _ in $(seq "$runs"); do
    idle_queue
    t0=$(now)
    "$bin" queue "$queue" "$pdf" >/dev/null
    t1=$(now)
    read -r plain_job plain_size < <(newest_job)
    idle_queue
    t2=$(now)
    "$bin" queue-stamped "$queue" "$pdf" "$work/stamped-job.pdf" >/dev/null
    t3=$(now)
    read -r stamped_job stamped_size < <(newest_job)
    plain+=($(((t1 - t0) / 1000)))
    stamped+=($(((t3 - t2) / 1000)))
done
ours_out=$(wait_output "${ours_job##*-}")
lp_out=$(wait_output "${lp_job##*-}")
stamped_out=$(wait_output "${stamped_job##*-}")
wait_output "${plain_job##*-}" >/dev/null
fonts=$(pdffonts "$ours_out" | tail -n +3 | wc -l)
images=$(pdfimages -list "$ours_out" | tail -n +3 | wc -l)
stamped_fonts=$(pdffonts "$stamped_out" | tail -n +3 | wc -l)
stamped_images=$(pdfimages -list "$stamped_out" | tail -n +3 | wc -l)
stamped_pages=$(pdftotext -raw "$work/stamped-job.pdf" - | awk -v RS='\f' 'index($0, "bench-6f1c2b9e-1d2a-4c3b-9a8e") { n++ } END { print n + 0 }')
rm -f "$out_dir"/*job_"${ours_job##*-}".pdf "$out_dir"/*job_"${lp_job##*-}".pdf "$out_dir"/*job_"${stamped_job##*-}".pdf \
    "$out_dir"/*job_"${plain_job##*-}".pdf

peak=$("$bin" file "$pdf" "$work/out.pdf" 600 20 | sed -n 's/^peak_kib=//p')

ours_us=$(printf '%s\n' "${ours[@]}" | median)
theirs_us=$(printf '%s\n' "${theirs[@]}" | median)
plain_us=$(printf '%s\n' "${plain[@]}" | median)
stamped_us=$(printf '%s\n' "${stamped[@]}" | median)
echo "file_bytes=$(stat -c %s "$pdf") pages=100 runs=$runs queue=$queue"
echo "ours_ms=$((ours_us / 1000)) lp_ms=$((theirs_us / 1000)) (process start to job handed over)"
echo "ours_job_bytes=$ours_size lp_job_bytes=$lp_size size=$(awk -v a="$ours_size" -v b="$lp_size" 'BEGIN { print (a <= 1.2 * b) ? "ok" : "OVER" }')"
echo "output_fonts=$fonts output_images=$images text=$([ "$fonts" -gt 0 ] && [ "$images" = 0 ] && echo ok || echo LOST)"
echo "stamped_ms=$((stamped_us / 1000)) unstamped_ms=$((plain_us / 1000)) (queue idle) stamped_ratio=$(awk -v a="$stamped_us" -v b="$plain_us" 'BEGIN { r = a / b; printf "%.2f %s", r, (r <= 1.3) ? "ok" : "OVER" }')"
echo "stamped_job_bytes=$stamped_size unstamped_job_bytes=$plain_size size=$(awk -v a="$stamped_size" -v b="$plain_size" 'BEGIN { print (a <= 1.05 * b + 50 * 1024) ? "ok" : "OVER" }')"
echo "stamped_output_fonts=$stamped_fonts stamped_output_images=$stamped_images stamp_on_pages=$stamped_pages/100 stamped=$([ "$stamped_fonts" -gt 0 ] && [ "$stamped_images" = 0 ] && [ "$stamped_pages" = 100 ] && echo ok || echo LOST)"
echo "painter_600dpi_20_pages_peak_mib=$((peak / 1024)) memory=$([ "$peak" -lt $((400 * 1024)) ] && echo ok || echo OVER)"
awk -v a="$ours_us" -v b="$theirs_us" 'BEGIN { printf "ratio=%.2f\n", a / b }'
