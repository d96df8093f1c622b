/*
 * Works out the data and configuration folders: an environment variable wins unless it is blank,
 * otherwise Qt's standard location is used. Both paths are cleaned and lose trailing separators,
 * but only the data folder is created here.
 */
#include "platform/companion/carpetas.h"

#include "platform/core/privado.h"

#include <QDir>
#include <QStandardPaths>

namespace vexalon2 {

namespace {
QString sinBarraFinal(QString ruta) {
    // The size check keeps a bare root, "/", from being cut down to an empty path.
    while (ruta.size() > 1 && (ruta.endsWith(QLatin1Char('/')) || ruta.endsWith(QLatin1Char('\\'))))
        ruta.chop(1);
    return ruta;
}
} // namespace

QString carpetaDatos() {
    QString ruta = qEnvironmentVariable("CONTARIOS_DATA_DIR").trimmed();
    if (ruta.isEmpty())
        ruta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ruta = sinBarraFinal(QDir::cleanPath(ruta));
    // The company's data live here: for the owner's eyes only.
    core::makePrivateFolder(ruta);
    return ruta;
}

QString carpetaConfiguracion() {
    QString ruta = qEnvironmentVariable("CONTARIOS_CONFIG_DIR").trimmed();
    if (ruta.isEmpty())
        ruta = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return sinBarraFinal(QDir::cleanPath(ruta));
}

} // namespace vexalon2
