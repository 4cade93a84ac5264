#!/usr/bin/env bash
# Starts and stops the private PostgreSQL cluster of one test run, or of one test.
#   pgcluster.sh start STATE_DIR SOURCE_DIR   fresh cluster, template database "kravo_template"
#   pgcluster.sh start STATE_DIR              fresh cluster without the reference database
#   pgcluster.sh stop STATE_DIR               stops the server and removes the cluster
#   pgcluster.sh pause STATE_DIR              stops the server, keeps the cluster
#   pgcluster.sh resume STATE_DIR             starts a paused server again
# STATE_DIR/socketdir names the folder of the server's Unix socket (no TCP listener).
set -euo pipefail

action=$1
# Absolute, so that a cluster started by hand from the source folder is stopped from the build's.
state=$(realpath -m "$2")
pgbin=/usr/lib/postgresql/15/bin

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_cluster() {
  [ -f "$state/datadir" ] || return 0
  local data sock
  data=$(cat "$state/datadir")
  sock=$(cat "$state/socketdir" 2>/dev/null || true)
  if [ -f "$data/postmaster.pid" ]; then
    as_server "$pgbin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null || true
  fi
  rm -rf "$data" "$state/datadir" "$state/socketdir"
  [ -n "$sock" ] && rm -rf "$sock"
  return 0
}

case $action in
stop)
  stop_cluster
  echo "pgcluster: stopped"
  ;;
pause)
  as_server "$pgbin/pg_ctl" -D "$(cat "$state/datadir")" -m fast -w stop >/dev/null
  ;;
resume)
  data=$(cat "$state/datadir")
  as_server "$pgbin/pg_ctl" -D "$data" -l "$data/server.log" -w start >/dev/null ||
    { cat "$data/server.log"; exit 1; }
  ;;
start)
  source_dir=${3:-}
  stop_cluster
  mkdir -p "$state"
  # The server user must reach the data folder; a build tree under a private home may not allow it.
  data="$state/data"
  if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$data" && chown postgres: "$data"
    runuser -u postgres -- test -w "$data" || { rm -rf "$data"; data=$(mktemp -d /tmp/kravo-pgdata.XXXXXX); chown postgres: "$data"; }
  fi
  # Unix socket paths are short-limited, so the socket lives in a short folder of its own.
  sock=$(mktemp -d /tmp/kravo-pgsock.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres: "$sock"
  echo "$data" >"$state/datadir"
  echo "$sock" >"$state/socketdir"

  as_server "$pgbin/initdb" -D "$data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$state/initdb.log" 2>&1 ||
    { cat "$state/initdb.log"; exit 1; }
  cat >>"$data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$sock'
shared_preload_libraries = 'pg_cron'
cron.database_name = 'postgres'
cron.use_background_workers = on
# Each served database with a job due holds a pg_cron run while it is busy, and the scheduler one
# more: the test run keeps many databases with the demo's jobs at once, and a database that finds no
# slot at the full minute starts only at 58 s, after its jobs' cut.
cron.max_running_jobs = 150
max_worker_processes = 160
fsync = off
synchronous_commit = off
full_page_writes = off
# Beside the tests' own sessions, the scheduler keeps a session in every served database.
max_connections = 100
CONF
  as_server "$pgbin/pg_ctl" -D "$data" -l "$data/server.log" -w start >/dev/null ||
    { cat "$data/server.log"; exit 1; }

  if [ -z "$source_dir" ]; then
    echo "pgcluster: started, socket $sock"
    exit 0
  fi
  psql_run() { psql -h "$sock" -U postgres -X -q -v ON_ERROR_STOP=1 "$@"; }
  # A template from the start: the job queue's scheduler never connects to it, so cloning it never
  # finds a session there. The reference database is deployed as a DBA deploys it (README,
  # "Deploying on a PostgreSQL server"), then the test run's own objects and settings are added.
  psql_run -d postgres -c "CREATE DATABASE kravo_template IS_TEMPLATE true"
  export PGHOST=$sock PGUSER=postgres
  sqitch -C "$source_dir/erpdb" deploy --quiet db:pg:kravo_template >"$state/deploy.log" 2>&1 &&
    sqitch -C "$source_dir/erpdb/scheduler" deploy --quiet db:pg:postgres >>"$state/deploy.log" 2>&1 ||
    { cat "$state/deploy.log"; exit 1; }
  psql_run -d postgres -c "CALL kravo_job_tick.registrar('kravo_template')"
  for f in "$source_dir"/tests/testkit/sql/*.sql; do
    [ -f "$f" ] || continue
    psql_run -d kravo_template -f "$f"
  done
  echo "pgcluster: started, socket $sock"
  ;;
*)
  echo "usage: $0 start|stop|pause|resume STATE_DIR [SOURCE_DIR]" >&2
  exit 2
  ;;
esac
