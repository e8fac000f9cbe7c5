#!/usr/bin/env bash
# Attacks the substitute document service on 127.0.0.1 (slow clients, body and header floods,
# runaway queries, parallel readers and downloads, a connection burst, a sign-in flood) and prints
# each figure with the bound it must meet. About a minute; exits non-zero when a bound is missed.
set -euo pipefail
bin=${BUILD_DIR:-build-bench}/bin
exec "$bin/bench_docservice" "$bin/vexloged-docservice" "$@"
