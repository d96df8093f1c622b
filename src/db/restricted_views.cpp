#include "db/restricted_views.h"

#include <array>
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

} // namespace

QString removeAdminMarker(const QString& sql) {
    QString out = sql;
    out.replace(kMarker, QString(), Qt::CaseInsensitive);
    return out;
}

QString SS_TSinonimos(const QString& sql, const RestrictedViewContext& ctx) {
    if (ctx.esAdmin)
        return removeAdminMarker(sql);
    // Without confidentiality a text about the entries table is left whole.
    if (contains(sql, "MV_ASIENTOS") && !ctx.confidencialidadActiva)
        return removeAdminMarker(sql);

    QString out = sql;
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
    return removeAdminMarker(out);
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
