#!/usr/bin/env bash
# Configures and builds into build/ (ccache keeps rebuilds fast).
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH=${CONTARIOS_BENCH:-OFF}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONTARIOS_BENCH="$BENCH" >/dev/null
# CONTARIOS_JOBS limits parallel compiles (several builds on one machine).
cmake --build build -j"${CONTARIOS_JOBS:-$(nproc)}" "$@"
