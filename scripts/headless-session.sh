#!/usr/bin/env bash
# Runs a command on a virtual screen of its own, as on a desktop: Xvfb, a window manager and the
# accessibility bus that screen readers use, all stopped when the command ends.
#   headless-session.sh COMMAND [ARGS...]
set -euo pipefail

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${VEXLO_HEADLESS_INNER:-}" ]; then
    VEXLO_HEADLESS_INNER=1 exec dbus-run-session -- "$0" "$@"
fi

display=
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "headless-session: no free display" >&2; exit 1; }

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

# -noreset: by default the server resets when its last client leaves, and a client connecting
# during the reset (the window manager, after the readiness probe below) is turned away.
Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "headless-session: Xvfb did not start" >&2; exit 1; }

openbox >/dev/null 2>&1 &
pids+=($!)
wm_running() { [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]; }
for _ in $(seq 100); do wm_running && break; sleep 0.1; done
wm_running || { echo "headless-session: the window manager did not start" >&2; exit 1; }
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_QPA_PLATFORM=xcb
"$@"
