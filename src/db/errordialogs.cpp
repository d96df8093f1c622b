/*
 * Shows database errors to the user, logs the answer and builds the texts both need. ManejoErrores
 * and TratamientoErrores share one path: the error is worded, shown with the requested buttons,
 * and written to a log line with the button pressed, which is also returned. They differ in the
 * window title and in where the log goes: the first uses the temporary folder, the second a file
 * chosen by the caller or, failing that, the data folder. Trouble in writing the log does not
 * reach the caller.
 */
#include "db/errordialogs.h"

#include "platform/ado/errors.h"
#include "platform/companion/carpetas.h"
#include "platform/ui/uiport.h"
#include "platform/vb/codec.h"

#include <QDir>

namespace db {

namespace {

QString conBarra(const QString& carpeta) {
    if (carpeta.endsWith(QLatin1Char('/')) || carpeta.endsWith(QLatin1Char('\\')))
        return carpeta;
    return carpeta + QLatin1Char('/');
}

// Writes one line; any failure is passed over, as the dialogs never raise.
// The log may sit in the shared temporary folder: it is never written
// through a link someone else planted there, and only its owner reads it.
void agregarAlLog(const QString& ruta, const QString& linea) {
    try {
        vb::appendPrivateTextLines(ruta, {linea});
    } catch (...) {
    }
}

// Error number 0 means no error: nothing is shown or logged and 0 is returned. The log line comes
// after the dialog because it records the answer, so its time is that of the answer.
int mostrarYRegistrar(const core::VbError& error, int botones, const QString& rutina, const QString& titulo,
                      const QString& rutaLog) {
    if (error.number() == 0)
        return 0;
    const QString texto = textoDialogoError(error.number(), errorParaMostrar(error).description());
    const int respuesta = ui::port().message(ui::messageFromStyle(texto, botones, titulo));
    agregarAlLog(rutaLog, lineaLogError(QDateTime::currentDateTime(), rutina, texto, respuesta));
    return respuesta;
}

} // namespace

QString textoDialogoError(long numero, const QString& descripcion) {
    return QStringLiteral("Ha ocurrido el Siguiente Error (%1) %2").arg(numero).arg(descripcion.trimmed());
}

// Other answers, such as OK, have no word here, and their log line ends right after "Respondió :
// ".
QString palabraRespuesta(int respuesta) {
    switch (respuesta) {
    case ui::Retry: return QStringLiteral("Reintentar");
    case ui::Ignore: return QStringLiteral("Ignorar");
    case ui::Abort: return QStringLiteral("Abortar");
    case ui::Cancel: return QStringLiteral("Cancelar");
    case ui::Yes: return QStringLiteral("Sí");
    case ui::No: return QStringLiteral("No");
    default: return QString();
    }
}

// With rutina Cfg and answer Retry the line reads, after date and time, "Rutina: - Cfg Mensaje ...
// Respondió : Reintentar".
QString lineaLogError(const QDateTime& momento, const QString& rutina, const QString& mensaje, int respuesta) {
    return momento.toString(QStringLiteral("MM-dd-yyyy")) + QLatin1Char(' ') + momento.toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral(" Rutina: ") + (rutina.isEmpty() ? QString() : QStringLiteral("- ") + rutina) +
           QStringLiteral(" Mensaje ") + mensaje.trimmed() + QStringLiteral(" Respondió : ") + palabraRespuesta(respuesta);
}

QString origenError(const core::VbError& error) {
    return error.source().isEmpty() ? QStringLiteral("contarios") : error.source();
}

// Only the description of a timeout or a cancelled command is reworded. Number and source are
// kept, so code that decides by the number works the same on the result.
core::VbError errorParaMostrar(const core::VbError& error) {
    if (error.number() != ado::hr::Timeout && error.number() != ado::hr::Cancelled)
        return error;
    return core::VbError(error.number(), ado::explicaFalla(error.description()), error.source());
}

QString carpetaPrograma() { return vexalon2::carpetaDatos(); }

// The ending "- 2" is what sets this title apart from that of tituloTratamientoErrores.
QString tituloManejoErrores(const QString& origen, const QString& rutina) {
    if (rutina.isEmpty())
        return origen + QStringLiteral(" Aviso al operador!!! - 2 ");
    return origen + QStringLiteral(" - ") + rutina + QStringLiteral(" Aviso al operador!!! - 2 ");
}

QString tituloTratamientoErrores(const QString& origen, const QString& rutina) {
    if (rutina.isEmpty())
        return origen + QStringLiteral(" Aviso al operador!!! ");
    return origen + QStringLiteral(" - ") + rutina + QStringLiteral(" Aviso al operador!!! ");
}

QString rutaLogManejoErrores() {
    // Windows spells these in any case; here both spellings are honoured.
    auto env = [](const char* lower, const char* upper) {
        // A variable holding just blanks counts as unset, so the search moves on to the next name
        // and finally to the data folder.
        QString v = qEnvironmentVariable(lower);
        if (v.trimmed().isEmpty())
            v = qEnvironmentVariable(upper);
        return v.trimmed();
    };
    QString carpeta = env("temp", "TEMP");
    if (carpeta.isEmpty())
        carpeta = env("tmp", "TMP");
    if (carpeta.isEmpty())
        carpeta = vexalon2::carpetaDatos();
    return conBarra(carpeta) + QStringLiteral("QVERR.LOG");
}

// A given file name is used whole, as the full path; the default name is added only when it is
// empty.
QString rutaLogTratamientoErrores(const QString& archivoErrores) {
    if (!archivoErrores.isEmpty())
        return archivoErrores;
    return conBarra(carpetaPrograma()) + QStringLiteral("QVERR.LOG");
}

int ManejoErrores(const core::VbError& error, int botones, const QString& rutina) {
    return mostrarYRegistrar(error, botones, rutina, tituloManejoErrores(origenError(error), rutina), rutaLogManejoErrores());
}

int TratamientoErrores(const core::VbError& error, const QString& archivoErrores, int botones, const QString& rutina) {
    return mostrarYRegistrar(error, botones, rutina, tituloTratamientoErrores(origenError(error), rutina),
                             rutaLogTratamientoErrores(archivoErrores));
}

} // namespace db
