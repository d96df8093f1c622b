/*
 * Binds the dialect layer's Oracle rewriting to this program's reading of dates, so that single
 * statements and whole scripts treat date literals alike.
 */
#include "db/oracle_dialect.h"

#include "db/connection_text.h"
#include "db/quoting.h"

namespace db {

namespace {

// Text that readDateText refuses gives no date; hasTime travels separately from the time itself.
std::optional<sql::OracleDate> oracleDateOf(const QString& text) {
    const std::optional<vb::Date> d = readDateText(text);
    if (!d)
        return std::nullopt;
    return sql::OracleDate{d->date(), d->time(), d->hasTime()};
}

} // namespace

QString ORACLE_Dicc(const QString& valor, const QString& gConnString) {
    if (!isOracleConnection(gConnString))
        return valor;
    return oracleRewrite(valor);
}

QString oracleRewrite(const QString& valor) { return sql::oracleRewrite(valor, oracleDateOf); }

OracleScript splitOracleScript(const QString& script) { return sql::splitOracleScript(script, oracleDateOf); }

} // namespace db
