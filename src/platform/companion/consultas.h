#pragma once
// The query runner the viewer and the report engine read their rows through.
// The library holds no database access of its own: the program installs a
// runner (over its ADO substitute); tests install a fake one.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <vector>

namespace vexalon2 {

struct ResultadoConsulta {
    QStringList columnas;             // column names as the query gives them
    std::vector<QVariantList> filas;  // one value per column; a null QVariant is SQL NULL
    // A failed query: its error number and description (number 0 = no error).
    long numeroError = 0;
    QString descripcionError;

    bool ok() const { return numeroError == 0 && descripcionError.isEmpty(); }
};

// Runs `sql` on the connection described by `conexion` (a connection text,
// which may hold a password: a runner must never log or show it).
using EjecutorConsultas = std::function<ResultadoConsulta(const QString& conexion, const QString& sql)>;

// Installs the runner for the whole program; an empty function removes it.
void setQueryRunner(EjecutorConsultas ejecutor);
bool hayQueryRunner();

// Runs a query through the installed runner. Raises core::VbError when no
// runner is installed (429) or the query fails (the runner's number, or
// 0x80040E14, "errors in the command", when it gave none, and its
// description).
// The description never carries the connection's password.
ResultadoConsulta ejecutaConsulta(const QString& conexion, const QString& sql);

// `texto` with the password of `conexion`, and any "PWD=…" or
// "Password=…" item, replaced by "****".
QString ocultaClave(const QString& texto, const QString& conexion);

} // namespace vexalon2
