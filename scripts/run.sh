#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Without arguments
# it opens the embedded sample company (created on first run) as its stock
# clerk DEPOSITO, whose password (deposito) the login window asks for; any
# arguments are passed on as the program's parameter string.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh --target contarios
if [ $# -eq 0 ]; then
  exec build/contarios "@Server=(local); @DbName=contalia; @Usuario=DEPOSITO;"
fi
exec build/contarios "$@"
