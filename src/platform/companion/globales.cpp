/*
 * Hands out one shared object for each of six types, built on the first request and kept in a
 * static slot for its type until releaseGlobals empties it.
 */
#include "platform/companion/globales.h"

#include <memory>

namespace vexalon2 {

namespace {

template <typename T>
std::unique_ptr<T>& ranura() {
    static std::unique_ptr<T> objeto;
    return objeto;
}

template <typename T>
T& global() {
    auto& o = ranura<T>();
    if (!o)
        o = std::make_unique<T>();
    return *o;
}

} // namespace

Utiles& gUtiles() { return global<Utiles>(); }
Controles& gControles() { return global<Controles>(); }
Entorno& gEntorno() { return global<Entorno>(); }
ArchivoIni& gArchivoIni() { return global<ArchivoIni>(); }
VisorConsulta& gVisorConsulta() { return global<VisorConsulta>(); }
MotorReportes& gMotorReportes() { return global<MotorReportes>(); }

// Each slot stays usable after its reset, but a reference obtained earlier now points to a
// destroyed object.
void releaseGlobals() {
    ranura<ArchivoIni>().reset();
    ranura<Utiles>().reset();
    ranura<Controles>().reset();
    ranura<Entorno>().reset();
    ranura<VisorConsulta>().reset();
    ranura<MotorReportes>().reset();
}

} // namespace vexalon2
