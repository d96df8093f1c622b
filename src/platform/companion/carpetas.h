#pragma once
// The two folders the library keeps its files in.
#include <QString>

namespace vexalon2 {

// Writable per-user data folder: $CONTARIOS_DATA_DIR when set, else the
// platform's application data location. Created when missing. Returned
// without a trailing separator.
QString carpetaDatos();

// Per-machine configuration folder (where "ZT417mx.INI" lives):
// $CONTARIOS_CONFIG_DIR when set, else the platform's application
// configuration location. Not created here; writers create it.
QString carpetaConfiguracion();

} // namespace vexalon2
