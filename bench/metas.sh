#!/usr/bin/env bash
# Every speed and memory target in one run, each figure beside its raw bound
# and the machine's load when it was taken: how the cost per line grows from
# 5,000 to 1,000,000 lines (with peak memory), what the text columns' rules
# cost, the statement texts against the raw insert, a whole small count, and
# the PostgreSQL commands against COPY (when a test server is at hand or can
# be started).
# Usage: bench/metas.sh [build folder]   (the build needs CONTARIOS_BENCH=ON)
set -uo pipefail
BUILD=${1:-build}
HERE=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
carga() { echo "-- load: $(cut -d' ' -f1-3 /proc/loadavg)"; }

echo "== Cost per line, 5,000 to 1,000,000 lines (loading, importing, closing)"
bash "$HERE/escala.sh" "$BUILD" 5000 10000 100000 1000000

echo "== Text columns' collation and length check against a plain schema"
carga
"$BUILD/bench/bench_ado" --benchmark_filter='SchemaTextRules' 2>&1 | grep -E '^SchemaTextRules'

echo "== Statement texts with literals against the raw bound insert"
carga
"$BUILD/bench/bench_ado" --benchmark_filter='AdoExecuteTexts' 2>&1 | grep -E '^AdoExecuteTexts'

echo "== A whole count of 5,000 articles (load, 50,000 scans, close)"
carga
"$BUILD/bench/bench_conteo" 2>&1 | grep -E '^(Conteo|ConteoCompleto)'

echo "== PostgreSQL against COPY"
carga
"$BUILD/bench/bench_pg" --benchmark_filter='^(CargaPg|ImportacionPg|CierrePg)/' 2>&1 | grep -E 'PostgreSQL|^(CargaPg|ImportacionPg|CierrePg)'

echo "== Text columns' collation and length check against a plain schema, on PostgreSQL"
carga
"$BUILD/bench/bench_pg" --benchmark_filter='SchemaTextRulesPg' 2>&1 | grep -E 'PostgreSQL|^SchemaTextRulesPg'
