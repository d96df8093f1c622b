#pragma once
// The program writes SQL Server text. On an Oracle connection the database
// object rewrites one statement with ORACLE_Dicc and cuts a script into
// statements with splitOracleScript. The rewriting itself is the Oracle
// target of the dialect layer (platform/sql/oracle.h); these read the dates
// of literals as the database object reads them.
#include "platform/core/vberror.h"
#include "platform/sql/oracle.h"

#include <QString>

namespace db {

using sql::OracleScript;
using sql::OracleUnit;
constexpr long kGuardedStatementOnOracle = sql::kGuardedStatementOnOracle;

// `valor` unchanged unless the connection text opens Oracle (its provider is
// Oracle's); then oracleRewrite(valor).
QString ORACLE_Dicc(const QString& valor, const QString& gConnString);

// One statement in Oracle's dialect (see sql::oracleRewrite), a literal read
// as a date in the locale's day/month order or year-month-day.
QString oracleRewrite(const QString& valor);

// A script cut into units (see sql::splitOracleScript).
OracleScript splitOracleScript(const QString& script);

} // namespace db
