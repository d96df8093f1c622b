#!/usr/bin/env bash
# Configures and builds into build/ (ccache keeps rebuilds fast).
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH=${CONTARIOS_BENCH:-OFF}
# CI builds leave out debug information: the developer's RelWithDebInfo build
# (-O2, so CI tests the optimised code a user runs and the timings of bench/
# mean something) without -g. Debug (-O0) would compile a little faster but
# test other code than ships; nobody steps through a CI build, and debug
# information is a large share of compiling, linking and ccache's disk.
# CONTARIOS_DEBUG_INFO=ON/OFF overrides.
if [ "${CI:-}" = true ]; then DEBUG_INFO=${CONTARIOS_DEBUG_INFO:-OFF}; else DEBUG_INFO=${CONTARIOS_DEBUG_INFO:-ON}; fi
# ccache caches files compiled with a precompiled header only when told that
# the header's macros and time stamps may be taken as they are: the build
# itself remakes the header whenever what it includes changes.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONTARIOS_BENCH="$BENCH" \
  -DCONTARIOS_DEBUG_INFO="$DEBUG_INFO" >/dev/null
# CONTARIOS_JOBS limits parallel compiles (several builds on one machine).
cmake --build build -j"${CONTARIOS_JOBS:-$(nproc)}" "$@"
