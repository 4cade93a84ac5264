#!/usr/bin/env bash
# Runs the SQL transcripts (pg_regress) or the two-session tests (PostgreSQL's isolation tester)
# against a fresh copy of the test run's template database, and shows the differences on failure.
#   run.sh regress|isolation CLUSTER_DIR OUTPUT_DIR
# CLUSTER_DIR is the state folder pgcluster.sh started; OUTPUT_DIR receives results/ and the diffs.
set -euo pipefail

mode=$1
cluster=$2
output=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
pgbin=/usr/lib/postgresql/15/bin
# Debian ships both drivers with the client package, beside PGXS.
drivers=/usr/lib/postgresql/15/lib/pgxs/src/test
case $mode in
regress) driver=("$drivers/regress/pg_regress") ;;
isolation) driver=("$drivers/isolation/pg_isolation_regress" --launcher="$here/isolation_launcher.sh") ;;
*)
  echo "usage: $0 regress|isolation CLUSTER_DIR OUTPUT_DIR" >&2
  exit 2
  ;;
esac

export PGHOST PGUSER=postgres
PGHOST=$(cat "$cluster/socketdir")
database="sql_${mode}_$$"
psql_admin() { "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -d postgres "$@"; }

psql_admin -c "CREATE DATABASE $database TEMPLATE kravo_template"
trap 'psql_admin -c "DROP DATABASE IF EXISTS $database WITH (FORCE)" || true' EXIT
# Per-database settings (the search path among them) do not travel with a template.
psql_admin -At <<SQL | psql_admin
SELECT format('ALTER DATABASE %I SET %s TO %s;', '$database', split_part(c, '=', 1),
              CASE WHEN c LIKE 'search_path=%' THEN substr(c, 13) ELSE quote_literal(substr(c, strpos(c, '=') + 1)) END)
  FROM pg_db_role_setting s, unnest(s.setconfig) c
 WHERE s.setrole = 0 AND s.setdatabase = (SELECT oid FROM pg_database WHERE datname = 'kravo_template');
SQL

mkdir -p "$output"
status=0
"${driver[@]}" --use-existing --dbname="$database" --bindir="$pgbin" --inputdir="$here" --outputdir="$output" \
  --schedule="$here/${mode}_schedule" || status=$?
if [ "$status" -ne 0 ] && [ -f "$output/regression.diffs" ]; then
  cat "$output/regression.diffs"
fi
exit "$status"
