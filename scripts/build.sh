#!/usr/bin/env bash
# Configures and builds into build/ (ccache keeps rebuilds fast).
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH=${CONTARIOS_BENCH:-OFF}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONTARIOS_BENCH="$BENCH" >/dev/null
cmake --build build -j"$(nproc)" "$@"
