#!/usr/bin/env bash
# Installs what is missing, builds, starts what the tests need and runs every test.
#   ./scripts/test.sh              the normal build (build/)
#   ./scripts/test.sh --sanitize   also the AddressSanitizer + UBSan build (build-asan/)
#   ./scripts/test.sh --tsan       also the ThreadSanitizer build (build-tsan/), over the tests
#                                  whose work crosses threads
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=0
tsan=0
for arg in "$@"; do
    case "$arg" in
        --sanitize) sanitize=1 ;;
        --tsan) tsan=1 ;;
        *) echo "usage: $0 [--sanitize] [--tsan]" >&2; exit 2 ;;
    esac
done

./scripts/setup-deps.sh
[ -x scripts/start-printer.sh ] && ./scripts/start-printer.sh

run_suite() {
    local dir=$1
    shift
    BUILD_DIR=$dir ./scripts/build.sh "$@"
    (cd "$dir" && ctest --output-on-failure -j 2 --timeout 900 ${CTEST_ARGS:-})
}

status=0
run_suite build || status=1
if [ $sanitize = 1 ]; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
    export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # The real PDFs of the stamp's corpus run in the normal build only: a few hundred pages in
    # three readers take too long without optimisation.
    CTEST_ARGS="-E ^tst_pdfstamp_corpus$" \
        run_suite build-asan -DVEXLO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug || status=1
fi
if [ $tsan = 1 ]; then
    # A report fails its test (exit code 66). Qt is not built with ThreadSanitizer: see the
    # suppressions for what of it is left out.
    export TSAN_OPTIONS="halt_on_error=0 die_after_fork=0 suppressions=$PWD/tests/tsan.supp"
    CTEST_ARGS="-R ^(tst_servicecall|tst_serviceged|tst_printjournal|tst_printhistory|tst_printsession|tst_downloadprogress|tst_responsive|tst_pdfcontrol)$" \
        run_suite build-tsan -DVEXLO_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
    unset TSAN_OPTIONS
fi
exit $status
