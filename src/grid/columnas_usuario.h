#pragma once
// The user's choice of grid columns, kept as one row of TA_CONFIG_FORM under
// the program's name with its command line, the database login user and the
// grid's name.
//
// The command line never reaches the table with a password in it: the value
// of its "@Password" entry is taken out before it becomes part of the key.
// The old row and the new one are replaced in one transaction.
#include <QString>

#include <optional>

namespace grid {

// The command line without what the start-up reads as the password: each
// "@Password" value up to the next ";" (or to the end), in any case and with
// any blanks around its "=", left as "@Password=".
QString sinClave(const QString& lineaDeComandos);

// The program's file name without extension followed by its command line
// (the parameter string), password taken out, made exactly 100 characters.
QString claveFormulario(const QString& programa, const QString& lineaDeComandos);
// The key of the running program.
QString claveFormularioActual();
// What the program was started with, after its own name; tests set it.
QString lineaDeComandos();
void setLineaDeComandos(const QString& texto);

// The statements, values through the quoting function.
QString sqlLeeColumnas(const QString& formulario, const QString& usuario, const QString& nombre);
QString sqlBorraColumnas(const QString& formulario, const QString& usuario, const QString& nombre);
QString sqlGrabaColumnas(const QString& formulario, const QString& usuario, const QString& nombre,
                         const QString& camposSel);
// The stored value of a select list: "," made "|" and every blank removed.
QString valorGuardado(const QString& camposSel);

// The stored choice under `nombre` ("@QVDBGRID" or the grid's own name) for
// this program and the database user, with "|" made ","; none when there is
// no row.
std::optional<QString> leeColumnasUsuario(const QString& nombre);
// Replaces the stored row "@QVDBGRID" by the choice; true when committed.
bool grabaColumnasUsuario(const QString& camposSel);

} // namespace grid
