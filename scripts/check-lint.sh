#!/usr/bin/env bash
# Runs the repository's clang-tidy profile (.clang-tidy, and the naming rule of platform/.clang-tidy where
# it is linked) over the sources of the module, its platform, the host, the review-windows program, the
# simulator, the tests and the benchmarks, with the compile commands of a configured build (BUILD_DIR,
# default build); any finding fails. Their headers are checked as the sources include them.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
if [ ! -f "$build_dir/compile_commands.json" ]; then
  echo "check-lint: no $build_dir/compile_commands.json; configure the build first" >&2
  exit 1
fi
# The compile commands are GCC's: clang leaves the compiler warnings to the build and skips the options
# it does not know. The count of warnings each file suppresses is left out of the output.
set +e
git ls-files -z -- {platform,frame,framework,catalogue,console,apiclient,reports,module,soap,host,review,sim,notifier,tests,bench}/'*.cpp' |
  xargs -0 -n 1 -P "$(nproc)" clang-tidy -p "$build_dir" --quiet \
    --extra-arg=-Wno-error --extra-arg=-Wno-unknown-warning-option 2>&1 |
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$'
status=${PIPESTATUS[1]}
set -e
if [ "$status" -ne 0 ]; then
  echo "check-lint: clang-tidy found faults (above)" >&2
  exit 1
fi
echo "check-lint: no findings"
