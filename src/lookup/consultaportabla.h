#pragma once
// A lookup over a suite table or view named only by the table: the column
// shown, the key column that comes back and an optional extra column, fixed
// here for about sixty tables and views and four name patterns.
#include "lookup/clscons3.h"

#include <QString>

namespace lookup {

struct DefinicionConsulta {
    QString tabla;     // the table as the lookup runs on it
    QString display;
    QString clave;
    QString extra;
};

// The definition of `tabla` (names compared without case); a table without
// one keeps the caller's columns.
DefinicionConsulta definicionConsulta(const QString& tabla, const QString& display, const QString& clave,
                                      const QString& extra);

// Runs the lookup of `tabla` and gives back the chosen key in `campoDevuelto`
// and, with the query masks, the extra column's value in `campoExtra` ("" in
// both when cancelled). Without a mask file and with `flag` 0 no lookup runs
// and the arguments hold the definition's column names.
void ConsultaPorTabla(QString& tabla, QString& campoDisplay, QString& campoDevuelto, QString& campoExtra, qint16 flag,
                      QString& where, Lib_ClsCons3& motor = gConsultas());

} // namespace lookup
