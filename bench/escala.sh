#!/usr/bin/env bash
# How the cost per line grows with the depot: loading, importing and closing
# at each size given (default 5,000 to 1,000,000 lines), each with its raw
# bound from the same run and the peak memory of the process (GNU time);
# the close with accounting entries beside the close without them, on
# SQLite and (when a test server is at hand or can be started) PostgreSQL.
# Usage: bench/escala.sh [build folder] [sizes...]
set -euo pipefail
BUILD=${1:-build}
shift || true
SIZES=${*:-5000 10000 100000 1000000}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
run() {   # name size program filter
    local log
    log=$(mktemp)
    CONTARIOS_BENCH_LINEAS=$2 /usr/bin/time -v "$BUILD/bench/$3" --benchmark_filter="$4" >"$log" 2>&1 || true
    local rss
    rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2/1024}' "$log")
    echo "== $1 $2 lines (load: $(cut -d' ' -f1-3 /proc/loadavg)) peak ${rss} MB"
    grep -E "^(Cargar|Importa|Cerrar|CerrarPlanilla|ActualizaStock|Cierre con asientos|PostgreSQL no)" "$log" || tail -5 "$log"
    rm -f "$log"
}
for n in $SIZES; do
    run carga "$n" bench_carga 'CargarArticulosEnPlanillaNueva/0'
    run importacion "$n" bench_exchange 'ImportaArchivoDeConteo'
    run cierre "$n" bench_cierre 'CerrarPlanilla100k'
    run "cierre con asientos" "$n" bench_cierre 'CerrarPlanillaConAsientos'
    run "cierre con asientos, PostgreSQL" "$n" bench_pg 'CierrePgConAsientos'
done
