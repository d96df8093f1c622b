#pragma once
// SQL Server comparison semantics on the other engines: text `=` and LIKE
// ignore case (accented letters too) and `=` ignores trailing blanks.
#include "platform/sql/dialect.h"

#include <QSqlDatabase>
#include <QStringList>

namespace sql {

// Called by the ADO substitute on every connection it opens, before any
// statement: on SQLite it registers the collation and functions the dialect
// and the schema rely on; on PostgreSQL it checks (and if needed creates) the
// database objects they rely on. False with *why when they cannot be had.
bool installSemantics(QSqlDatabase& db, Engine engine, QString* why = nullptr);

// The collation name text columns are declared with in the schema, per engine.
QString textCollation(Engine engine);

// The whole column definition for a text column of the server's type
// varchar(length)/char(length)/nvarchar(length) (length 0: unbounded), in
// the form the engine needs for the server's comparisons and length check:
//   SQLite      name TEXT COLLATE ci_as CHECK (sqlserver_fits(name, n))
//   PostgreSQL  name bpchar COLLATE ci_as CHECK (sqlserver_fits(name, n))
// `column` is written as given (quote it first if it needs quoting).
QString textColumnDefinition(Engine engine, const QString& column, int length);

} // namespace sql
