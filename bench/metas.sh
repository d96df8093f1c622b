#!/usr/bin/env bash
# Every speed and memory target in one run, each figure beside its raw bound
# and the machine's load when it was taken: how the cost per line grows from
# 5,000 to 1,000,000 lines (with peak memory; the import against reading and
# summing its file, bound 2.5x, and the close with accounting entries against
# the close without, bound 3x), what the text columns' rules cost, the
# statement texts against the raw insert, a whole small count, "Leer Stock"
# against the raw insert, and the PostgreSQL commands against COPY (when a
# test server is at hand or can be started).
# Usage: bench/metas.sh [build folder]   (the build needs CONTARIOS_BENCH=ON)
set -uo pipefail
BUILD=${1:-build}
HERE=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
carga() { echo "-- load: $(cut -d' ' -f1-3 /proc/loadavg)"; }

echo "== Cost per line, 5,000 to 1,000,000 lines (loading, importing, closing)"
bash "$HERE/escala.sh" "$BUILD" 5000 10000 100000 1000000

# One target: its title, the load, and the lines of the benchmark program
# (with its filter, when one is given) that hold the figures.
mide() {
  local titulo=$1 programa=$2 filtro=$3 lineas=$4
  echo "== $titulo"
  carga
  "$BUILD/bench/$programa" ${filtro:+--benchmark_filter="$filtro"} 2>&1 | grep -E "$lineas"
}

mide "Text columns' collation and length check against a plain schema" \
  bench_ado 'SchemaTextRules' '^SchemaTextRules'
mide "Statement texts with literals against the raw bound insert" \
  bench_ado 'AdoExecuteTexts' '^AdoExecuteTexts'
mide "A whole count of 5,000 articles (load, 50,000 scans, close)" \
  bench_conteo '' '^(Conteo|ConteoCompleto)'
mide "PostgreSQL against COPY" \
  bench_pg '^(CargaPg|ImportacionPg|CierrePg|CierrePgConAsientos)/' 'PostgreSQL|^(CargaPg|ImportacionPg|CierrePg)'
mide "Text columns' collation and length check against a plain schema, on PostgreSQL" \
  bench_pg 'SchemaTextRulesPg' 'PostgreSQL|^SchemaTextRulesPg'
mide "\"Leer Stock\" on a 100,000-line sheet against the raw insert (bound 2x)" \
  bench_carga 'LeerStock100k' '^Leer Stock'
# The load and its bound where neither finds earlier sheets in the file
# (escala.sh lets the sheets table grow from round to round, as a database
# keeps its earlier counts).
CONTARIOS_BENCH_SIN_PLANILLAS=1 mide "Loading 100,000 articles into a file without earlier sheets" \
  bench_carga 'CargarArticulosEnPlanillaNueva/0' '^(Vuelta|Carga de)'
