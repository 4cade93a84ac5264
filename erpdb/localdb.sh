#!/usr/bin/env bash
# The local ERP database: a private PostgreSQL cluster with the reference schema and demo data.
#   localdb.sh start   provisions the cluster on the first run (later runs reuse it and deploy the
#                      reference database's new changes), starts it and prints how to connect
#   localdb.sh stop    stops it
# KRAVO_LOCALDB_DIR chooses the data folder (default ~/.local/share/kravo-localdb). The role
# password of KRAVO_USER and the simulator's API password are taken from KRAVO_USER_PASSWORD and
# KRAVO_SIM_PASSWORD, or generated on the first run; they are kept in the data folder, readable by
# its owner only, and never printed.
set -euo pipefail

pgbin=/usr/lib/postgresql/15/bin
here=$(cd "$(dirname "$0")" && pwd)
dir=${KRAVO_LOCALDB_DIR:-$HOME/.local/share/kravo-localdb}
database=kravo

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# The server user must reach the data folder; as root a home folder is out of its reach.
if [ "$(id -u)" -eq 0 ] && [ -z "${KRAVO_LOCALDB_DIR:-}" ]; then
  dir=/var/lib/kravo-localdb
fi
data=$dir/data
sock=$dir/run
secrets=$dir/secrets

random_secret() { tr -dc 'A-Z0-9' </dev/urandom | head -c 29 || true; }

running() { [ -f "$data/postmaster.pid" ] && as_server "$pgbin/pg_ctl" -D "$data" status >/dev/null 2>&1; }

# The server's log holds statements and their errors: its owner alone reads it, also in a folder
# provisioned before this rule.
start_server() {
  [ -f "$dir/server.log" ] && as_server chmod 600 "$dir/server.log"
  as_server "$pgbin/pg_ctl" -D "$data" -l "$dir/server.log" -w start >/dev/null ||
    { tail -n 20 "$dir/server.log"; exit 1; }
}

provision() {
  mkdir -p "$dir" "$sock" "$secrets"
  chmod 700 "$secrets"
  if [ ${#sock} -gt 100 ]; then
    echo "localdb: the folder $dir is too long for a Unix socket path; set KRAVO_LOCALDB_DIR" >&2
    exit 1
  fi
  (umask 077; touch "$dir/server.log")
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir" "$sock" "$dir/server.log"
  fi
  [ -s "$secrets/kravo_user" ] || (umask 077; printf '%s' "${KRAVO_USER_PASSWORD:-$(random_secret)}" >"$secrets/kravo_user")
  [ -s "$secrets/quillory_api" ] || (umask 077; printf '%s' "${KRAVO_SIM_PASSWORD:-$(random_secret)}" >"$secrets/quillory_api")

  as_server "$pgbin/initdb" -D "$data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log"; exit 1; }
  cat >>"$data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$sock'
unix_socket_permissions = 0700
shared_preload_libraries = 'pg_cron'
cron.database_name = 'postgres'
cron.use_background_workers = on
# Each served database holds a pg_cron run while it is busy, whatever the owners of its jobs, and the
# scheduler one more: room for 15 databases.
cron.max_running_jobs = 16
max_worker_processes = 24
CONF
  start_server
  psql -h "$sock" -U postgres -X -q -v ON_ERROR_STOP=1 -d postgres -c "CREATE DATABASE $database"
  deploy
  touch "$dir/provisioned"
}

# Deploys the reference database's changes not deployed yet (README, "Deploying on a PostgreSQL
# server"); a database the plain scripts of an earlier release made is first marked as deployed up to
# them (README, "Upgrading"). The secrets reach the deploy through its environment, never a command
# line (which every user of the machine can read in the process list).
deploy() {
  local target=db:pg:$database
  export PGHOST=$sock PGUSER=postgres
  if [ -f "$dir/provisioned" ] &&
    [ -z "$(psql -X -A -t -d "$database" -c "SELECT to_regclass('sqitch.changes')")" ]; then
    sqitch -C "$here/scheduler" deploy --quiet --log-only --to @scripts db:pg:postgres
    sqitch -C "$here" deploy --quiet --log-only --to @scripts "$target"
  fi
  KRAVO_ROLE_PASSWORD=$(cat "$secrets/kravo_user") KRAVO_API_PASSWORD=$(cat "$secrets/quillory_api") \
    sqitch -C "$here" deploy --quiet "$target"
  sqitch -C "$here/scheduler" deploy --quiet db:pg:postgres
  psql -X -q -v ON_ERROR_STOP=1 -d postgres -c "CALL kravo_job_tick.registrar('$database')"
}

case ${1:-} in
start)
  if [ ! -f "$dir/provisioned" ]; then
    if [ -d "$data" ]; then
      echo "localdb: $data holds an unfinished set-up; remove $dir and run again" >&2
      exit 1
    fi
    provision
  else
    running || start_server
    deploy
  fi
  echo "localdb: running"
  # The host's connection enables the role at login, as the ERP enables it on its own connection.
  echo "  connect:            host=$sock dbname=$database user=kravo_admin options='-c role=kravo_user'"
  echo "  other users:        kravo_operador, kravo_restrito (administration: postgres)"
  echo "  KRAVO_USER password: in $secrets/kravo_user"
  echo "  API simulator:       quillory-sim --port 8080 --user api --password \"\$(cat $secrets/quillory_api)\""
  ;;
stop)
  if running; then
    as_server "$pgbin/pg_ctl" -D "$data" -m fast -w stop >/dev/null
  fi
  echo "localdb: stopped"
  ;;
*)
  echo "usage: $0 start|stop" >&2
  exit 2
  ;;
esac
