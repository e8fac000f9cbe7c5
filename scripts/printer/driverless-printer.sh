#!/usr/bin/env bash
# Keeps a driverless test printer (PWG raster only) listening on PORT, its jobs kept in SPOOL.
# The printer will not run without DNS-SD, which is Avahi on the system bus, and it exits when
# Avahi goes; so both are started again whenever the printer is.
#   driverless-printer.sh PORT SPOOL      (runs until killed)
set -uo pipefail
port=$1
spool=$2
mkdir -p "$spool"

system_bus() {
    # A bus whose daemon died leaves its pid file and socket, which keep a new one out.
    [ -f /run/dbus/pid ] && kill -0 "$(cat /run/dbus/pid)" 2>/dev/null && return
    rm -f /run/dbus/pid /run/dbus/system_bus_socket
    mkdir -p /run/dbus
    dbus-daemon --system --fork
}

while :; do
    system_bus
    avahi-daemon --check 2>/dev/null || avahi-daemon --daemonize --no-chroot 2>/dev/null
    echo "$(date -Is) starting the printer"
    ippeveprinter -p "$port" -n localhost -f image/pwg-raster -F image/pwg-raster \
        -d "$spool" -m "Vexlo Eve" "VexloTest-IppEve" 2>&1
    echo "$(date -Is) the printer exited ($?)"
    sleep 1
done
