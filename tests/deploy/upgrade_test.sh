#!/usr/bin/env bash
# The reference database's deploy against the database a plant has: one made by the plain SQL scripts
# of the release before the migration tool (previous_scripts/, loaded file by file as that release's
# README said), upgraded by README's "Upgrading" commands with its catalogue, log, jobs and runs kept,
# ends with the schema of a fresh deploy (schema-only dumps equal), and its job queue runs a job. A
# second deploy changes nothing, and the newest change reverts and deploys again.
#   upgrade_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/kravo-upgrade.XXXXXX)
chmod 755 "$work"
old_cluster=$work/old
fresh_cluster=$work/fresh

cleanup() {
  bash "$source_dir/tests/testkit/pgcluster.sh" stop "$old_cluster" >/dev/null 2>&1 || true
  bash "$source_dir/tests/testkit/pgcluster.sh" stop "$fresh_cluster" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "upgrade_test: FAILED: $*" >&2
  exit 1
}

# Each cluster is reached through PGHOST, as sqitch and psql both read it.
use_cluster() {
  export PGHOST PGUSER=postgres
  PGHOST=$(cat "$1/socketdir")
}
sql() { psql -X -q -A -t -v ON_ERROR_STOP=1 -d "$1" -f -; }
deploy() { sqitch -C "$source_dir/erpdb/$1" "${@:2}"; }

# What a schema dump says of the database, without what differs between any two dumps (psql's
# restrict key, comments, blank lines) and without the migration tool's own registry.
schema_of() {
  pg_dump -s -N sqitch -d "$1" | grep -v -e '^\\restrict' -e '^\\unrestrict' -e '^--' | sed '/^$/d'
}
scheduler_schema_of() {
  pg_dump -s -n kravo_job_tick -d postgres | grep -v -e '^\\restrict' -e '^\\unrestrict' -e '^--' | sed '/^$/d'
}
# The rows a plant keeps, counted, with a digest of the log's ids and dates.
rows_of() {
  sql kravo <<'SQL'
SELECT 'apis ' || count(*) FROM kravo_mat.integracao_api;
SELECT 'resources ' || count(*) FROM kravo_mat.integracao_recurso;
SELECT 'users ' || count(*) FROM kravo_mat.integracao_usuario;
SELECT 'log ' || count(*) || ' ' || md5(string_agg(id_integracao_log || '@' || data_criacao_log, ',' ORDER BY id_integracao_log))
  FROM kravo_mat.integracao_log;
SELECT 'sub-items ' || count(*) || ' ' || md5(string_agg(id_integracao_log_item || '>' || id_integracao_log, ',' ORDER BY id_integracao_log_item))
  FROM kravo_mat.integracao_log_item;
SELECT 'ties ' || count(*) FROM kravo_mat.integracao_log_tentativa;
SELECT 'jobs ' || count(*) || ' ' || md5(string_agg(job || what || next_date, ',' ORDER BY job)) FROM dbms_job.job;
SELECT 'runs ' || count(*) FROM dbms_job.execucao;
SQL
}

