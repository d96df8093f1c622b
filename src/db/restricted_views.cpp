#include "db/restricted_views.h"

#include "platform/sql/lexer.h"

#include <QRegularExpression>

#include <array>
#include <functional>
#include <utility>

namespace db {

namespace {

const QString kMarker = QStringLiteral("@Admin_");

// Delimiters around a recognised table name, in the order they are applied.
// The sixth form belongs to the accounts table alone.
constexpr std::array<std::pair<char, char>, 6> kForms{{
    {' ', ' '}, {'(', ' '}, {' ', '.'}, {'(', '.'}, {',', '.'}, {'{', '.'},
}};

void replaceForms(QString& sql, const QString& table, const QString& view, int formCount) {
    for (int i = 0; i < formCount; ++i) {
        const QChar before = QLatin1Char(kForms[i].first);
        const QChar after = QLatin1Char(kForms[i].second);
        sql.replace(before + table + after, before + view + after, Qt::CaseInsensitive);
    }
}

bool contains(const QString& text, const char* what) {
    return text.contains(QLatin1String(what), Qt::CaseInsensitive);
}

// A literal whose text defines a view is SQL run later, not data.
bool definesView(const QString& value) {
    static const QRegularExpression re(QStringLiteral("^\\s*(CREATE|ALTER)\\s+VIEW\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(value).hasMatch();
}

using Rewrite = std::function<void(QString& code)>;

// Applies `rewrite` to the statement's own text: everything outside string
// literals, and the text of literals that define a view (as SQL, quotes
// doubled again after). Other literals are values and stay as they are.
// A text whose literal or comment never closes is rewritten whole: the
// server refuses it anyway, and a name is never let through unrewritten.
QString onCode(const QString& sql, const Rewrite& rewrite) {
    std::vector<sql::lex::Token> tokens;
    try {
        tokens = sql::lex::tokenize(sql);
    } catch (const sql::lex::Unterminated&) {
        QString out = sql;
        rewrite(out);
        return out;
    }
    QString out;
    out.reserve(sql.size() + 16);
    QString code;
    auto flush = [&] {
        if (code.isEmpty())
            return;
        rewrite(code);
        out += code;
        code.clear();
    };
    for (const sql::lex::Token& t : tokens) {
        const QStringView text = QStringView(sql).mid(t.pos, t.len);
        if (t.kind != sql::lex::Kind::String && t.kind != sql::lex::Kind::NString) {
            code += text;
            continue;
        }
        flush();
        const QString value = sql::lex::stringValue(sql, t);
        if (!definesView(value)) {
            out += text;
            continue;
        }
        if (t.kind == sql::lex::Kind::NString)
            out += text.first(1);
        out += QLatin1Char('\'');
        out += onCode(value, rewrite).replace(QLatin1Char('\''), QLatin1String("''"));
        out += QLatin1Char('\'');
    }
    flush();
    return out;
}

// Whether the statement's own text (not its values) names `what`.
bool codeContains(const QString& sql, const char* what) {
    bool found = false;
    onCode(sql, [&](QString& code) { found = found || contains(code, what); });
    return found;
}

void removeMarker(QString& code) { code.replace(kMarker, QString(), Qt::CaseInsensitive); }

// The tables of restricted users replaced by their views, in a stretch of
// the statement's own text.
void restrict(QString& out, const RestrictedViewContext& ctx) {
    replaceForms(out, QStringLiteral("MA_CUENTAS"), QStringLiteral("SS_MA_CUENTAS"), 6);
    out.replace(kMarker + QStringLiteral("MA_CUENTAS"), QStringLiteral("MA_CUENTAS"),
                Qt::CaseInsensitive);
    if (!ctx.depotsUnrestricted)
        replaceForms(out, QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("SS_V_TA_DEPOSITO"), 5);
    static const std::array<std::pair<const char*, const char*>, 5> others{{
        {"MV_ASIENTOS", "SS_MV_ASIENTOS"},
        {"V_TA_FAMILIAS", "SS_V_TA_FAMILIAS"},
        {"V_TA_CAJAS", "SS_V_TA_CAJAS"},
        {"AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO"},
        {"AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO"},
    }};
    for (const auto& [table, view] : others)
        replaceForms(out, QLatin1String(table), QLatin1String(view), 5);
    removeMarker(out);
}


} // namespace

QString removeAdminMarker(const QString& sql) {
    return onCode(sql, removeMarker);
}

QString SS_TSinonimos(const QString& sql, const RestrictedViewContext& ctx) {
    if (ctx.esAdmin)
        return removeAdminMarker(sql);
    // Without confidentiality a text about the entries table is left whole.
    if (!ctx.confidencialidadActiva && codeContains(sql, "MV_ASIENTOS"))
        return removeAdminMarker(sql);
    return onCode(sql, [&ctx](QString& out) { restrict(out, ctx); });
}

QString rewriteForExecution(const QString& sql, const RestrictedViewContext& ctx) {
    if (contains(sql, "DROP") && contains(sql, "CREATE") && !contains(sql, "DELETE")
        && !contains(sql, "@ADMIN_"))
        return SS_TSinonimos(sql, ctx);
    return removeAdminMarker(sql);
}

QString EsSentenciaControl(const QString& sql) {
    if (contains(sql, "SET NOCOUNT") || contains(sql, "IF NOT EXIST"))
        return QString();
    return sql;
}

} // namespace db
