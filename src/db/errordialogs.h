#pragma once
// The program's three-answer error dialogs and their log "QVERR.LOG".
//
// Both dialogs show "Ha ocurrido el Siguiente Error (<n>) <description>"
// (the description as errorParaMostrar gives it) with
// (by default) Abort, Retry and Ignore, return the answer (4 retry, 5 go on,
// anything else leave) and append one line per answer to their log. They
// never raise: a log that cannot be written is passed over.
#include "platform/core/vberror.h"

#include <QDateTime>
#include <QString>

namespace db {

constexpr int EstiloErrorPorDefecto = 18;   // Abort/Retry/Ignore, stop icon, Abort default

// "Ha ocurrido el Siguiente Error (5) X"
QString textoDialogoError(long numero, const QString& descripcion);
// The word logged for an answer ("Reintentar", "Ignorar", …; empty for OK).
QString palabraRespuesta(int respuesta);
// "06-15-2024 14:03:22 Rutina: - Cfg Mensaje … Respondió : Ignorar" (no line end).
QString lineaLogError(const QDateTime& momento, const QString& rutina, const QString& mensaje, int respuesta);

// The program's own dialog; logs into the temporary folder.
QString tituloManejoErrores(const QString& origen, const QString& rutina);
QString rutaLogManejoErrores();
int ManejoErrores(const core::VbError& error, int botones = EstiloErrorPorDefecto, const QString& rutina = {});

// The database object's dialog; logs into `archivoErrores`, or the program
// folder's "QVERR.LOG" when that is empty.
QString tituloTratamientoErrores(const QString& origen, const QString& rutina);
QString rutaLogTratamientoErrores(const QString& archivoErrores);
int TratamientoErrores(const core::VbError& error, const QString& archivoErrores,
                       int botones = EstiloErrorPorDefecto, const QString& rutina = {});

// The source named in the titles of errors the program raises itself.
QString origenError(const core::VbError& error);

// The error as a dialog shows it: a statement the server cancelled for its
// command time told in Spanish, the engine's own words kept as a detail;
// any other error as it is.
core::VbError errorParaMostrar(const core::VbError& error);

// The program folder of the original layout: here the writable data folder,
// since the installed program's folder is read-only.
QString carpetaPrograma();

} // namespace db
