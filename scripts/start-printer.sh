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
