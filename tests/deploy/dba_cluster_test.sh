#!/usr/bin/env bash
# A DBA's cluster: made the Debian way (pg_createcluster when run as root, otherwise initdb with the
# same authentication: the postgres user by peer on the local socket, every other user with a
# scram-sha-256 password over TCP, nothing trusted), deployed by the commands of README's "Deploying
# on a PostgreSQL server", the job queue running a job there, and kravo-host walking the console
# against it with passwords, as its administrator and as kravo_operador.
#   dba_cluster_test.sh SOURCE_DIR KRAVO_HOST
set -euo pipefail
source_dir=$(realpath "$1")
kravo_host=$(realpath "$2")
pgbin=/usr/lib/postgresql/15/bin
work=$(mktemp -d /tmp/kravo-dba.XXXXXX)
chmod 755 "$work"

fail() {
  echo "dba_cluster_test: FAILED: $*" >&2
  exit 1
}

# A port nothing listens on, for a cluster beside the other test runs of this machine.
port=
for _ in $(seq 50); do
  candidate=$((20000 + RANDOM % 40000))
  if ! (: <"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null && [ ! -e "/var/run/postgresql/.s.PGSQL.$candidate" ]; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || fail "no free port"
export PGPORT=$port

if [ "$(id -u)" -eq 0 ] && command -v pg_createcluster >/dev/null; then
  cluster=kravo-dba-$$
  cleanup() {
    pg_dropcluster --stop 15 "$cluster" >/dev/null 2>&1 || true
    rm -rf "$work"
  }
  trap cleanup EXIT
  pg_createcluster 15 "$cluster" --port "$port" >"$work/createcluster.log" || { cat "$work/createcluster.log"; fail "pg_createcluster"; }
  conf_dir=/etc/postgresql/15/$cluster/conf.d
  restart() { pg_ctlcluster 15 "$cluster" restart; }
  as_dba() { runuser -u postgres -- "$@"; }
  pg_ctlcluster 15 "$cluster" start
  echo "dba_cluster_test: cluster 15/$cluster (pg_createcluster) on port $port"
else
  data=$work/data
  cleanup() {
    "$pgbin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$work"
  }
  trap cleanup EXIT
  "$pgbin/initdb" -D "$data" -U postgres --auth-local=peer --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
    >"$work/initdb.log" || { cat "$work/initdb.log"; fail "initdb"; }
  # As Debian's: the server's own user is postgres on the local socket; everyone else logs in with a password.
  cat >"$data/pg_hba.conf" <<HBA
local all postgres peer map=dba
local all all peer
host all all 127.0.0.1/32 scram-sha-256
HBA
  echo "dba $(id -un) postgres" >"$data/pg_ident.conf"
  mkdir "$data/conf.d"
  cat >>"$data/postgresql.conf" <<CONF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = '$work'
include_dir = 'conf.d'
CONF
  conf_dir=$data/conf.d
  export PGHOST=$work PGUSER=postgres
  restart() { "$pgbin/pg_ctl" -D "$data" -l "$data/server.log" -w restart >/dev/null; }
  as_dba() { "$@"; }
  "$pgbin/pg_ctl" -D "$data" -l "$data/server.log" -w start >/dev/null
  echo "dba_cluster_test: cluster in $data (initdb) on port $port"
fi

cd "$source_dir"
KRAVO_ROLE_PASSWORD=$(head -c 18 /dev/urandom | base64)
export KRAVO_ROLE_PASSWORD
dba_sql() { as_dba psql -X -q -A -t -v ON_ERROR_STOP=1 -d "$1" -f -; }
load() {
  as_dba sqitch -C erpdb deploy db:pg:kravo &&
    as_dba sqitch -C erpdb/scheduler deploy db:pg:postgres &&
    echo "CALL kravo_job_tick.registrar('kravo')" | dba_sql postgres
}

# Step 3 before step 2, on a server with fewer background workers than the queue needs: the deploy
# stops at its first change, naming each missing setting, and loads nothing.
echo "max_worker_processes = 4" >"$conf_dir/kravo.conf"
restart
as_dba createdb kravo
# Deployed by a user who is no superuser, even one who may create the migration tool's registry in
# the database, it stops before it looks at the server.
echo "CREATE ROLE kravo_plain; GRANT CREATE ON DATABASE kravo TO kravo_plain" | dba_sql kravo
if PGOPTIONS='-c role=kravo_plain' as_dba sqitch -C erpdb deploy db:pg:kravo >"$work/plain-load.log" 2>&1; then
  fail "a user who is no superuser deployed the database"
fi
grep -q "must be loaded by a superuser; nothing was loaded" "$work/plain-load.log" ||
  { cat "$work/plain-load.log"; fail "the refusal of a user who is no superuser does not say why"; }
echo "DROP SCHEMA sqitch CASCADE; REVOKE CREATE ON DATABASE kravo FROM kravo_plain; DROP ROLE kravo_plain" | dba_sql kravo
if load >"$work/first-load.log" 2>&1; then
  fail "the database deployed on a server without pg_cron preloaded"
fi
for setting in shared_preload_libraries cron.database_name cron.use_background_workers "max_worker_processes is 4"; do
  grep -q "$setting" "$work/first-load.log" || { cat "$work/first-load.log"; fail "the refusal does not name $setting"; }
done
[ "$(echo "SELECT count(*) FROM pg_namespace WHERE nspname = 'oracompat'" | dba_sql kravo)" = 0 ] ||
  fail "the refused load left objects behind"
echo "dba_cluster_test: refused before loading anything:"
sed 's/^/  /' "$work/first-load.log"

# Step 2, then step 3 again on the same database.
cat >"$conf_dir/kravo.conf" <<'CONF'
shared_preload_libraries = 'pg_cron'
cron.database_name = 'postgres'
cron.use_background_workers = on
cron.max_running_jobs = 16
max_worker_processes = 24
CONF
restart
load >"$work/load.log" 2>&1 || { cat "$work/load.log"; fail "the deploy failed"; }
echo "dba_cluster_test: deployed"

# Step 4, the passwords typed into psql rather than given on a command line.
admin_password=$(head -c 12 /dev/urandom | base64)
operator_password=$(head -c 12 /dev/urandom | base64)
printf "ALTER ROLE kravo_admin PASSWORD '%s';\nALTER ROLE kravo_operador PASSWORD '%s';\n" \
  "$admin_password" "$operator_password" | dba_sql kravo >/dev/null

# The queue runs the slaughter job, made due now, in a session of its owner: pg_cron's scheduler
# finds the database within a minute and serves its queue from the next.
since=$(echo "SELECT localtimestamp(3)" | dba_sql kravo)
echo "UPDATE dbms_job.job SET next_date = localtimestamp(0) WHERE job = 1" | dba_sql kravo >/dev/null
ran=0
for _ in $(seq 60); do
  ran=$(echo "SELECT count(*) FROM dbms_job.execucao WHERE job = 1 AND inicio >= '$since' AND resultado = 'S'" | dba_sql kravo)
  [ "$ran" -gt 0 ] && break
  sleep 3
done
[ "$ran" -gt 0 ] || {
  echo "SELECT jobname, database, username, active FROM cron.job; SELECT status, return_message FROM cron.job_run_details ORDER BY runid DESC LIMIT 5" | dba_sql postgres
  fail "the queue ran no job in three minutes"
}
echo "dba_cluster_test: the queue ran job 1 as $(echo "SELECT log_user FROM dbms_job.job WHERE job = 1" | dba_sql kravo)"

# The console against the server with passwords: the administrator's in the connection string, the
# operator's only in the password file, so the walk as kravo_operador logs in only with its own.
export PGPASSFILE=$work/pgpass
echo "127.0.0.1:$port:kravo:kravo_operador:$operator_password" >"$PGPASSFILE"
chmod 600 "$PGPASSFILE"
server="host=127.0.0.1 port=$port dbname=kravo user=kravo_admin password=$admin_password options='-c role=kravo_user'"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KRAVO_INTEGRACAO_SETTINGS -u PGHOST -u PGUSER \
  "$kravo_host" --server "$server" --snapshot-all "$work/walk" >"$work/walk.log" 2>&1 ||
  { cat "$work/walk.log"; fail "kravo-host --snapshot-all"; }
for picture in pt-BR-F_ConsoleIntegracao-list pt-BR-F_ConsoleIntegracaoDetalhe-editor-read-only \
  en-F_ConsoleIntegracaoDetalheLog-with-entries; do
  [ -s "$work/walk/$picture.png" ] || { cat "$work/walk.log"; fail "no $picture.png"; }
done
grep -q "password authentication failed" "$work/walk.log" && { cat "$work/walk.log"; fail "a walk was refused"; }
echo "dba_cluster_test: kravo-host walked the console as kravo_admin and kravo_operador with their passwords"
echo "dba_cluster_test: passed"
