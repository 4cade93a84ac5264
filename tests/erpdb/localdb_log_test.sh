#!/usr/bin/env bash
# The local database's server log is readable by its owner alone, also when provisioned as root.
set -euo pipefail
source_dir=$1
base=$(mktemp -d /tmp/kravo-localdb-test.XXXXXX)
chmod 755 "$base"
export KRAVO_LOCALDB_DIR=$base/db
trap 'bash "$source_dir/erpdb/localdb.sh" stop >/dev/null 2>&1 || true; rm -rf "$base"' EXIT
bash "$source_dir/erpdb/localdb.sh" start >/dev/null
mode=$(stat -c %a "$KRAVO_LOCALDB_DIR/server.log")
if [ "$mode" != 600 ]; then
  echo "server.log has mode $mode, readable by other local users" >&2
  exit 1
fi
echo "server.log: mode $mode"
