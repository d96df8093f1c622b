#pragma once
// The translator proper, without the cache that translate() keeps in front of it.
#include "platform/sql/dialect.h"

#include <QSet>

namespace sql::detail {

// dateColumns: the names (lower case) of the columns that hold dates.
std::vector<Unit> translateBatch(const QString& tsql, Engine engine, const QSet<QString>& dateColumns);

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
