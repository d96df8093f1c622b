#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Without arguments
# it opens the embedded sample company (created on first run) as its stock
# clerk DEPOSITO, whose password (deposito) the login window asks for, on the
# embedded engine whatever ZT417mx.INI says; any arguments are passed on as
# the program's parameter string, on the engine of ZT417mx.INI.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh --target contarios
if [ $# -eq 0 ]; then
  # The embedded sample, also on a machine whose ZT417mx.INI names a server
  # engine (scripts/postgres-base.sh): the engine is chosen for this run only.
  CONTARIOS_MOTOR=sqlite exec build/contarios "@Server=(local); @DbName=contalia; @Usuario=DEPOSITO;"
fi
exec build/contarios "$@"
