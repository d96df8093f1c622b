#pragma once
// Stored procedures on engines that have none of the suite's procedures: an
// EXEC (or a command of type stored procedure) runs the C++ handler
// registered under the procedure's name. Names are compared without case and
// without an owner prefix ("dbo.ABM_Inventarios" is "abm_inventarios").
// An EXEC of a name with no handler fails as the server did: native error
// 2812 "Could not find stored procedure '…'.".
#include "platform/ado/recordset.h"
#include "platform/vb/value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace ado {

class Connection;

// The arguments of one call, as the caller wrote them.
struct ProcedureArgs {
    std::vector<vb::Value> values;
    QStringList names;   // "@name" for named arguments, empty text for positional ones

    int count() const { return int(values.size()); }
    // The argument given by name (case-blind, '@' optional) when there is
    // one, else the positional argument `index`; Empty when neither exists.
    vb::Value value(int index, const QString& name = {}) const;
};

struct ProcedureResult {
    std::optional<Recordset> recordset;   // the result set the procedure returns, if any
    long recordsAffected = -1;
};

// A handler runs its statements on the connection it is given (inside the
// caller's transaction, when there is one). An error it raises is the
// procedure's error: what the connection's Errors collection holds then is
// what the caller sees.
using ProcedureHandler = std::function<ProcedureResult(Connection& connection, const ProcedureArgs& args)>;

// Registers (or replaces) the handler of a procedure name.
void registerProcedure(const QString& name, ProcedureHandler handler);
void unregisterProcedure(const QString& name);

namespace detail {
// The handler of a name, or null. The name may carry an owner prefix and brackets.
const ProcedureHandler* findProcedure(const QString& name);
QString procedureKey(const QString& name);
} // namespace detail

} // namespace ado
