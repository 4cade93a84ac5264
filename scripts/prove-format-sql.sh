#!/usr/bin/env bash
# Shows that formatting the SQL changes no object of the reference database: formats a scratch copy
# of the tree with scripts/format-sql.sh, loads each tree into a fresh cluster as the test run does
# (tests/testkit/pgcluster.sh) and compares schema-only dumps of both databases (the reference
# database and the scheduler's "postgres"), the roles, and the data with times masked (the demo's
# dates follow the time of loading). Prints the differences and fails if there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

work=$(mktemp -d /tmp/kravo-format-proof.XXXXXX)
cleanup() {
  for tree in original formatted; do
    bash "$source_dir/tests/testkit/pgcluster.sh" stop "$work/$tree.cluster" >/dev/null 2>&1 || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/formatted"
git ls-files --cached --others --exclude-standard -z | tar -c --null -T - -f - | tar -x -C "$work/formatted"
(cd "$work/formatted" && git init -q && git add -A && bash scripts/format-sql.sh >/dev/null)
echo "prove-format-sql: $(cd "$work/formatted" && git diff --name-only | wc -l) SQL file(s) changed by formatting"

# Comments, and the random key pg_dump guards its script with.
clean() { grep -v -e '^--' -e '^\\\(un\)\?restrict ' -e '^$'; }
# Times and dates of the load and password hashes (salted anew each time) differ between two loads
# whatever the scripts say, and so do the scheduler's runs.
mask() {
  sed -E -e 's/[0-9]{4}-[0-9]{2}-[0-9]{2}([ T][0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]+)?)?/<time>/g' \
    -e 's/\$2[aby]\$[0-9]{2}\$[./A-Za-z0-9]{53}/<hash>/g'
}
dump() {
  local tree=$1 cluster="$work/$1.cluster"
  bash tests/testkit/pgcluster.sh start "$cluster" "$2" >"$work/$tree.load.log" 2>&1 ||
    { cat "$work/$tree.load.log"; exit 1; }
  export PGHOST PGUSER=postgres
  PGHOST=$(cat "$cluster/socketdir")
  for db in kravo_template postgres; do
    pg_dump --schema-only -d "$db" | clean >"$work/$tree.$db.schema"
    # sqitch's registry keeps each deploy script's hash, which formatting changes by design.
    pg_dump --data-only --exclude-table-data=cron.job_run_details --exclude-table-data='sqitch.*' -d "$db" |
      clean | mask >"$work/$tree.$db.data"
  done
  pg_dumpall --globals-only | clean >"$work/$tree.roles"
}
dump original "$source_dir" &
dump formatted "$work/formatted" &
wait %1 && wait %2

different=0
for part in kravo_template.schema postgres.schema roles kravo_template.data postgres.data; do
  if diff -u "$work/original.$part" "$work/formatted.$part"; then
    echo "prove-format-sql: $part identical ($(wc -l <"$work/original.$part") lines)"
  else
    different=1
  fi
done
exit "$different"
