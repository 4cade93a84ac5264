#!/usr/bin/env bash
# The job queue's throughput: 10 databases with 100 jobs each, due every minute, served by the
# scheduler of a cluster started for the run. Each run records when it started and when it was due;
# after three minutes the script prints the runs made against the runs due and the 95th percentile
# of lateness (start minus due time), and exits non-zero past its target (2 s) or with a run missed.
#   queue_throughput.sh [CLUSTER_DIR]   CLUSTER_DIR: a running cluster of pgcluster.sh with the
#                                       template "kravo_template"; without it, one is started here
set -euo pipefail
cd "$(dirname "$0")/.."
databases=10
jobs=100
minutes=3

cluster=${1:-}
if [ -z "$cluster" ]; then
  cluster=$(mktemp -d /tmp/kravo-queue-bench.XXXXXX)
  trap 'bash tests/testkit/pgcluster.sh stop "$cluster" >/dev/null; rm -rf "$cluster"' EXIT
  bash tests/testkit/pgcluster.sh start "$cluster" "$PWD" >/dev/null
fi
sock=$(cat "$cluster/socketdir")
psql_in() { PGOPTIONS="-c client_min_messages=warning" psql -h "$sock" -U postgres -X -q -At -v ON_ERROR_STOP=1 -d "$@"; }

names=()
for i in $(seq 1 "$databases"); do
  name="bench_fila_$i"
  names+=("$name")
  psql_in postgres -c "DROP DATABASE IF EXISTS $name WITH (FORCE)" -c "CREATE DATABASE $name TEMPLATE kravo_template" \
    -c "ALTER DATABASE $name SET search_path = oracompat, oracle, pg_catalog, public" \
    -c "CALL kravo_job_tick.registrar('$name')"
  # Every run records its start and the time it was due (its next date, still unchanged while it runs).
  psql_in "$name" <<SQL
CREATE SCHEMA bench_fila;
CREATE TABLE bench_fila.execucao (job numeric, inicio timestamp, devido timestamp);
GRANT USAGE ON SCHEMA bench_fila TO kravo_mat;
GRANT INSERT ON bench_fila.execucao TO kravo_mat;
CREATE PROCEDURE bench_fila.registrar(p_job numeric) LANGUAGE sql AS \$\$
  INSERT INTO bench_fila.execucao SELECT p_job, clock_timestamp(), next_date FROM dbms_job.job WHERE job = p_job
\$\$;
DELETE FROM dbms_job.job;
SET ROLE kravo_mat;
DO \$\$
BEGIN
  FOR j IN 1 .. $jobs LOOP
    CALL dbms_job.isubmit(j, format('begin bench_fila.registrar(%s); end;', j),
                          date_trunc('minute', localtimestamp) + interval '2 minutes', '(sysdate + 1/1440)');
  END LOOP;
END \$\$;
SQL
done

start=$(psql_in postgres -c "SELECT date_trunc('minute', localtimestamp) + interval '2 minutes'")
end=$(psql_in postgres -c "SELECT '$start'::timestamp + interval '$minutes minutes'")
echo "queue_throughput: $databases databases x $jobs jobs due every minute, measured from $start for $minutes minutes"
until [ "$(psql_in postgres -c "SELECT localtimestamp >= '$end'::timestamp + interval '5 seconds'")" = t ]; do
  sleep 5
done

union=""
for name in "${names[@]}"; do
  union+="${union:+ UNION ALL }SELECT * FROM dblink('host=$sock user=postgres dbname=$name',
    'SELECT job, inicio, devido FROM bench_fila.execucao') AS e(job numeric, inicio timestamp, devido timestamp)"
done
read -r runs p95 max <<<"$(psql_in postgres -F ' ' -c "
  SELECT count(*), round(percentile_cont(0.95) WITHIN GROUP (ORDER BY extract(epoch FROM inicio - devido))::numeric, 2),
         round(max(extract(epoch FROM inicio - devido))::numeric, 2)
    FROM ($union) e WHERE devido >= '$start' AND devido < '$end'")"
due=$((databases * jobs * minutes))
echo "queue_throughput: runs $runs of $due due ($(awk "BEGIN{printf \"%.2f\", $runs/$minutes}") per minute against $((databases * jobs)) due); lateness p95 ${p95} s (target 2 s), max ${max} s"
for name in "${names[@]}"; do
  psql_in postgres -c "DROP DATABASE IF EXISTS $name WITH (FORCE)"
done
awk "BEGIN{exit !($runs >= $due && $p95 <= 2)}"
