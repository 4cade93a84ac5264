#!/usr/bin/env bash
# A primary with the reference database and a hot standby streaming from it, for one test.
#   pgstandby.sh start STATE_DIR SOURCE_DIR   primary (as pgcluster.sh makes it) and its standby
#   pgstandby.sh crash-primary STATE_DIR      stops the primary at once, as a crash does
#   pgstandby.sh promote STATE_DIR            promotes the standby; returns when it accepts writes
#   pgstandby.sh stop STATE_DIR               stops both servers and removes them
# STATE_DIR/primary/socketdir and STATE_DIR/standby/socketdir name the servers' Unix sockets.
set -euo pipefail

action=$1
state=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
pgbin=/usr/lib/postgresql/15/bin

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_standby() {
  [ -f "$state/standby/datadir" ] || return 0
  local data
  data=$(cat "$state/standby/datadir")
  [ -f "$data/postmaster.pid" ] && { as_server "$pgbin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null || true; }
  rm -rf "$data" "$(cat "$state/standby/socketdir")" "$state/standby"
}

case $action in
start)
  stop_standby
  bash "$here/pgcluster.sh" start "$state/primary" "$3" >"$state.primary.log" 2>&1 ||
    { cat "$state.primary.log"; exit 1; }
  rm -f "$state.primary.log"
  psock=$(cat "$state/primary/socketdir")
  mkdir -p "$state/standby"
  data="$state/standby/data"
  if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$data" && chown postgres: "$data" && chmod 700 "$data"
    runuser -u postgres -- test -w "$data" || { rm -rf "$data"; data=$(mktemp -d /tmp/kravo-pgstandby.XXXXXX); chown postgres: "$data"; }
  else
    mkdir -p "$data" && chmod 700 "$data"
  fi
  sock=$(mktemp -d /tmp/kravo-pgsock.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres: "$sock"
  echo "$data" >"$state/standby/datadir"
  echo "$sock" >"$state/standby/socketdir"
  # -R writes the standby's primary_conninfo and standby.signal.
  as_server "$pgbin/pg_basebackup" -h "$psock" -U postgres -D "$data" -R -X stream -c fast >"$state/standby/basebackup.log" 2>&1 ||
    { cat "$state/standby/basebackup.log"; exit 1; }
  # The primary keeps the rows a standby query still reads (see README, "Hot standby"); the standby
  # tells it every second rather than every ten.
  cat >>"$data/postgresql.conf" <<CONF
unix_socket_directories = '$sock'
hot_standby_feedback = on
wal_receiver_status_interval = 1s
CONF
  as_server "$pgbin/pg_ctl" -D "$data" -l "$data/server.log" -w start >/dev/null ||
    { cat "$data/server.log"; exit 1; }
  echo "pgstandby: started, primary $psock, standby $sock"
  ;;
crash-primary)
  as_server "$pgbin/pg_ctl" -D "$(cat "$state/primary/datadir")" -m immediate -w stop >/dev/null
  ;;
promote)
  as_server "$pgbin/pg_ctl" -D "$(cat "$state/standby/datadir")" -w promote >/dev/null
  ;;
stop)
  stop_standby
  bash "$here/pgcluster.sh" stop "$state/primary" >/dev/null
  echo "pgstandby: stopped"
  ;;
*)
  echo "usage: $0 start|crash-primary|promote|stop STATE_DIR [SOURCE_DIR]" >&2
  exit 2
  ;;
esac
