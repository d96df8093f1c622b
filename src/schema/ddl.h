#pragma once
// DDL of the catalogue's objects for one engine.
//
// Conventions (the data layer relies on them):
// - Text columns are declared as the SQL layer says (sql::textColumnDefinition):
//   with its collation, so codes compare case-blind and without trailing
//   blanks on every engine, and with its length check, so a value longer than
//   the column (blanks apart) is refused on every engine. Their widths, which
//   SQLite does not keep, are in the catalogue (findColumn).
// - Dates are ISO text "YYYY-MM-DD HH:MM:SS" on SQLite, guarded by the check
//   date_<table>_<column>; timestamp on PostgreSQL, datetime on SQL Server.
// - Money is numeric(19,4) on PostgreSQL, money on SQL Server and declared
//   MONEY (numeric affinity) on SQLite.
// - Bit columns are the domain sqlbit (smallint holding 0 or 1) on
//   PostgreSQL, so the program's 1 and 0 compare and store as they are while
//   the data layer still knows the column for a Boolean; BIT (numeric
//   affinity) on SQLite.
// - Number columns on SQLite (bit included) carry the check
//   num_<table>_<column>, which refuses a text that is no number as the other
//   engines do; the data layer reports it as their conversion error.
// - Identity columns: INTEGER PRIMARY KEY AUTOINCREMENT on SQLite, GENERATED
//   BY DEFAULT AS IDENTITY on PostgreSQL, IDENTITY(1,1) on SQL Server.
// - Names are left unquoted, so PostgreSQL folds them to lower case as it does
//   the program's statements; names with blanks or dashes are quoted, in
//   lower case on PostgreSQL.
#include "platform/sql/dialect.h"
#include "schema/catalogue.h"

#include <QString>
#include <QStringList>

namespace schema::ddl {

// A table, column or view name as the engine's DDL writes it.
QString name(const QString& n, sql::Engine engine);

// " COLLATE <collation>" for the engine, or empty when it has none (for
// expressions in views that yield text).
QString collate(sql::Engine engine);

// The type of a column that is not text, as the engine declares it.
QString columnType(const Column& c, sql::Engine engine);

// CREATE TABLE followed by its CREATE INDEX statements.
QStringList createTable(const Table& t, sql::Engine engine);

QString createIndex(const Table& t, const Index& ix, sql::Engine engine);

// ALTER TABLE … ADD of one column to an existing table.
QString addColumn(const Table& t, const Column& c, sql::Engine engine);

// The view's SELECT with its markers expanded for the engine.
QString viewSelect(const View& v, const Catalogue& cat, sql::Engine engine);
QString createView(const View& v, const Catalogue& cat, sql::Engine engine);
QString dropView(const View& v, sql::Engine engine);

// Name of the date check of a column on SQLite (date_<table>_<column>);
// blanks and dashes become "_".
QString dateCheckName(const Table& t, const Column& c);
// Name of the number check of a column on SQLite (num_<table>_<column>).
QString numberCheckName(const Table& t, const Column& c);

// The type PostgreSQL gives bit columns.
inline constexpr char kPostgresBit[] = "sqlbit";

// What must exist before the engine's tables (PostgreSQL: the bit domain);
// each statement may run again.
QStringList prologue(sql::Engine engine);

} // namespace schema::ddl
