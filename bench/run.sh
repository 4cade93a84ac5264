#!/usr/bin/env bash
# Builds and runs every benchmark; those that need a database get a private cluster for the run.
# Each benchmark prints lines "ratio <what>: <r> (target: at most <t>)"; the script fails when a ratio
# is over its target, or when a benchmark fails or prints no ratio.
#   --large-log       also runs the log search over 10,000,000 entries (long set-up: several minutes)
#   --large-history   reads one job's runs among 10,000,000 history rows instead of 1,000,000 (long set-up)
#   --production-size runs the log viewer at production size alone: a log of 10,000,000 entries over
#                     three years against one of 1,000,000 (--entries=50000000 for 50,000,000; about 5
#                     minutes of set-up at 10,000,000, 10 GB of disk), then the job queue with every
#                     job's history at its cap: 1,000 jobs a minute over 10 databases, as 10 queues and
#                     as 100 on 12 pg_cron run slots (about 12 minutes)
# Other arguments go to every benchmark program (for example --benchmark_repetitions=1). By default
# each benchmark runs in nine repetitions of about a second, interleaved at random with the others of
# its program. A comparison with a baseline times the two sides in turn within each iteration and
# compares the median of the pairs' ratios: on a shared machine, whose load comes and goes over
# seconds, the two sides of a pair meet the same load. A comparison of one benchmark over two sizes
# of its data, measured one after the other, compares medians or fastest repetitions.
set -euo pipefail
cd "$(dirname "$0")/.."

large_log=0
production_size=0
production_args=()
large_history=()
program_args=(--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true)
for argument in "$@"; do
  case $argument in
  --large-log) large_log=1 ;;
  --large-history) large_history=(--large-history) ;;
  --production-size) production_size=1 ;;
  --entries=*) production_args+=("$argument") ;;
  *) program_args+=("$argument") ;;
  esac
done

build_dir=${BUILD_DIR:-build-bench}
programs=$(sed -n 's/^kravo_add_bench(\([a-z_]*\).*/\1/p' bench/CMakeLists.txt | grep -v '^bench_production_log$')
((production_size)) && programs=bench_production_log
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target $programs
build_dir=$(realpath "$build_dir")
cluster="$build_dir/bench-cluster"
output=$(mktemp)
trap 'rm -f "$output"; bash tests/testkit/pgcluster.sh stop "$cluster" >/dev/null' EXIT
bash tests/testkit/pgcluster.sh start "$cluster" "$PWD" >/dev/null

failed=()

# Runs one benchmark program and checks the ratios it prints.
run_program() {
  local program=$1
  shift
  echo "== $program $*"
  if ! KRAVO_TEST_CLUSTER="$cluster" "$build_dir/bench/$program" "$@" ${program_args[@]+"${program_args[@]}"} |
    tee "$output"; then
    failed+=("$program: exited with an error")
    return
  fi
  local verdict
  verdict=$(sed 's/\x1b\[[0-9;]*m//g' "$output" | awk '
    /^ratio .*: [0-9.]+ \(target: at most [0-9.]+\)$/ {
      ratios++
      match($0, /: [0-9.]+ \(target/); r = substr($0, RSTART + 2, RLENGTH - 10) + 0
      match($0, /at most [0-9.]+\)$/); t = substr($0, RSTART + 8, RLENGTH - 9) + 0
      if (r > t) print "over its target: " $0
    }
    /^ratio .*: not measured$/ { print $0 }
    END { if (!ratios) print "printed no ratio" }')
  [ -z "$verdict" ] || failed+=("$program: $verdict")
}

for program in $programs; do
  if [ "$program" = bench_production_log ]; then
    # A program of its own timing: the repetition options are google benchmark's.
    program_args=()
    run_program "$program" ${production_args[@]+"${production_args[@]}"}
  elif [ "$program" = bench_job_history ]; then
    run_program "$program" ${large_history[@]+"${large_history[@]}"}
  else
    run_program "$program"
  fi
done
((large_log)) && run_program bench_log_viewer_search --large-log

# The job queue's lateness with every history at its cap, as 10 queues and as 100 on fewer pg_cron
# run slots than queues (12, which restarts the cluster: last).
if ((production_size)); then
  for queues in "" "--owners=10 --slots=12"; do
    echo "== queue_throughput --history-at-cap $queues"
    bash bench/queue_throughput.sh --history-at-cap $queues "$cluster" ||
      failed+=("queue_throughput --history-at-cap $queues: over its target or a run missed")
  done
fi

if ((${#failed[@]})); then
  echo "== benchmarks over their targets or failed:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "== every ratio within its target"
