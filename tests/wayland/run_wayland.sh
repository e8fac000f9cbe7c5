#!/usr/bin/env bash
# The program on a Wayland desktop: a compositor on wlroots' headless backend (cage, which gives
# every new window the focus of its seat), Qt's Wayland plugin as the only window system (no X
# display to fall back on) and the accessibility bus, where the sign-in window must show up as on
# any desktop. (weston's headless backend has no seat, so no window there is ever activated, and
# the main window opens the sign-in window when it is first activated.)
#   run_wayland.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$1
src=$2

if [ -z "${VEXLO_WAYLAND_WORK:-}" ]; then
    # A program folder of its own; no service is needed to show the sign-in window.
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/program/x86" "$work/runtime"
    cp "$bin/vexloged-printer" "$work/program/"
    cp "$bin/x86/libpdfium.so" "$work/program/x86/"
    # The account the session may run as need not read the source tree.
    mkdir -p "$work/scripts"
    cp "$0" "$src/tests/wayland/wayland_signin.py" "$src/scripts/walkthrough.py" "$work/scripts/"
    printf '[service]\nBaseURL=http://127.0.0.1:9\nTokenCompany=WAYLAND-TEST\n\n[settings]\nPassphrase=wayland-test\n' \
        >"$work/program/VexloGED.ini"
    chmod 0700 "$work/runtime"
    # Compositors refuse to run as root, as a desktop session never does: as root, the session
    # runs as an account without rights.
    as=()
    if [ "$(id -u)" -eq 0 ]; then
        chmod 0755 "$work"
        chown -R nobody:nogroup "$work"
        as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    status=0
    HOME=$work VEXLO_WAYLAND_WORK=$work "${as[@]}" dbus-run-session -- "$work/scripts/$(basename "$0")" "$@" \
        || status=$?
    exit $status
fi

work=$VEXLO_WAYLAND_WORK
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime
unset DISPLAY WAYLAND_DISPLAY

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

export QT_QPA_PLATFORM=wayland
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# In the sanitizer build: the program is ended by a signal, so no leak check would run; its
# suppressions file may lie where this account cannot read it.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0:strict_string_checks=0
    unset LSAN_OPTIONS
fi
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
    cage -- "$work/program/vexloged-printer" >"$work/compositor.log" 2>&1 &
pids+=($!)
if ! /usr/bin/python3 "$work/scripts/wayland_signin.py" "$work/program/vexloged-printer"; then
    echo "--- compositor and program" >&2
    cat "$work/compositor.log" >&2
    exit 1
fi
