#!/usr/bin/env bash
# Sets up (missing packages, configure, build) and runs every test. Arguments go to CMake's configure
# step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh "$@"
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
