#!/usr/bin/env bash
# Installs what is missing, builds everything, starts a throw-away PostgreSQL
# on loopback and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Benchmarks are built (so they keep compiling) but not run here.
CONTARIOS_BENCH=ON scripts/build.sh
export QT_QPA_PLATFORM=offscreen
was_running=0
scripts/pg-test-server.sh status >/dev/null 2>&1 && was_running=1
if pg_env=$(scripts/pg-test-server.sh start); then
  eval "export $(echo $pg_env)"
  echo "PostgreSQL de pruebas en 127.0.0.1:$CONTARIOS_PG_PORT"
else
  echo "!!! No se pudo iniciar PostgreSQL: las pruebas que lo necesitan se saltearán (ver arriba) !!!" >&2
fi
status=0
(cd build && ctest --output-on-failure -j"${CONTARIOS_JOBS:-$(nproc)}" --timeout 600) || status=$?
# Leave a server that someone else started running.
[ "$was_running" = 1 ] || scripts/pg-test-server.sh stop || true
exit $status
