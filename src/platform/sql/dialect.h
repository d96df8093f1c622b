#pragma once
// The program writes SQL Server (T-SQL) text. This translates it for the
// engine that really runs it, on tokens (strings, comments and bracketed
// names are respected), never by blind text replacement.
//
// A batch becomes a list of units run in order by the ADO substitute:
// plain statements, transaction calls, stored-procedure calls (run by a C++
// handler on engines without the suite's procedures) and guarded statements
// (IF [NOT] EXISTS … ELSE …), whose condition is evaluated at run time.
#include "platform/sql/dates.h"
#include "platform/sql/units.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace sql {

// Translates one batch. On SqlServer the text passes unchanged as one
// Statement unit. Throws TranslationError; never returns half a translation.
//
// Statements end at ";" or where a statement keyword follows a complete
// statement (so one per line works, and a line break inside a statement does
// not split it). Within them: table hints dropped; TOP n / TOP (n) / TOP n
// PERCENT as LIMIT at their own level (sub-selects too); ISNULL, GETDATE,
// CONVERT/CAST (money, decimal, int, float, char types with date styles,
// datetime), LEN, SUBSTRING, CHARINDEX, STR, LEFT, RIGHT, SPACE, ROUND, YEAR,
// MONTH, DAY; + on texts; N'…'; [names] and "names"; db.dbo. prefixes;
// DELETE t WHERE; INSERT t …; INSERT … (SELECT …); ODBC {d '…'} / {ts '…'};
// ALTER TABLE t ADD column type; SET NOCOUNT and like options dropped.
// On PostgreSQL names are folded to lower case (quoted where needed), the
// statement's own output names keep the case they are written in, LIKE
// becomes an operator of ours and ORDER BY items say where NULL goes.
std::vector<Unit> translate(const QString& tsql, Engine engine);

// The same translation, shared with the process's one translation cache:
// callers that run the units hold them without copying. The cache is keyed
// by the engine, the column traits below and the text; it is bounded in
// bytes and keeps neither texts used once nor very large ones.
using SharedUnits = std::shared_ptr<const std::vector<Unit>>;
SharedUnits translateShared(const QString& tsql, Engine engine);

// Simple parameterisation: for a text whose literal values can be taken out
// without changing what it does (an INSERT … VALUES of plain literals), the
// translation of its form with '?' in their place, shared by every text of
// that form, and the values to bind in order. Nothing for other texts, and
// for a form until its second text has shown that the translation with
// parameters is the translation of the text itself (see params.cpp).
struct ParameterisedUnits {
    SharedUnits units;
    std::vector<QVariant> values;
};
std::optional<ParameterisedUnits> translateParameterised(const QString& tsql, Engine engine);

// What the translation cache holds now (for diagnostics and tests).
struct CacheStats {
    qsizetype entries = 0;
    qsizetype bytes = 0;
};
CacheStats translationCacheStats();
void clearTranslationCache();

// The names (any case) of the columns the schema declares as dates. A text
// literal compared with such a column (=, <>, <, >, <=, >=, BETWEEN),
// assigned to it (SET col = '…') or given to it in INSERT … (cols) VALUES
// reaches the engine in ISO form, read as the server reads the program's
// dates (day first). Other literals pass as written. Replaces the former list.
void setDateColumns(const QStringList& names);

// The names (any case) of columns that are NOT NULL in every table that has
// them (keys, mostly). PostgreSQL sorts NULL last where the server sorts it
// first, so ORDER BY items there carry NULLS FIRST / NULLS LAST, which keeps
// the engine from walking an ordinary index in order; items that are one of
// these columns need no such words. (An index declared with NULLS FIRST
// serves both directions of any column.) Replaces the former list.
void setNotNullColumns(const QStringList& names);

} // namespace sql
