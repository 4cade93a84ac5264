#!/usr/bin/env bash
# The job queue's throughput: 10 databases with 100 jobs each, due every minute, served by the
# scheduler of a cluster started for the run. Each run records when it started and when it was due;
# after three minutes the script prints the runs made against the runs due, the 95th percentile of
# lateness (start minus due time) and the pg_cron jobs that served the databases, and exits non-zero
# past its target (2 s) or with a run missed.
#   queue_throughput.sh [--owners=N] [--slots=N] [--history-at-cap] [CLUSTER_DIR]
#     --owners=N        the jobs of each database belong to N owners, so the cluster serves N queues
#                       a database (10 give 100 queues)
#     --slots=N         sets pg_cron's run slots (cron.max_running_jobs) to N and the server's
#                       workers to N + 8, and restarts the server (the run cluster has 150 and 160)
#     --history-at-cap  every job starts with its 10,000 runs of history, and the plans of the
#                       statements that record a run and keep the cap are printed
#     CLUSTER_DIR       a running cluster of pgcluster.sh with the template "kravo_template";
#                       without it, one is started here
set -euo pipefail
cd "$(dirname "$0")/.."
databases=10
jobs=100
minutes=3
owners=1
slots=
history_at_cap=0

cluster=
for argument in "$@"; do
  case $argument in
  --owners=*) owners=${argument#--owners=} ;;
  --slots=*) slots=${argument#--slots=} ;;
  --history-at-cap) history_at_cap=1 ;;
  *) cluster=$argument ;;
  esac
done
if [ -z "$cluster" ]; then
  cluster=$(mktemp -d /tmp/kravo-queue-bench.XXXXXX)
  trap 'bash tests/testkit/pgcluster.sh stop "$cluster" >/dev/null; rm -rf "$cluster"' EXIT
  bash tests/testkit/pgcluster.sh start "$cluster" "$PWD" >/dev/null
fi
sock=$(cat "$cluster/socketdir")
psql_in() { PGOPTIONS="-c client_min_messages=warning" psql -h "$sock" -U postgres -X -q -At -v ON_ERROR_STOP=1 -d "$@"; }
queues=$((databases * owners))

# pg_cron accepts no more run slots than the server has workers: the workers first.
if [ -n "$slots" ]; then
  for setting in "max_worker_processes = $((slots + 8))" "cron.max_running_jobs = $slots"; do
    psql_in postgres -c "ALTER SYSTEM SET $setting"
    bash tests/testkit/pgcluster.sh pause "$cluster"
    bash tests/testkit/pgcluster.sh resume "$cluster"
  done
fi

owner_of() { if ((owners > 1)); then echo "bench_dono_$(((($1 - 1) % owners) + 1))"; else echo kravo_mat; fi; }
if ((owners > 1)); then
  for o in $(seq 1 "$owners"); do
    psql_in postgres -c "DROP ROLE IF EXISTS bench_dono_$o" -c "CREATE ROLE bench_dono_$o LOGIN IN ROLE kravo_mat"
  done
fi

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
SQL
done

# A job's full history: its cap of runs, one a minute before now, vacuumed as autovacuum would.
if ((history_at_cap)); then
  for name in "${names[@]}"; do
    psql_in "$name" -c "INSERT INTO dbms_job.execucao (job, inicio, fim, resultado)
        SELECT j, localtimestamp - g * interval '1 minute', localtimestamp - g * interval '1 minute', 'S'
          FROM generate_series(1, $jobs) j, generate_series(1, 10000) g" -c "VACUUM ANALYZE dbms_job.execucao" &
  done
  wait
  echo "queue_throughput: plans of recording a run of job 1 in ${names[0]} with $(psql_in "${names[0]}" -c "SELECT count(*) FROM dbms_job.execucao") runs of history"
  psql_in "${names[0]}" <<'SQL'
BEGIN;
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF)
  INSERT INTO dbms_job.execucao (job, inicio, fim, resultado) VALUES (1::bigint, localtimestamp, localtimestamp, 'S');
SELECT inicio AS limite FROM dbms_job.execucao WHERE job = 1 ORDER BY inicio DESC OFFSET 10000 - 1 LIMIT 1 \gset
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF)
  SELECT inicio FROM dbms_job.execucao WHERE job = 1::bigint ORDER BY inicio DESC OFFSET 10000 - 1 LIMIT 1;
EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF)
  DELETE FROM dbms_job.execucao
   WHERE id IN (SELECT id FROM dbms_job.execucao
                 WHERE job = 1::bigint AND inicio < :'limite'
                 ORDER BY inicio LIMIT 100 FOR UPDATE SKIP LOCKED);
-- The form before, for comparison: a numeric job number reads the whole history.
EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF)
  SELECT id FROM dbms_job.execucao WHERE job = 1::numeric ORDER BY inicio DESC OFFSET 10000 LIMIT 100;
ROLLBACK;
SQL
fi

# Every job is first due two minutes on: the scheduler sees the new owners within a minute and
# opens their sessions at the next.
due_at=$(psql_in postgres -c "SELECT date_trunc('minute', localtimestamp) + interval '2 minutes'")
for name in "${names[@]}"; do
  for j in $(seq 1 "$jobs"); do
    echo "SET ROLE $(owner_of "$j");
      CALL dbms_job.isubmit($j, 'begin bench_fila.registrar($j); end;', '$due_at', '(sysdate + 1/1440)');"
  done | psql_in "$name"
done

start=$due_at
end=$(psql_in postgres -c "SELECT '$start'::timestamp + interval '$minutes minutes'")
history="an empty history"
((history_at_cap)) && history="every history at its cap"
echo "queue_throughput: $databases databases x $jobs jobs due every minute, $queues queues, $history, measured from $start for $minutes minutes"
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
echo "queue_throughput: runs $runs of $due due ($(awk "BEGIN{printf \"%.2f\", $runs/$minutes}") per minute against $((databases * jobs)) due), lateness max ${max} s"
slot_count=$(psql_in postgres -c "SHOW cron.max_running_jobs")
served=$(psql_in postgres -c "SELECT count(*) FROM cron.job WHERE database LIKE 'bench_fila_%'")
echo "queue_throughput: $served pg_cron jobs served the $queues queues, on $slot_count run slots"
echo "queue p95 lateness, $((databases * jobs)) jobs a minute over $databases databases and $queues queues on $slot_count pg_cron slots, $history ($runs of $due runs made): ${p95:-none} s (target: at most 2 s)"
for name in "${names[@]}"; do
  psql_in postgres -c "DROP DATABASE IF EXISTS $name WITH (FORCE)"
done
if ((owners > 1)); then
  for o in $(seq 1 "$owners"); do
    psql_in postgres -c "DROP ROLE IF EXISTS bench_dono_$o"
  done
fi
awk "BEGIN{exit !($runs >= $due && $p95 <= 2)}"
