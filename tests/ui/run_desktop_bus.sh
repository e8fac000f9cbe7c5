#!/usr/bin/env bash
# Runs a test on a session bus of its own and an X display of its own, where the test starts and
# stops a notification server itself. The bus starts no service on demand, so a test without a
# server really has none.
#   run_desktop_bus.sh TEST [ARGS...]
set -euo pipefail

if [ -z "${VEXLO_DESKTOP_BUS_INNER:-}" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$(dirname "$0")/../../scripts/private-bus.sh" "$work"
    status=0
    VEXLO_DESKTOP_BUS_INNER=1 dbus-run-session --config-file="$work/bus.conf" -- "$0" "$@" || status=$?
    exit $status
fi

display=
for n in $(seq 150 220); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "run_desktop_bus: no free display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait 2>/dev/null || true' EXIT
export DISPLAY=$display
unset WAYLAND_DISPLAY
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "run_desktop_bus: Xvfb did not start" >&2; exit 1; }
"$@"
