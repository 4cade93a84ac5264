#!/usr/bin/env bash
# Builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of its own
# (build-sanitize, or BUILD_DIR) and runs every test; the first error stops the test it occurs in.
# Leak checking is off: Qt and fontconfig keep allocations until the process ends.
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
BUILD_DIR=${BUILD_DIR:-build-sanitize} exec bash scripts/test.sh -DKRAVO_SANITIZE=ON
