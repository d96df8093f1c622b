#pragma once
// A query runner for one test: answers with a prepared result and records
// what it was asked.
#include "platform/companion/consultas.h"

namespace companiontest {

struct RunnerFalso {
    QString conexion, sql;
    int llamadas = 0;
    vexalon2::ResultadoConsulta respuesta;
    RunnerFalso() {
        vexalon2::setQueryRunner([this](const QString& c, const QString& s) {
            ++llamadas;
            conexion = c;
            sql = s;
            return respuesta;
        });
    }
    ~RunnerFalso() { vexalon2::setQueryRunner({}); }
    RunnerFalso(const RunnerFalso&) = delete;
    RunnerFalso& operator=(const RunnerFalso&) = delete;
};

} // namespace companiontest
