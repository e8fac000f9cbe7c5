# Sourced by the benchmarks: starts the substitute service with the demo data in $work/data on a
# free loopback port, sets $service (its process) and $url, and stops the script if it does not
# come up. The caller's EXIT trap ends it with stop_demo_service. $1 names the benchmark in the
# message.
start_demo_service() {
    "$bin/vexloged-docservice" --demo --data "$work/data" --port 0 >"$work/listening" 2>"$work/service.log" &
    service=$!
    for _ in $(seq 100); do
        grep -q "listening on" "$work/listening" 2>/dev/null && break
        kill -0 "$service" 2>/dev/null || { echo "$1: the service did not start" >&2; exit 1; }
        sleep 0.1
    done
    url=$(sed -n 's/^listening on //p' "$work/listening")
    [ -n "$url" ] || { echo "$1: the service did not start" >&2; exit 1; }
}

stop_demo_service() {
    if [ -n "${service:-}" ]; then
        kill "$service" 2>/dev/null || true
        wait "$service" 2>/dev/null || true
    fi
}
