#pragma once
// SQL Server comparison semantics on the other engines: text `=` and LIKE
// ignore case (accented letters too) and `=` ignores trailing blanks.
#include "platform/sql/units.h"

#include <QSqlDatabase>
#include <QStringList>

namespace sql {

// Called by the ADO substitute on every connection it opens, before any
// statement: on SQLite it registers the collation and functions the dialect
// and the schema rely on; on PostgreSQL it checks (and if needed creates) the
// database objects they rely on. False with *why when they cannot be had.
//
// SQLite: the collation ci_as (case folded, accents kept, trailing blanks
// ignored; ordered by letter, then accent), like() with the server's rules
// ([a-z] and [^…] classes, case-blind), Unicode upper()/lower(), the helpers
// the translation emits, and foreign keys enforced (PRAGMA foreign_keys).
// PostgreSQL (once per database, in schema public; needs ICU and the right
// to create there the first time): the nondeterministic ICU collation ci_as
// (und-u-ks-level2), the operators ~~~ and !~~~ (LIKE as the server does it),
// + on texts, and the helper functions; per connection, DateStyle ISO, DMY.
bool installSemantics(QSqlDatabase& db, Engine engine, QString* why = nullptr);

// The collation name text columns are declared with in the schema, per engine.
QString textCollation(Engine engine);

// The whole column definition for a text column of the server's type
// varchar(length)/char(length)/nvarchar(length) (length 0: unbounded), in
// the form the engine needs for the server's comparisons and length check:
//   SQLite      name TEXT COLLATE ci_as CHECK (sqlserver_fits(name, n))
//   PostgreSQL  name bpchar COLLATE ci_as CHECK (sqlserver_fits(name, n))
// `column` is written as given (quote it first if it needs quoting).
// bpchar keeps values as written (no padding without a length) and compares
// them without their trailing blanks; the collation does the rest, and b-tree
// indexes on such columns serve =, ranges and ORDER BY. A value too long is
// refused with "String or binary data would be truncated." (SQLite: extended
// code SQLITE_CONSTRAINT_CHECK, 275; PostgreSQL: SQLSTATE 22001), unless the
// excess is blanks.
QString textColumnDefinition(Engine engine, const QString& column, int length);

} // namespace sql
