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

// PostgreSQL rebuilds every check of a table for each statement that writes
// to it, so one check per text column costs a one-row INSERT several times
// the write itself. A table of the schema therefore carries its columns'
// length checks in one check on the whole row, which calls the function
// sqlserver_fits_<table>(row): the same rule and the same error as the
// column's own check, only raised from that function. Its columns are then
// declared with length 0 (no check of their own).
struct BoundedText {
    QString column;   // as written in the DDL
    int length = 0;
};
// The function's and the check's names for a table (as written in the DDL).
QString rowFitsFunction(const QString& table);
QString rowFitsConstraint(const QString& table);
// CREATE OR REPLACE FUNCTION of the table's row check (the table must exist;
// replacing it keeps the check that calls it).
QString rowFitsFunctionDefinition(const QString& table, const QList<BoundedText>& columns);
// Whether a function body the database holds checks every one of `columns`
// (a body that checks more, as a newer program may have left it, is kept).
bool rowFitsCovers(const QString& body, const QList<BoundedText>& columns);
// ALTER TABLE … ADD CONSTRAINT of the check that calls it, with `drop`
// (old checks of the table) dropped in the same statement.
QString rowFitsAddConstraint(const QString& table, const QStringList& drop = {});

} // namespace sql
