#!/usr/bin/env bash
# Starts CUPS when it is not running and makes sure the virtual PDF printers exist:
# VexloPDF (the system default) and VexloPDF-2, both writing PDF files through cups-pdf.
set -euo pipefail

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    if command -v systemctl >/dev/null && systemctl start cups 2>/dev/null; then :; else
        /usr/sbin/cupsd
    fi
    for _ in $(seq 50); do
        lpstat -r 2>/dev/null | grep -q "is running" && break
        sleep 0.1
    done
fi
lpstat -r | grep -q "is running" || { echo "start-printer: CUPS did not start" >&2; exit 1; }

ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
for printer in VexloPDF VexloPDF-2; do
    if ! lpstat -p "$printer" >/dev/null 2>&1; then
        lpadmin -p "$printer" -E -v cups-pdf:/ -P "$ppd" 2>/dev/null
    fi
done
lpstat -d 2>/dev/null | grep -q "VexloPDF$" || lpadmin -d VexloPDF

# VexloNotify-falha: a device that fails every job, saying why; the queue then aborts the job. The
# desktop-notification tests print on it.
backend=/usr/lib/cups/backend/vexlonotify-fail
read -r -d '' backend_text <<'BACKEND' || true
#!/bin/sh
# A test device that fails every job: it says why, and the queue gives the job up.
if [ $# -eq 0 ]; then
    echo 'direct vexlonotify-fail "Unknown" "Vexlo test device that fails every job"'
    exit 0
fi
[ $# -ge 6 ] || cat >/dev/null
echo "ERROR: bandeja de saída emperrada" >&2
exit 1
BACKEND
if [ "$(cat "$backend" 2>/dev/null)" != "$backend_text" ]; then
    # The backends' folder is root's.
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    printf '%s\n' "$backend_text" | "${as_root[@]}" tee "$backend" >/dev/null
    "${as_root[@]}" chmod 0755 "$backend"
fi
if ! lpstat -p VexloNotify-falha >/dev/null 2>&1; then
    lpadmin -p VexloNotify-falha -E -v vexlonotify-fail:/ -P "$ppd" -o printer-error-policy=abort-job 2>/dev/null
fi

# Queues in the states a print meets, for the tests that follow a job to its end. Each is made
# once and put back into its state on every run, since a test may have moved it. Their names sort
# after VexloPDF-2, so that a list of the printers still starts with the two above.
backend=/usr/lib/cups/backend/vexlotest
device=$(dirname "$0")/printer/vexlotest
cmp -s "$device" "$backend" 2>/dev/null || install -m 0755 "$device" "$backend"
queue() {
    local name=$1
    shift
    lpstat -p "$name" >/dev/null 2>&1 || lpadmin -p "$name" "$@" 2>/dev/null
}
queue VexloTest-Stopped -v cups-pdf:/ -P "$ppd"
# Jobs a stopped test run left behind go; cancelling them all and accepting clear the reason, so
# the reason comes last.
cancel -a VexloTest-Stopped 2>/dev/null || true
cupsaccept VexloTest-Stopped && cupsenable VexloTest-Stopped && cupsdisable -r "sem papel na bandeja 2" VexloTest-Stopped
queue VexloTest-Rejecting -v cups-pdf:/ -P "$ppd"
cupsenable VexloTest-Rejecting && cupsreject -r "em manutenção" VexloTest-Rejecting
queue VexloTest-Failing -v vexlotest:/fail -P "$ppd" -o printer-error-policy=abort-job
queue VexloTest-Slow -v vexlotest:/slow -P "$ppd" -o printer-error-policy=abort-job
for q in VexloTest-Failing VexloTest-Slow; do cupsenable "$q" && cupsaccept "$q"; done

# A raw socket printer: whatever it is sent is taken and never reported on.
raw_port=19109
if ! ss -ltn 2>/dev/null | grep -q "127.0.0.1:$raw_port "; then
    setsid nohup nc -lk 127.0.0.1 "$raw_port" >/dev/null 2>&1 </dev/null &
fi
queue VexloTest-Raw -v "socket://127.0.0.1:$raw_port" -m raw
cupsenable VexloTest-Raw && cupsaccept VexloTest-Raw

# A driverless printer taking only PWG raster, kept up by a watcher of its own (see there why),
# and a queue made for it from what it says of itself.
eve_port=18631
eve_watcher=/var/tmp/vexlo-ippeveprinter.pid
if ! { [ -f "$eve_watcher" ] && kill -0 "$(cat "$eve_watcher")" 2>/dev/null; }; then
    pkill -x ippeveprinter 2>/dev/null || true
    setsid nohup "$(dirname "$0")/printer/driverless-printer.sh" "$eve_port" /var/tmp/vexlo-ippeveprinter \
        >/var/tmp/vexlo-ippeveprinter.log 2>&1 </dev/null &
    echo $! >"$eve_watcher"
fi
for _ in $(seq 100); do
    ss -ltn 2>/dev/null | grep -q ":$eve_port " && break
    sleep 0.1
done
# A queue left from an earlier boot would take jobs that never end.
if ! ss -ltn 2>/dev/null | grep -q ":$eve_port "; then
    echo "start-printer: the driverless test printer did not start:" >&2
    tail -20 /var/tmp/vexlo-ippeveprinter.log >&2
    exit 1
fi
# The printer answers a moment after it listens. Should it go away for a moment, its jobs wait
# for it rather than stopping the queue.
for _ in $(seq 30); do
    lpstat -p VexloTest-Driverless >/dev/null 2>&1 && break
    lpadmin -p VexloTest-Driverless -E -v "ipp://localhost:$eve_port/ipp/print" -m everywhere 2>/dev/null || sleep 0.5
done
lpadmin -p VexloTest-Driverless -o printer-error-policy=retry-current-job
# Jobs a run against a printer that was not there left behind go.
cancel -a VexloTest-Driverless 2>/dev/null || true
cupsenable VexloTest-Driverless && cupsaccept VexloTest-Driverless
