#pragma once
// The suite's database as this program expects it: its tables and views
// (from the catalogue, see catalogue.h and ddl.h) and a small sample company
// for the embedded database of a first run.
#include "platform/sql/dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace schema {

// Creates what is missing of the schema on an open connection, in one
// transaction: tables, columns added to the catalogue since, indexes, and the
// views (created again when a table changed or their definition did). Runs
// sql::installSemantics on the connection first. Objects of the same name
// that already exist as the other kind (a table where the catalogue has a
// view, or the reverse) are left as they are. False with a Spanish reason in
// *why; nothing is changed then.
bool create(QSqlDatabase& db, sql::Engine engine, QString* why = nullptr);

// The same for the suite's separate settings database (its settings table).
bool createSettings(QSqlDatabase& db, sql::Engine engine, QString* why = nullptr);

// The whole schema as statements for an empty database (for review, or for a
// SQL Server administrator).
QStringList script(sql::Engine engine);

// Creates the schema when needed and fills a small sample company, in one
// transaction: two depots, a few hundred articles with barcodes, units, costs,
// prices and stock in both depots, an administrator and a stock clerk, number
// books and the settings the start-up reads. Refused (false, *why) when the
// database already holds articles or users. The data are the same on every
// run (fixed seed), except for the salted password hashes.
bool createSample(QSqlDatabase& db, sql::Engine engine, QString* why = nullptr);

// Prepares a server database in one transaction: creates what is missing of
// the schema and, while the database has no articles and no users, fills the
// sample company (*sampleLoaded tells whether it did). Safe to run again; on
// failure nothing is changed (false, *why).
bool prepareDatabase(QSqlDatabase& db, sql::Engine engine, bool* sampleLoaded, QString* why = nullptr);

namespace detail {
// create() inside a transaction the caller holds.
bool createInTransaction(QSqlDatabase& db, sql::Engine engine, QString* why);
}

// Creates the SQLite file with the schema and the sample company when it does
// not exist; the file appears whole or not at all. An existing file (perhaps
// made by an earlier version) keeps its data and gets what the schema has
// gained since, as create() adds it: in one transaction, and without writing
// anything when nothing is missing.
bool ensureSampleDatabase(const QString& sqliteFile, QString* why = nullptr);

// What the sample holds, for callers and tests.
namespace sample {
inline constexpr int kDepositos = 2;
inline constexpr int kArticulos = 300;
inline constexpr int kUnidades = 3;
inline constexpr char kAdministrador[] = "ADMIN";   // password "admin", administrator
inline constexpr char kEncargado[] = "DEPOSITO";    // password "deposito", stock clerk
inline constexpr char kSistema[] = "VEXA";          // system of both user rows
} // namespace sample

} // namespace schema
