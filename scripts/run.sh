#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the embedded
# SQLite database (created with a sample company on first run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh --target contarios
exec build/contarios "$@"
