#pragma once
// Another workstation holding what a write needs past the lock wait: the
// wait made short for a test, and the words the clerk reads then.
#include "platform/ado/engine_settings.h"
#include "platform/sql/units.h"

#include <QString>

namespace esperatest {

// The lock wait of the connections opened from now on, in milliseconds.
inline void esperaDeBloqueo(int ms) {
    ado::EngineSettings motor = ado::engineSettings();
    motor.lockTimeoutMs = ms;
    ado::setEngineSettings(motor);
}

// On a server another workstation holds the sheet's rows; on the embedded
// engine, the whole database.
inline QString textoOcupada(sql::Engine motor, qint64 planilla) {
    return motor == sql::Engine::PostgreSQL
               ? QStringLiteral("Otra estación de trabajo está usando la planilla %1: vuelva a intentarlo en unos "
                                "momentos.")
                     .arg(planilla)
               : QStringLiteral("La base de datos está ocupada por otra estación de trabajo: vuelva a intentarlo en unos "
                                "momentos.");
}

} // namespace esperatest
