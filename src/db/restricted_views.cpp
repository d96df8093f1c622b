#include "db/restricted_views.h"

#include "platform/sql/lexer.h"

#include <QRegularExpression>

#include <algorithm>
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

// A protected table written with its owner before it ("dbo.", "[dbo].",
// "db.dbo.", "db..") is the same table: the name after the owner is
// rewritten when the owner stands where the bare name would be recognised,
// and is followed by what would follow the bare name. The delimiter after
// the name is only looked at, so a name right after it can match too.
QRegularExpression qualifiedName(const QString& table) {
    static const QString part = QStringLiteral(R"((?:\[[^\]\r\n]*\]|"[^"\r\n]*"|[A-Za-z_#][A-Za-z0-9_#$]*))");
    return QRegularExpression(QStringLiteral(R"(([ (,{])((?:%1\.(?:%1)?\.|%1\.))%2(?=[ .]))")
                                  .arg(part, QRegularExpression::escape(table)),
                              QRegularExpression::CaseInsensitiveOption);
}

void replaceQualified(QString& sql, const QString& table, const QRegularExpression& re, const QString& view,
                      int formCount) {
    if (!sql.contains(QLatin1Char('.') + table, Qt::CaseInsensitive))
        return;
    QString out;
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = re.globalMatch(sql);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QChar before = m.captured(1).front();
        const QChar after = sql.at(m.capturedEnd());
        const bool recognised = std::any_of(kForms.begin(), kForms.begin() + formCount, [&](const auto& f) {
            return before == QLatin1Char(f.first) && after == QLatin1Char(f.second);
        });
        if (!recognised)
            continue;
        out += QStringView(sql).mid(done, m.capturedEnd(2) - done);
        out += view;
        done = m.capturedEnd();
    }
    if (done == 0)
        return;
    out += QStringView(sql).mid(done);
    sql = out;
}

// One protected table: its restricted view and how many delimiter forms
// recognise it.
struct Protected {
    QString table;
    QString view;
    int forms;
    QRegularExpression qualified;
};

Protected protectedTable(const char* table, const char* view, int forms) {
    const QString t = QLatin1String(table);
    return {t, QLatin1String(view), forms, qualifiedName(t)};
}

void replaceTable(QString& sql, const Protected& p) {
    replaceForms(sql, p.table, p.view, p.forms);
    replaceQualified(sql, p.table, p.qualified, p.view, p.forms);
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
    static const Protected cuentas = protectedTable("MA_CUENTAS", "SS_MA_CUENTAS", 6);
    static const Protected depositos = protectedTable("V_TA_DEPOSITO", "SS_V_TA_DEPOSITO", 5);
    static const std::array<Protected, 5> others{{
        protectedTable("MV_ASIENTOS", "SS_MV_ASIENTOS", 5),
        protectedTable("V_TA_FAMILIAS", "SS_V_TA_FAMILIAS", 5),
        protectedTable("V_TA_CAJAS", "SS_V_TA_CAJAS", 5),
        protectedTable("AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO", 5),
        protectedTable("AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO", 5),
    }};
    replaceTable(out, cuentas);
    out.replace(kMarker + QStringLiteral("MA_CUENTAS"), QStringLiteral("MA_CUENTAS"), Qt::CaseInsensitive);
    if (!ctx.depotsUnrestricted)
        replaceTable(out, depositos);
    for (const Protected& p : others)
        replaceTable(out, p);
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
