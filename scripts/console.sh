#!/usr/bin/env bash
# Sets up (missing packages, configure, build), starts the local demo database and opens the
# integration console on it. Without a display the windows are written as PNG files instead.
# Extra arguments go to kravo-host (--language 1|2|3, --modeless, --server ..., --snapshot DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${BUILD_DIR:-build}
args=("$@")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --snapshot"* ]]; then
  echo "console: no display; writing the windows to $build_dir/snapshots instead"
  args+=(--snapshot "$build_dir/snapshots")
fi
exec "$build_dir/host/kravo-host" "${args[@]}"
