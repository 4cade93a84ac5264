#!/usr/bin/env bash
# pgbouncer in front of a test cluster, on a Unix socket of its own, for one test.
#   pgbouncer.sh start STATE_DIR SERVER_SOCKET_DIR POOL_MODE POOL_SIZE USER...   every database of that
#       server, pooled as POOL_MODE (session, transaction, statement) with at most POOL_SIZE server
#       sessions per database and user, for these users (trusted, as the server trusts them)
#   pgbouncer.sh stop STATE_DIR
# STATE_DIR/socketdir names the folder of its socket; it listens on no TCP port.
set -euo pipefail

action=$1
state=$(realpath -m "$2")

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_pooler() {
  local pid
  if [ -f "$state/pgbouncer.pid" ]; then
    pid=$(cat "$state/pgbouncer.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$(cat "$state/socketdir" 2>/dev/null)" "$state"/*
}

case $action in
start)
  server_sock=$3 mode=$4 pool_size=$5
  shift 5
  stop_pooler
  mkdir -p "$state"
  sock=$(mktemp -d /tmp/kravo-bouncer.XXXXXX)
  echo "$sock" >"$state/socketdir"
  for user in "$@"; do echo "\"$user\" \"\""; done >"$state/users.txt"
  cat >"$state/pgbouncer.ini" <<CONF
[databases]
* = host=$server_sock
[pgbouncer]
listen_addr =
listen_port = 6432
unix_socket_dir = $sock
auth_type = trust
auth_file = $state/users.txt
pool_mode = $mode
default_pool_size = $pool_size
logfile = $state/pgbouncer.log
pidfile = $state/pgbouncer.pid
CONF
  [ "$(id -u)" -eq 0 ] && chown -R postgres: "$state" "$sock"
  # pgbouncer refuses to run as root.
  as_server pgbouncer -q -d "$state/pgbouncer.ini" || { cat "$state/pgbouncer.log"; exit 1; }
  for _ in $(seq 50); do [ -S "$sock/.s.PGSQL.6432" ] && break; sleep 0.1; done
  [ -S "$sock/.s.PGSQL.6432" ] || { cat "$state/pgbouncer.log"; exit 1; }
  echo "pgbouncer: started, socket $sock port 6432"
  ;;
stop)
  stop_pooler
  echo "pgbouncer: stopped"
  ;;
*)
  echo "usage: $0 start STATE_DIR SERVER_SOCKET_DIR POOL_MODE POOL_SIZE USER... | stop STATE_DIR" >&2
  exit 2
  ;;
esac
