// The suite's stored procedures that this program calls, written once here so
// that SQLite and PostgreSQL answer them as the suite's SQL Server schema
// does. They are in the procedure table from the first lookup on.
#include "platform/ado/command.h"
#include "platform/ado/connection.h"
#include "platform/ado/procedures.h"
#include "platform/ado/types.h"

#include <vector>

namespace ado::detail {

namespace {

// sp1_getCfg @Campo: the setting's row of group "DATOS" (Valor, ValorAux), no
// row for a key it does not hold. The key comes blank-padded from a
// fixed-length parameter; the stored keys carry no trailing blanks.
ProcedureResult suiteSp1GetCfg(Connection& connection, const ProcedureArgs& args) {
    const QString campo = args.value(0, QStringLiteral("@Campo")).toString().trimmed();
    Command cmd;
    cmd.setActiveConnection(connection);
    cmd.setCommandText(QStringLiteral("SELECT VALOR AS Valor, VALORAUX AS ValorAux FROM TA_CONFIGURACION "
                                      "WHERE GRUPO = 'DATOS' AND CLAVE = ?"));
    cmd.Parameters().Append(cmd.CreateParameter(QStringLiteral("@Campo"), adVarChar, adParamInput, 100, campo));
    ProcedureResult result;
    result.recordset = cmd.Execute();
    return result;
}

} // namespace

std::vector<std::pair<QString, ProcedureHandler>> suiteProcedures() {
    return {{QStringLiteral("sp1_getCfg"), suiteSp1GetCfg}};
}

} // namespace ado::detail
