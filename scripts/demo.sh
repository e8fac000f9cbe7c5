#!/usr/bin/env bash
# Runs the client against the substitute document service with demo data and a virtual printer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
./scripts/build.sh
cat <<'TXT'
The client builds (build/bin/vexloged-printer), but the demo is not complete yet:
the substitute document service, the login dialog, the main window and the print window
are still being built. Until they land this script only builds the program.
TXT
