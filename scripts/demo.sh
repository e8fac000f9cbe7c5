#!/usr/bin/env bash
# Runs the client against the substitute document service with demo data and a virtual printer.
# With a display the window opens for you; without one the same program runs on a virtual
# screen and is driven from outside, as a user would drive it, leaving screenshots of each step
# and the printed PDF in demo-out/. It prints what a newcomer needs; what the tools say goes to
# build/demo.log.
#   VEXLO_DEMO_DATA  the service's data folder (default build/demo-data, kept between runs: delete
#                    it to reseed; without a display build/demo-walkthrough, made anew each run)
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
demo_log=build/demo.log
: >"$demo_log"
# Runs a step with its output in the log; a failed step shows the log's end.
quietly() {
    local what=$1
    shift
    if ! "$@" >>"$demo_log" 2>&1; then
        echo "demo: $what failed; the end of $demo_log:" >&2
        tail -25 "$demo_log" >&2
        exit 1
    fi
}
./scripts/setup-deps.sh
echo "Building the program (log: $demo_log) ..."
quietly "the build" ./scripts/build.sh
quietly "starting the virtual printers" ./scripts/start-printer.sh

headless=0
[ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && headless=1
if [ $headless = 1 ]; then
    # The walk-through prints a document with a quota: it starts from fresh demo data each time.
    data=${VEXLO_DEMO_DATA:-build/demo-walkthrough}
    rm -rf "$data"
else
    data=${VEXLO_DEMO_DATA:-build/demo-data}
fi
log=$data/service.log
mkdir -p "$data"
build/bin/vexloged-docservice --demo --data "$data" --port 0 >"$data/listening" 2>"$log" &
service=$!
stop_service() { kill $service 2>/dev/null; wait $service 2>/dev/null || true; }
trap stop_service EXIT
trap 'exit 130' INT TERM
for _ in $(seq 100); do
    grep -q "listening on" "$data/listening" 2>/dev/null && break
    kill -0 $service 2>/dev/null || { echo "demo: the document service did not start; see $log" >&2; exit 1; }
    sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$data/listening")

# The demo passphrase only protects the demo's remembered values.
cat > build/bin/VexloGED.ini <<INI
[service]
BaseURL=$url
TokenCompany=VEXLO-DEMO-COMPANY-TOKEN

[settings]
Passphrase=vexlo-demo1
CodePage=WINDOWS-1252

[print]
Stamp=Cópia controlada nº {impressao} de {cota} - {documento} - impressa por {usuario} em {data} - {estacao} - {id}
Watermark=CÓPIA CONTROLADA
QR=$url/documento/{doc_id}?copia={id}
INI

cat <<TXT
Document service with demo data: $url  (log: $log)
Sign in as ana@vexlo.example or bruno@vexlo.example, password vexlo-demo.
Virtual printers: VexloPDF (default) and VexloPDF-2; their PDFs land in ~/PDF.
TXT

if [ $headless = 0 ]; then
    build/bin/vexloged-printer 2>>"$demo_log"
    exit 0
fi

echo "No display: the demo user's walk-through runs on a virtual screen."
out=$PWD/demo-out
rm -rf "$out"
mkdir -p "$out"
# Each walk-through starts as a new workstation: nothing remembered, nothing waiting.
rm -f build/bin/VexloGED.cfg build/bin/VexloGED.journal
pdf_dir=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
# The walk finds the controls by their captions as written, so the program runs in the C locale.
# Its steps, the program's own messages and the tools' go to the log; what it finds out goes to
# descriptor 3, here.
status=0
LANG=C.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= \
    ./scripts/headless-session.sh /usr/bin/python3 scripts/walkthrough.py build/bin/vexloged-printer "$out" "$pdf_dir" \
    3>&1 >>"$demo_log" 2>&1 || status=$?
if [ $status != 0 ]; then
    echo "demo: the walk-through failed (screenshot: $out/failure.png); the end of $demo_log:" >&2
    tail -25 "$demo_log" >&2
    exit $status
fi
echo "Screenshots of each step ($(cd "$out" && ls ./*.png | sed 's|^\./||' | paste -sd ' ')) and the printed copy (printed.pdf): $out"
echo "Everything the tools said: $demo_log"
