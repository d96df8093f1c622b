#!/usr/bin/env bash
# Starts (or finds running) a throw-away PostgreSQL cluster on loopback for the
# tests. Prints the connection as shell assignments:
#   CONTARIOS_PG_HOST=127.0.0.1 CONTARIOS_PG_PORT=54329 CONTARIOS_PG_USER=contarios CONTARIOS_PG_PASSWORD=...
# Usage: pg-test-server.sh start|stop|status
set -euo pipefail
DATA=${CONTARIOS_PG_DATA:-/tmp/contarios-pg/data}
PORT=${CONTARIOS_PG_PORT:-54329}
USER_NAME=contarios
PASSWORD=${CONTARIOS_PG_PASSWORD:-contarios-test}
BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$BIN" ]; then
  echo "PostgreSQL no está instalado (falta /usr/lib/postgresql/*/bin)" >&2
  exit 2
fi

as_owner() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

print_env() {
  echo "CONTARIOS_PG_HOST=127.0.0.1"
  echo "CONTARIOS_PG_PORT=$PORT"
  echo "CONTARIOS_PG_USER=$USER_NAME"
  echo "CONTARIOS_PG_PASSWORD=$PASSWORD"
}

running() { as_owner "$BIN/pg_ctl" -D "$DATA" status >/dev/null 2>&1; }

case "${1:-start}" in
start)
  mkdir -p "$(dirname "$DATA")"
  if [ "$(id -u)" = 0 ]; then chown postgres "$(dirname "$DATA")"; fi
  if [ ! -s "$DATA/PG_VERSION" ]; then
    as_owner "$BIN/initdb" -D "$DATA" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
  fi
  if ! running; then
    as_owner "$BIN/pg_ctl" -D "$DATA" -l "$DATA/../server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -c port=$PORT -c unix_socket_directories=$(dirname "$DATA") -c fsync=off -c max_connections=200" start >/dev/null
  fi
  # The tests' login: may create and drop their own databases.
  psql_cmd=("$BIN/psql" -h 127.0.0.1 -p "$PORT" -U postgres -d postgres -v ON_ERROR_STOP=1 -qAt)
  if [ "$("${psql_cmd[@]}" -c "select 1 from pg_roles where rolname='$USER_NAME'")" != 1 ]; then
    "${psql_cmd[@]}" -c "create role $USER_NAME login createdb superuser password '$PASSWORD'"
  fi
  print_env
  ;;
stop)
  if running; then as_owner "$BIN/pg_ctl" -D "$DATA" -m fast -w stop >/dev/null; fi
  ;;
restart)
  as_owner "$BIN/pg_ctl" -D "$DATA" -m fast -w restart >/dev/null
  ;;
status)
  running && print_env
  ;;
*)
  echo "uso: $0 start|stop|restart|status" >&2; exit 2;;
esac
