#pragma once
// The library's program-wide objects, created on first use. The shutdown
// releases them; a use after that creates a new one.
#include "platform/companion/archivoini.h"
#include "platform/companion/controles.h"
#include "platform/companion/dialogoarchivo.h"
#include "platform/companion/entorno.h"
#include "platform/companion/motorreportes.h"
#include "platform/companion/utiles.h"
#include "platform/companion/visorconsulta.h"

namespace vexalon2 {

Utiles& gUtiles();
Controles& gControles();
Entorno& gEntorno();
ArchivoIni& gArchivoIni();
VisorConsulta& gVisorConsulta();
MotorReportes& gMotorReportes();

// Releases the six objects (the installed query runner, shell backend and
// registered reports stay: they belong to the program, not to an object).
void releaseGlobals();

} // namespace vexalon2
