#!/usr/bin/env bash
# Converts a 100,000-row pending-documents answer into the table and compares it with a bare
# RapidJSON parse of the same text. Extra arguments: [rows] [repetitions].
set -euo pipefail
exec "${BUILD_DIR:-build-bench}/bin/bench_table" "$@"
