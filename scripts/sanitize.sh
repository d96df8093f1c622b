#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (no
# recovery: the first finding fails the test) into build-sanitize/, starts the
# throw-away PostgreSQL as scripts/test.sh does, and runs the whole suite.
# Findings that truly sit in system libraries are suppressed by the files in
# scripts/sanitizers/; our own code is never suppressed there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCONTARIOS_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-sanitize -j"${CONTARIOS_JOBS:-$(nproc)}" "$@"
supp="$PWD/scripts/sanitizers"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:strict_string_checks=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
was_running=0
scripts/pg-test-server.sh status >/dev/null 2>&1 && was_running=1
if pg_env=$(scripts/pg-test-server.sh start); then
  eval "export $(echo $pg_env)"
  echo "PostgreSQL de pruebas en 127.0.0.1:$CONTARIOS_PG_PORT"
else
  echo "!!! No se pudo iniciar PostgreSQL: las pruebas que lo necesitan se saltearán (ver arriba) !!!" >&2
fi
status=0
(cd build-sanitize && ctest --output-on-failure -j"${CONTARIOS_JOBS:-$(nproc)}" --timeout 1200) || status=$?
[ "$was_running" = 1 ] || scripts/pg-test-server.sh stop || true
exit $status
