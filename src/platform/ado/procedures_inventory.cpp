// The suite's count-sheet procedures, for engines that have none of them:
//
//   ABM_InventariosCab op, sheet, 'yyyymmdd', depot, observations, finalised, ''
//       op "V": updates the sheet's header, or creates it (CONSOLIDADO 0, no
//       adjustment) when the number is new.
//   ABM_Inventarios op, sheet, article, unit, stock, count 1, count 2, cost
//       op "V": adds the line; op "M": rewrites stock, counts and cost of the
//       sheet's line of that article. The difference is always recomputed:
//       count minus stock, where the count is count 2 when it is not 0, else
//       count 1.
//   ABM_Inventarios_Delete id
//       removes the line with that ID.
//
// Every value is bound, never pasted into a statement. The statements run
// on the caller's connection, inside the caller's transaction when it holds
// one.
#include "platform/ado/command.h"
#include "platform/ado/procedures.h"
#include "platform/core/vberror.h"

#include <QDate>

namespace ado {

namespace {

[[noreturn]] void inventarioArgumentoInvalido(const QString& procedimiento, const QString& que) {
    throw core::VbError(core::hresult(0x80040E14),
                        QStringLiteral("%1: %2").arg(procedimiento, que), QStringLiteral("Servidor"));
}

long inventarioEjecuta(Connection& cn, const QString& sql, const std::vector<vb::Value>& valores) {
    Command cmd;
    cmd.setActiveConnection(cn);
    cmd.setCommandText(sql);
    long n = 0;
    cmd.Execute(&n, valores, adExecuteNoRecords);
    return n;
}

QString inventarioOperacion(const ProcedureArgs& args, const QString& procedimiento) {
    const QString op = args.value(0).text().trimmed().toUpper();
    if (op != QLatin1String("V") && op != QLatin1String("M"))
        inventarioArgumentoInvalido(procedimiento, QStringLiteral("operación desconocida '%1'").arg(op));
    return op;
}

qint64 inventarioNumero(const ProcedureArgs& args, int i, const QString& procedimiento) {
    bool ok = false;
    const qint64 n = args.value(i).text().trimmed().toLongLong(&ok);
    if (!ok)
        inventarioArgumentoInvalido(procedimiento, QStringLiteral("número inválido '%1'").arg(args.value(i).text()));
    return n;
}

double inventarioImporte(const vb::Value& v) {
    if (v.isNull() || v.isEmpty())
        return 0.0;
    bool ok = false;
    const double d = v.text().trimmed().toDouble(&ok);
    return ok ? d : v.toDouble();
}

ProcedureResult abmInventariosCab(Connection& cn, const ProcedureArgs& args) {
    const QString nombre = QStringLiteral("ABM_InventariosCab");
    inventarioOperacion(args, nombre);
    const qint64 planilla = inventarioNumero(args, 1, nombre);
    const QString texto = args.value(2).text().trimmed();
    const QDate fecha = QDate::fromString(texto, QStringLiteral("yyyyMMdd"));
    if (!fecha.isValid())
        inventarioArgumentoInvalido(nombre, QStringLiteral("fecha inválida '%1'").arg(texto));
    const vb::Value deposito(args.value(3).text());
    const vb::Value obs(args.value(4).text());
    const vb::Value finalizada(qint32(inventarioImporte(args.value(5)) != 0 ? 1 : 0));
    const vb::Value fechaValor{vb::Date(fecha)};
    ProcedureResult r;
    r.recordsAffected = inventarioEjecuta(
        cn,
        QStringLiteral("UPDATE PL_CONTARIOScab SET FECHA = ?, IDDEPOSITO = ?, OBSERVACIONES = ?, FINALIZADA = ? "
                       "WHERE IDINVENTARIO = ?"),
        {fechaValor, deposito, obs, finalizada, vb::Value(planilla)});
    if (r.recordsAffected <= 0)
        r.recordsAffected = inventarioEjecuta(
            cn,
            QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                           "CONSOLIDADO, AJUSTESTOCK) VALUES (?, ?, ?, ?, ?, 0, '')"),
            {vb::Value(planilla), fechaValor, deposito, obs, finalizada});
    return r;
}

ProcedureResult abmInventarios(Connection& cn, const ProcedureArgs& args) {
    const QString nombre = QStringLiteral("ABM_Inventarios");
    const QString op = inventarioOperacion(args, nombre);
    const qint64 planilla = inventarioNumero(args, 1, nombre);
    const vb::Value articulo(args.value(2).text());
    const vb::Value unidad(args.value(3).text());
    const double stock = inventarioImporte(args.value(4));
    const double conteo1 = inventarioImporte(args.value(5));
    const double conteo2 = inventarioImporte(args.value(6));
    const double costo = inventarioImporte(args.value(7));
    const double diferencia = (conteo2 != 0 ? conteo2 : conteo1) - stock;
    ProcedureResult r;
    if (op == QLatin1String("V")) {
        r.recordsAffected = inventarioEjecuta(
            cn,
            QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                           "DIFERENCIA, COSTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {vb::Value(planilla), articulo, unidad, vb::Value(stock), vb::Value(conteo1), vb::Value(conteo2),
             vb::Value(diferencia), vb::Value(costo)});
    } else {
        r.recordsAffected = inventarioEjecuta(
            cn,
            QStringLiteral("UPDATE PL_CONTARIOS SET IDUNIDAD = ?, STOCK = ?, CONTEO1 = ?, CONTEO2 = ?, DIFERENCIA = ?, "
                           "COSTO = ? WHERE IDINVENTARIO = ? AND IDARTICULO = ?"),
            {unidad, vb::Value(stock), vb::Value(conteo1), vb::Value(conteo2), vb::Value(diferencia),
             vb::Value(costo), vb::Value(planilla), articulo});
    }
    return r;
}

ProcedureResult abmInventariosDelete(Connection& cn, const ProcedureArgs& args) {
    const qint64 id = inventarioNumero(args, 0, QStringLiteral("ABM_Inventarios_Delete"));
    ProcedureResult r;
    r.recordsAffected = inventarioEjecuta(cn, QStringLiteral("DELETE FROM PL_CONTARIOS WHERE ID = ?"), {vb::Value(id)});
    return r;
}

} // namespace

namespace detail {

std::vector<std::pair<QString, ProcedureHandler>> inventoryProcedures() {
    return {{QStringLiteral("ABM_InventariosCab"), abmInventariosCab},
            {QStringLiteral("ABM_Inventarios"), abmInventarios},
            {QStringLiteral("ABM_Inventarios_Delete"), abmInventariosDelete}};
}

} // namespace detail

} // namespace ado
