#pragma once
// The start of a benchmark program that needs nothing prepared before its
// benchmarks: no display, a Qt application for the widgets and the SQL
// drivers, then the benchmarks asked for on the command line.

#include "banco_base.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace banco {

inline int ejecutaBancos(int argc, char** argv) {
    sinPantalla();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace banco
