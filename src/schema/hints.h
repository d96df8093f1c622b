#pragma once
// What the dialect layer needs to know of the schema's columns, taken from
// the catalogue: which names are dates (so the program's day-first date texts
// reach them in ISO form) and which are never NULL (so PostgreSQL keeps plain
// index order for them).
#include <QStringList>

namespace schema {

// Column names whose kind is a date in every table that has them.
QStringList dateColumnNames();
// Column names declared NOT NULL in every table that has them.
QStringList notNullColumnNames();

// Installs both lists in the dialect layer; the program calls it once before
// its first connection.
void installDialectHints();

} // namespace schema
