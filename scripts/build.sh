#!/usr/bin/env bash
# Configures and builds into build/ (ccache keeps rebuilds fast).
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH=${CONTARIOS_BENCH:-OFF}
# CI builds leave out debug information (same -O2 and assertions setting as a
# developer's build, only no -g): nobody steps through them, and it is a large
# share of the compile and link time. CONTARIOS_DEBUG_INFO=ON/OFF overrides.
if [ "${CI:-}" = true ]; then DEBUG_INFO=${CONTARIOS_DEBUG_INFO:-OFF}; else DEBUG_INFO=${CONTARIOS_DEBUG_INFO:-ON}; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONTARIOS_BENCH="$BENCH" \
  -DCONTARIOS_DEBUG_INFO="$DEBUG_INFO" >/dev/null
# CONTARIOS_JOBS limits parallel compiles (several builds on one machine).
cmake --build build -j"${CONTARIOS_JOBS:-$(nproc)}" "$@"
