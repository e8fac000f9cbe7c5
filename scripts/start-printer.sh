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
