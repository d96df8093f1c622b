#pragma once
// The statements of the code box, as pure functions so a test can read them.
// Every typed text reaches SQL between apostrophes with its own apostrophes
// doubled; column and table names come from the binding's catalogue, never
// from the keyboard.
#include <QString>
#include <QStringList>

namespace codebox {

// The search text as the LIKE patterns use it: every blank a "%".
QString patronBusqueda(const QString& buscar);

struct ConsultaBusqueda {
    QString buscar;        // the typed text (blanks not yet turned into "%")
    QString descripcion;   // description column
    QString codigo;        // code column
    QString filtro;        // the binding's extra filter
    QString tabla;
    QString idLista;       // price list: only articles priced in it
};
QString sentenciaBusqueda(const ConsultaBusqueda& b);

// The stored form of a code: a numeric code right-aligned in `largo` (the
// code's own length when `largo` is 0 or less), cut to it when longer; any
// other code trimmed.
QString FmtLeerCodigo(const QString& codigo, int largo = 0);

// Direct creation.
QString sentenciaTarea(const QString& tarea, const QString& usuario);
// The stored descriptions that may be the typed `texto` once both are
// cleaned as a new row's description is (descripcionAlta); detalleRepetido
// tells which one is.
QString sentenciaDuplicado(const QString& tabla, const QString& descripcion, const QString& texto);
bool detalleRepetido(const QString& guardado, const QString& texto);
// The codes that take part in the next number: those that begin with a
// blank (numeric codes shorter than the column) or with "9".
QString sentenciaCodigosNumericos(const QString& tabla, const QString& codigo);
QString sentenciaAlta(const QString& tabla, const QString& codigo, const QString& descripcion,
                      const QString& nuevoCodigo, const QString& nuevaDescripcion, const QString& cuenta,
                      const QString& hoy);
// The model row of a new motive's accounting inputs, and the eight rows
// ("   1" to "   8") copied from it, for "V_TA_MotivoVta" or "V_TA_MotivoCpra".
QString sentenciaModeloInputs(const QString& tabla);
QStringList columnasInputs(const QString& tabla);   // after the key and CondIva
QStringList sentenciasInputs(const QString& tabla, const QString& nuevoCodigo, const QStringList& valores);

QString sentenciaVendedor(const QString& usuario);

// The task that grants direct creation in `tabla` (empty: none), and the
// width of its new codes.
QString tareaAlta(const QString& tabla);
int anchoCodigoAlta(const QString& tabla);

// The description as it is stored: 50 characters, without commas or apostrophes.
QString descripcionAlta(const QString& texto);

} // namespace codebox
