#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from the repository's .clang-format, or an SQL file
# from pg_format's output with the settings in .pg_format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror --style=file
echo "check-format: every C++ file is formatted"
# Every SQL file is formatted but the previous release's scripts, kept as they were released (the
# upgrade test loads them).
bash scripts/format-sql.sh --check erpdb tests/sql tests/testkit/sql
