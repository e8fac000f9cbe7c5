#!/usr/bin/env bash
# The end-to-end run: a copy of the built program in a folder of its own (its settings beside
# it), the substitute service with fresh demo data, the printer pinned for this workstation, and
# the walk-through on a virtual screen.
#   run_e2e.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
work=$(mktemp -d)
service=
cleanup() {
    [ -n "$service" ] && kill "$service" 2>/dev/null && wait "$service" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/program/x86" "$work/data"
cp "$bin/vexloged-printer" "$bin/vexloged-settings" "$work/program/"
cp "$bin/x86/libpdfium.so" "$work/program/x86/"

"$bin/vexloged-docservice" --demo --data "$work/data" --port 0 >"$work/listening" 2>"$work/service.log" &
service=$!
for _ in $(seq 100); do
    grep -q "listening on" "$work/listening" 2>/dev/null && break
    sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$work/listening")
[ -n "$url" ] || { cat "$work/service.log" >&2; echo "FAIL: the service did not start" >&2; exit 1; }

token=VEXLO-DEMO-COMPANY-TOKEN
printf '[service]\nBaseURL=%s\nTokenCompany=%s\n\n[settings]\nPassphrase=e2e-passphrase\n' "$url" "$token" \
    >"$work/program/VexloGED.ini"
# The stamp of the example configuration.
sed -n '/^\[print\]/,/^Watermark=/p' "$src/packaging/VexloGED.ini.example" >>"$work/program/VexloGED.ini"
# Its code, on this service's page of the document.
printf 'QR=%s/documento/{doc_id}?copia={id}\n' "$url" >>"$work/program/VexloGED.ini"
cp "$bin/libvexloged-stamp.so" "$work/program/"
"$work/program/vexloged-settings" --dir "$work/program" set-printer VexloPDF-2 >/dev/null

# In the sanitizer build: libxkbcommon-x11 hands strndup names that end at their length, not at a
# NUL, which strict string checks report inside that library.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS=$ASAN_OPTIONS:strict_string_checks=0

pdf_dir=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
out=${E2E_OUT:-$work/out}
"$src/scripts/headless-session.sh" /usr/bin/python3 "$src/tests/e2e/e2e_walkthrough.py" \
    "$work/program/vexloged-printer" "$url" "$token" "$pdf_dir" "$out"
