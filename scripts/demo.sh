#!/usr/bin/env bash
# Runs the client against the substitute document service with demo data and a virtual printer.
#   VEXLO_DEMO_DATA  the service's data folder (default build/demo-data; delete it to reseed)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
./scripts/build.sh
./scripts/start-printer.sh

data=${VEXLO_DEMO_DATA:-build/demo-data}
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
INI

cat <<TXT
Document service with demo data: $url  (log: $log)
Sign in as ana@vexlo.example or bruno@vexlo.example, password vexlo-demo.
Virtual printers: VexloPDF (default) and VexloPDF-2; their PDFs land in ~/PDF.
Still being built: the print window; until it lands, Imprimir ends with an error message.
TXT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the service keeps running until Ctrl+C (try it with curl)."
    wait $service
else
    build/bin/vexloged-printer
fi
