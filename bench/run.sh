#!/usr/bin/env bash
# Builds and runs every benchmark; those that need a database get a private cluster for the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-bench}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target $(sed -n 's/^kravo_add_bench(\([a-z_]*\).*/\1/p' bench/CMakeLists.txt)
cluster="$PWD/$build_dir/bench-cluster"
trap 'bash tests/testkit/pgcluster.sh stop "$cluster" >/dev/null' EXIT
bash tests/testkit/pgcluster.sh start "$cluster" "$PWD" >/dev/null
for program in $(sed -n 's/^kravo_add_bench(\([a-z_]*\).*/\1/p' bench/CMakeLists.txt); do
  echo "== $program"
  KRAVO_TEST_CLUSTER="$cluster" "$build_dir/bench/$program"
done
