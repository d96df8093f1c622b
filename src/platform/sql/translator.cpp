// The translator: helpers its source files share, and the entry point.
#include "platform/sql/translator_core.h"

namespace sql::detail::tr {

[[noreturn]] void unsupported(const QString& what) { throw Unsupported{what}; }

// Built-in functions the translator knows (the others pass through as written).
bool isFunction(kw::Id id) {
    return (id >= kw::Isnull && id <= kw::Replace && id != kw::Char && id != kw::Nchar) || id == kw::Left
        || id == kw::Right || id == kw::Convert;
}

// Names reach PostgreSQL folded to lower case, as the schema creates them:
// plain names unquoted (folded by the engine), others quoted in lower case.
QString foldName(QStringView v) { return v.toString().toLower(); }

bool plainPgIdentifier(const QString& s) {
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool ok = (c >= 'a' && c <= 'z') || c == '_' || (i > 0 && ((c >= '0' && c <= '9') || c == '$'));
        if (!ok)
            return false;
    }
    // Words PostgreSQL reserves: such names are quoted (which, in lower case,
    // names the same column as the schema's unquoted name would).
    static const QSet<QString> reservedHere = [] {
        QSet<QString> r;
        for (const char* w :
             {"all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "authorization", "binary",
              "both", "case", "cast", "check", "collate", "collation", "column", "concurrently", "constraint", "create",
              "cross", "current_catalog", "current_date", "current_role", "current_schema", "current_time",
              "current_timestamp", "current_user", "default", "deferrable", "desc", "distinct", "do", "else", "end",
              "except", "false", "fetch", "for", "foreign", "freeze", "from", "full", "grant", "group", "having", "ilike",
              "in", "initially", "inner", "intersect", "into", "is", "isnull", "join", "lateral", "leading", "left",
              "like", "limit", "localtime", "localtimestamp", "natural", "not", "notnull", "null", "offset", "on", "only",
              "or", "order", "outer", "overlaps", "placing", "primary", "references", "returning", "right", "select",
              "session_user", "similar", "some", "symmetric", "system_user", "table", "tablesample", "then", "to",
              "trailing", "true", "union", "unique", "user", "using", "variadic", "verbose", "when", "where", "window",
              "with"})
            r.insert(QString::fromLatin1(w));
        return r;
    }();
    return !reservedHere.contains(s);
}

// The server's clock to the second, local time, as dates are kept.
QString localNow(bool pg) {
    return pg ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now','localtime')");
}

QString quoteIdent(QStringView id) {
    QString out;
    out.reserve(id.size() + 2);
    out.append(u'"');
    for (QChar c : id) {
        out.append(c);
        if (c == u'"')
            out.append(u'"');
    }
    out.append(u'"');
    return out;
}

QString quoteString(QStringView v) {
    QString out;
    out.reserve(v.size() + 2);
    out.append(u'\'');
    for (QChar c : v) {
        out.append(c);
        if (c == u'\'')
            out.append(u'\'');
    }
    out.append(u'\'');
    return out;
}

QString rtrimmed(QStringView v) {
    qsizetype n = v.size();
    while (n > 0 && v[n - 1] == u' ')
        --n;
    return v.left(n).toString();
}

} // namespace sql::detail::tr

namespace sql::detail {

std::vector<Unit> translateBatch(const QString& tsql, Engine engine, const ColumnTraits& columns) {
    using tr::Translator;
    using tr::Unsupported;
    const QString engineLabel = engine == Engine::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    try {
        Translator tr(tsql, engine, columns);
        return tr.run();
    } catch (const Unsupported& u) {
        throw TranslationError(QStringLiteral("Construcción SQL no soportada en %1: %2").arg(engineLabel, u.construct));
    } catch (const lex::Unterminated& u) {
        throw TranslationError(
            QStringLiteral("Construcción SQL no soportada en %1: %2").arg(engineLabel, QString::fromUtf8(u.what)));
    }
}

} // namespace sql::detail
