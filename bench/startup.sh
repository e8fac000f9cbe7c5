#!/usr/bin/env bash
# Time from process start to the main window shown: the real program (with a VexloGED.ini beside
# it) against a minimal Qt Widgets program showing a QMainWindow. Both run on a virtual X screen
# of their own (Xvfb, no window manager) and are watched from outside: "shown" is the map event
# of the window with their title. Median of several runs each.
# Both start inside a session bus, as from a desktop session: Qt's accessibility bridge connects
# to it at the first widget that announces itself. Without one, each start forks dbus-launch to
# make one, which the minimal program does only after its window is mapped (it announces nothing
# before); NO_SESSION_BUS=1 measures that case.
# Beside them, the minimal window showing one line of text: the fonts it loads first (the font
# database read, a face opened, the text shaped) are a cost of any window with text, which the
# minimal window without text does not have.
# Last line: ratio=<ours / minimal>; goal <= 1.3.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${NO_SESSION_BUS:-}" ] && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
fi
[ -n "${NO_SESSION_BUS:-}" ] && unset DBUS_SESSION_BUS_ADDRESS
BUILD_DIR=${BUILD_DIR:-build-bench}
bin=$BUILD_DIR/bin
runs=${RUNS:-7}
title_ours="GED - Vexlo - impressão de documentos"
title_minimal="Minimal Qt Widgets window"

work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

# The program reads its settings beside itself, so a copy runs from a folder of its own; the
# build folder stays untouched. Nothing is asked of the service before the sign-in is answered.
prog=$work/program
mkdir "$prog"
cp "$bin/vexloged-printer" "$prog/"
[ -d "$bin/x86" ] && ln -s "$(cd "$bin/x86" && pwd)" "$prog/x86"
cat >"$prog/VexloGED.ini" <<INI
[service]
BaseURL=http://127.0.0.1:9
TokenCompany=BENCH-COMPANY-TOKEN

[settings]
Passphrase=bench-startup-1
INI

# Xvfb picks a free display and writes its number once it accepts clients. -noreset: like a
# desktop's server, it does not reset each time its last client (the watcher) leaves.
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "startup: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
export DISPLAY=:$(head -1 "$work/display")
export QT_QPA_PLATFORM=xcb
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON

shown() { "$bin/bench_startup_watch" "$@" | sed -n 's/^shown_us=//p'; }
ours() { shown "$title_ours" "$prog/vexloged-printer"; }
minimal() { shown "$title_minimal" "$bin/bench_minimal_window"; }
minimal_text() { shown "$title_minimal" "$bin/bench_minimal_window" text; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms() { awk -v u="$1" 'BEGIN { printf "%.1f", u / 1000 }'; }

# One untimed run each, so all start from a warm file and font cache.
ours >/dev/null
minimal >/dev/null
minimal_text >/dev/null
a=()
b=()
c=()
for _ in $(seq "$runs"); do
    a+=("$(ours)")
    b+=("$(minimal)")
    c+=("$(minimal_text)")
done
for v in "${a[@]}" "${b[@]}" "${c[@]}"; do
    [ -n "$v" ] || { echo "startup: a run did not show its window" >&2; exit 1; }
done

ours_us=$(printf '%s\n' "${a[@]}" | median)
minimal_us=$(printf '%s\n' "${b[@]}" | median)
text_us=$(printf '%s\n' "${c[@]}" | median)
echo "runs=$runs display=Xvfb session_bus=$([ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && echo yes || echo no)" \
    "shown=window mapped (observed from outside)"
echo "ours_runs_ms=$(for v in "${a[@]}"; do ms "$v"; echo -n ' '; done)"
echo "minimal_runs_ms=$(for v in "${b[@]}"; do ms "$v"; echo -n ' '; done)"
echo "minimal_text_runs_ms=$(for v in "${c[@]}"; do ms "$v"; echo -n ' '; done)"
echo "ours_ms=$(ms "$ours_us") minimal_ms=$(ms "$minimal_us") goal: ratio <= 1.3"
echo "minimal_text_ms=$(ms "$text_us")" \
    "$(awk -v a="$ours_us" -v c="$text_us" 'BEGIN { printf "ratio_to_text=%.2f", a / c }')"
awk -v a="$ours_us" -v b="$minimal_us" 'BEGIN { printf "ratio=%.2f\n", a / b }'
