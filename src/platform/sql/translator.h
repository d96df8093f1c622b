#pragma once
// The translator proper, without the cache that translate() keeps in front of it.
#include "platform/sql/units.h"

#include <QString>

#include <QSet>

namespace sql::detail {

// What the translation knows of the schema, by column name in lower case.
struct ColumnTraits {
    QSet<QString> dates;    // hold dates
    QSet<QString> notNull;  // never NULL, in every table that has them
};

// Empties the translation cache alone; clearTranslationCache() (with the
// parameterisation, which sits on top of the cache) also forgets which
// statement forms take their literals as parameters.
void clearUnitCache();

// Changes whenever the translation cache is emptied (the column traits
// changed, or it was cleared): a translation kept elsewhere under an older
// value may no longer be what the text translates to.
quint64 unitCacheGeneration();

std::vector<Unit> translateBatch(const QString& tsql, Engine engine, const ColumnTraits& columns);

// Names of the helper functions and operators the translation emits and
// installSemantics() provides on each engine.
inline constexpr const char* kAdd = "sqlserver_add";             // SQLite: + of two operands of unknown type
inline constexpr const char* kCharIndex = "sqlserver_charindex";
inline constexpr const char* kStr = "sqlserver_str";
inline constexpr const char* kRight = "sqlserver_right";
inline constexpr const char* kSpace = "sqlserver_space";
inline constexpr const char* kFits = "sqlserver_fits";           // length check of text columns
inline constexpr const char* kPgLike = "~~~";                    // PostgreSQL: LIKE as the server does it
inline constexpr const char* kPgNotLike = "!~~~";

} // namespace sql::detail
