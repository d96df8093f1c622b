#pragma once
// Names of database objects: owner prefixes, square brackets, the
// " -> connection" suffix of a table chosen from another connection, and the
// folder of a file path; and the ALTER TABLE text that adds a column.
//
// The cuts follow the object's historical rules, including the names they
// cannot cut: those raise error 5 (invalid procedure call or argument).
#include <QString>

#include <optional>

namespace db {

// One part of an owner-qualified name. A name with two dots loses its first
// part in place (see StripOwner) and that is the result whatever `rnPart`
// says; otherwise part 0 is the text before the first '.' (error 5 without
// one) and any other part the text after it (the whole name without one).
QString stSTF(QString& rsName, int rnPart);

// "[name]" for a name holding a blank and not already starting with '['.
QString AddBrackets(const QString& rObjName);

// "Clientes -> Base" gives "Clientes": the text before "->" less the one
// character that precedes it. Error 5 when the name begins with "->".
QString StripConnect(const QString& rsTblName);

// Without the first and the last character when the first is '[' (whatever
// the last one is). Error 5 for the one-character name "[".
QString StripBrackets(const QString& rsObjName);

// The name after its first '.', written back to the caller's variable.
QString StripOwner(QString& rsTblName);

// The folder of a path: the text before its last '\' ("" without one).
QString StripFileName(const QString& rsFileName);

// "ALTER TABLE dbo." + table + " ADD " + column + " " + type, then " Null " or
// " Not Null ", then, with a default (an SQL expression written by the
// caller), " CONSTRAINT DF_<table>_<column> DEFAULT (<default>)" with table
// and column trimmed there.
QString AddFieldSql(const QString& tabla, const QString& campo, const QString& tipo,
                    bool permiteNulos, const std::optional<QString>& valorDefault = std::nullopt);

// Names read from the schema rowsets compare ignoring case and outer blanks.
bool sameObjectName(const QString& fromSchema, const QString& wanted);

// The schema has no column rowset worth asking on Oracle: every column exists.
bool providerSkipsColumnCheck(const QString& gProveedor);

} // namespace db
