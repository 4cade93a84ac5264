#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror --style=file
echo "check-format: every C++ file is formatted"
