#pragma once
// Names and copies of an imported count file: the refusal of a file already
// processed, the "_Procesado" copy beside it, and the copy in the sheet's
// import archive "TESTIGO/INVENTARIO/Planilla_<n>/" under the data folder.
#include <QDateTime>
#include <QString>

#include <optional>

namespace exchange {

// The sheet number of a header text: digits only once trimmed, 1 to
// 2147483647. Anything else (it becomes part of paths and statements) is
// refused.
std::optional<qint32> numeroPlanilla(const QString& texto);

// When the path holds "Procesado" (any case, folders included): the text
// that follows it up to the next "." (the sheet it was read into); nullopt
// otherwise.
std::optional<QString> planillaProcesada(const QString& ruta);

// "<name>_Procesado<sheet>.txt" beside the file: the file name with every
// `quitar` (".txt", or ".CSV" for the general files; any case) removed.
// Only the file's own name is changed: the folders stay as they are.
QString rutaProcesado(const QString& ruta, qint32 planilla, const QString& quitar);

// The sheet's archive folder under `carpetaDatos` (not created).
QString carpetaTestigo(const QString& carpetaDatos, qint32 planilla);
// "<label>_<ddMMyyyyHHmmss>.txt" in that folder ("<label>_<ddMMyyyy>.txt"
// at midnight exactly); a name already taken gets
// "_2", "_3", ... so an earlier copy is never overwritten.
QString rutaTestigo(const QString& carpeta, const QString& etiqueta, const QDateTime& momento);

// Files the imported file `archivo` in the sheet's archive as `nombre`
// (rutaTestigo's name): the folders "TESTIGO", "INVENTARIO" and
// "Planilla_<n>" under `carpetaDatos` are made sure of one by one (a new
// folder is made read-only to everyone but its owner, who files the copies;
// an existing one keeps its permissions), then the file is copied and read
// back. A step that fails shows a critical box titled "Aviso" with the
// step's message ("Error al Crear carpeta TESTIGO", "Error al Crear carpeta
// INVENTARIO", "Error al Crear carpeta PLANILLA_", "Error al COPIAR ARCHIVO
// "), a line break and the path built so far, then the error dialog: 4 runs
// the step again, 5 goes on with the next, anything else leaves. Returns
// the copy's path, or "" when it was not filed.
QString GuardaTestigo(const QString& archivo, const QString& carpetaDatos, qint32 planilla, const QString& nombre);

// Whether two files hold the same bytes: the sizes first, then the bytes a
// piece at a time (neither file is held whole). False when either cannot
// be read.
bool mismosBytesArchivo(const QString& a, const QString& b);

// Copies the file and reads the copy back: true only when the copy holds
// the same bytes. The destination appears complete or not at all.
bool copiaVerificada(const QString& origen, const QString& destino);

} // namespace exchange
