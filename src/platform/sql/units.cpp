/*
 * Turns engines into their configuration names and back, and builds the translation error with
 * number 102 and the text "sql".
 */
#include "platform/sql/units.h"

namespace sql {

QString engineName(Engine e) {
    switch (e) {
    case Engine::PostgreSQL:
        return QStringLiteral("postgresql");
    case Engine::SqlServer:
        return QStringLiteral("sqlserver");
    case Engine::SQLite:
        break;
    }
    return QStringLiteral("sqlite");
}

Engine engineFromName(const QString& name) {
    // Spaces around the name and its case do not count: " SQLServer " gives SqlServer.
    const QString n = name.trimmed();
    if (n.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0)
        return Engine::PostgreSQL;
    if (n.compare(QLatin1String("sqlserver"), Qt::CaseInsensitive) == 0)
        return Engine::SqlServer;
    return Engine::SQLite;
}

TranslationError::TranslationError(const QString& what) : core::VbError(102, what, QStringLiteral("sql")) {}

} // namespace sql
