#pragma once
// The list of registered connections, "BASES.TXT" in the data folder: one
// record a line, five comma-separated fields, Windows-1252, CR LF:
//   display name ("SERVER / DATABASE"), database, login user, login password
//   (enciphered), server as typed (it may carry ":port").
// A reader ends a record at CR LF, LF or a lone CR; blanks around a field do
// not count; a record whose display name is blank is not listed. The list is
// only ever appended to.
#include <QString>

#include <optional>
#include <vector>

namespace app {

struct BaseRegistrada {
    QString nombre;     // display name
    QString base;
    QString usuario;
    QString clave;      // as stored (enciphered)
    QString servidor;
};

// The list file: "BASES.TXT" in the data folder, found without regard to case.
QString rutaBases();

// "SRV / EMP": the server upper-cased, trimmed and cut before its first ":",
// " / ", the database upper-cased and trimmed.
QString nombreVisible(const QString& servidor, const QString& base);

// The records of the list file, fields trimmed, in file order (records with
// a blank display name included). Raises core::VbError when the file cannot
// be read.
std::vector<BaseRegistrada> leeBases(const QString& ruta);

// The first record whose display name equals `nombre` (both trimmed, case
// counts); nothing when there is none or no file. Raises as leeBases.
std::optional<BaseRegistrada> buscaBase(const QString& ruta, const QString& nombre);

// Appends one record: the fields trimmed, the password enciphered. When the
// file's text does not end with a line break, the record is preceded by a
// single CR. Raises core::VbError when the file cannot be written or a field
// holds a comma (the list has no quoting, a comma would shift the fields).
void AgregaBaseRegistrada(const QString& nombre, const QString& base, const QString& usuario, const QString& clave,
                          const QString& servidor, const QString& ruta = rutaBases());

} // namespace app
