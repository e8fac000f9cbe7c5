#!/usr/bin/env bash
# Runs one benchmark: ./scripts/bench.sh NAME   (bench/NAME.sh)
# Builds a release build into BUILD_DIR (default build-bench/) unless BUILD_DIR already holds one.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-}
if [ -z "$name" ] || [ ! -f "bench/$name.sh" ]; then
    echo "usage: $0 NAME   where NAME is one of: $(cd bench && ls *.sh 2>/dev/null | sed 's/\.sh$//' | tr '\n' ' ')" >&2
    exit 2
fi
shift
./scripts/setup-deps.sh
export BUILD_DIR=${BUILD_DIR:-build-bench}
BUILD_TYPE=Release ./scripts/build.sh -DVEXLO_BENCH=ON
exec bash "bench/$name.sh" "$@"