# The plant's database, as the previous release made it; a resolution's attempt ties two entries.
bash "$source_dir/tests/testkit/pgcluster.sh" start "$old_cluster" >/dev/null
use_cluster "$old_cluster"
echo "CREATE DATABASE kravo" | sql postgres
for f in "$here"/previous_scripts/*.sql; do
  psql -X -q -v ON_ERROR_STOP=1 -d kravo -v kravo_user_password=secret -f "$f" >/dev/null 2>"$work/load.err" ||
    { cat "$work/load.err"; fail "the previous scripts did not load ($f)"; }
done
cat <<'SQL' | sql kravo >/dev/null
SELECT min(id_integracao_log) AS pendente FROM kravo_mat.integracao_log WHERE resolve_integracao = 1 \gset
CALL pkg_integracao_log.iniciar_resolucao(:pendente);
INSERT INTO kravo_mat.integracao_log (id_integracao_recurso, identificador, situacao)
SELECT id_integracao_recurso, 'nova tentativa', 'ERRO' FROM kravo_mat.integracao_log WHERE id_integracao_log = :pendente;
SQL
[ "$(echo "SELECT count(*) FROM kravo_mat.integracao_log_tentativa" | sql kravo)" -gt 0 ] || fail "the fixture made no tie"
rows_of >"$work/rows-before"
echo "upgrade_test: the previous release's database:"
sed 's/^/  /' "$work/rows-before"

# README's "Upgrading", as written there.
cd "$source_dir"
{
  sqitch -C erpdb/scheduler deploy --log-only --to @scripts db:pg:postgres
  sqitch -C erpdb/scheduler verify db:pg:postgres
  sqitch -C erpdb/scheduler deploy db:pg:postgres
  sqitch -C erpdb deploy --log-only --to @scripts db:pg:kravo
  sqitch -C erpdb verify db:pg:kravo
  sqitch -C erpdb deploy db:pg:kravo
} >"$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log"; fail "the upgrade"; }
echo "upgrade_test: upgraded:"
grep -e '^  [+]' "$work/upgrade.log" | sed 's/^/  /'
rows_of >"$work/rows-after"
diff "$work/rows-before" "$work/rows-after" || fail "the upgrade changed the rows above"
# The slaughter job made due now, for the upgraded queue to run (looked at once the rest is done).
since=$(echo "SELECT localtimestamp(3)" | sql kravo)
echo "UPDATE dbms_job.job SET next_date = localtimestamp(0) WHERE job = 1" | sql kravo >/dev/null

deploy . deploy db:pg:kravo >"$work/second.log" 2>&1 || { cat "$work/second.log"; fail "the second deploy"; }
grep -q "Nothing to deploy (up-to-date)" "$work/second.log" || { cat "$work/second.log"; fail "the second deploy deployed"; }
schema_of kravo >"$work/upgraded.sql"
scheduler_schema_of >"$work/upgraded-scheduler.sql"

# The newest change taken back and deployed again.
newest=$(deploy . plan --format format:%n --no-headers | tail -n 1)
deploy . revert -y --to @HEAD^ db:pg:kravo >"$work/revert.log" 2>&1 || { cat "$work/revert.log"; fail "reverting $newest"; }
grep -q -- "- $newest" "$work/revert.log" || { cat "$work/revert.log"; fail "the revert did not take back $newest"; }
deploy . deploy db:pg:kravo >"$work/redeploy.log" 2>&1 || { cat "$work/redeploy.log"; fail "deploying $newest again"; }
schema_of kravo | diff "$work/upgraded.sql" - >/dev/null || fail "$newest deployed again differs from its first deploy"
echo "upgrade_test: the newest change ($newest) reverted and deployed again"

# A fresh deploy on a cluster of its own.
bash "$source_dir/tests/testkit/pgcluster.sh" start "$fresh_cluster" >/dev/null
use_cluster "$fresh_cluster"
echo "CREATE DATABASE kravo" | sql postgres
{
  deploy scheduler deploy db:pg:postgres
  deploy . deploy db:pg:kravo
} >"$work/fresh.log" 2>&1 || { cat "$work/fresh.log"; fail "the fresh deploy"; }
schema_of kravo | diff -u "$work/upgraded.sql" - >"$work/schema.diff" ||
  { cat "$work/schema.diff"; fail "the upgraded database's schema differs from a fresh deploy's (above: upgraded -> fresh)"; }
scheduler_schema_of | diff -u "$work/upgraded-scheduler.sql" - >"$work/scheduler.diff" ||
  { cat "$work/scheduler.diff"; fail "the upgraded scheduler differs from a fresh deploy's (above: upgraded -> fresh)"; }
echo "upgrade_test: the upgraded database and scheduler have the schema of fresh ones ($(wc -l <"$work/upgraded.sql") lines of dump)"

use_cluster "$old_cluster"
ran=0
for _ in $(seq 60); do
  ran=$(echo "SELECT count(*) FROM dbms_job.execucao WHERE job = 1 AND inicio >= '$since' AND resultado = 'S'" | sql kravo)
  [ "$ran" -gt 0 ] && break
  sleep 3
done
[ "$ran" -gt 0 ] || fail "the upgraded database's queue ran no job in three minutes"
echo "upgrade_test: the upgraded database's queue ran job 1"
echo "upgrade_test: passed"
