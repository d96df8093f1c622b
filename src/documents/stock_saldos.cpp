// Stock balances of one article by depot, lot, serial and storage position
// (STK_SERIES_Y_LOTES), and its stock in a unit and an equivalent unit.
#include "documents/clscmncptes.h"
#include "documents/posting_comun.h"

#include "app/settings.h"
#include "numbering/stock.h"
#include "platform/companion/globales.h"
#include "platform/vb/text.h"

namespace documents {

namespace {

// The word a caller passes in place of a depot, unit, lot, serial or position it does not want to
// filter by.
const QString kIgnorar = QStringLiteral("Ignorar");

bool ignorado(const QString& v) { return posting::igualesTexto(v, kIgnorar); }

// The sum of the balance query; 0 when it gives no row or a Null.
double saldoDe(db::DB_Dll& base, const QString& sql, const QString& rutina) {
    // Stays 0 unless the step below reads a row, so a failed query and an empty balance look the
    // same to the caller.
    double saldo = 0;
    ado::Recordset rs;
    core::runSteps({[&] {
                       posting::abreConsulta(base, sql, rs);
                       if (!rs.Eof())
                           saldo = posting::doble(posting::campoTexto(rs, QStringLiteral("SaldoStock")));
                   }},
                   posting::dialogoRutina(base, rutina));
    // Runs after the steps rather than inside them, so the recordset is also closed when the query
    // step raised an error.
    posting::cierraConsulta(base, rs);
    return saldo;
}

// Opens the balance query and ends inside its WHERE, so callers may only append " AND ..."
// conditions. The alias SaldoStock is the field saldoDe reads and must match it.
QString condicionArticulo(const QString& articulo) {
    return QStringLiteral(" SELECT SUM(CANTIDAD) AS SaldoStock FROM STK_SERIES_Y_LOTES ")
           + QStringLiteral(" WHERE IDARTICULO = ") + posting::textoSql(posting::codigoStock(articulo, 25));
}

// A depot as the caller gave it (not trimmed) in its four-character form.
QString depositoSaldo(const QString& deposito) {
    return vexalon2::gUtiles().CompletaCodigo(deposito, 4);
}

} // namespace

void ClsCmnCptes::ObtieneStockxEquiv(const QString& IdDeposito, const QString& IdArticulo, const QString& UdBase,
                                     const QString& udEquivBuscada, double& StockUdBase, double& StockEquiv) const {
    // Must come first: it sets StockUdBase, the quantity converted below.
    numbering::ControlStock(IdDeposito, IdArticulo, UdBase, StockUdBase);
    // With no equivalent unit asked for, the base stock is still returned and the equivalent one
    // is set to 0, so both outputs hold a value.
    if (udEquivBuscada.isEmpty()) {
        StockEquiv = 0;
        return;
    }
    // A local copy, so whatever the conversion does to the unit stays here and UdBase is
    // untouched.
    QString unidad = UdBase;
    StockEquiv = numbering::ConvierteCantidadxEquiv(IdArticulo, unidad, StockUdBase, udEquivBuscada);
}

double ClsCmnCptes::ObtieneStockLOTE(const QString& IdArticulo, const QString& IdDeposito, const QString& NroLote) const {
    QString sql = condicionArticulo(IdArticulo) + QStringLiteral(" AND IdDeposito = ")
                  + posting::textoSql(depositoSaldo(IdDeposito)) + QLatin1Char(' ');
    // An empty lot means the balance held without a lot, stored either as '' or as Null. It does
    // not mean all lots, unlike in ObtieneStock, where an empty lot adds no condition.
    if (NroLote.isEmpty())
        sql += QStringLiteral(" AND (NroLote = '' OR NROLOTE IS NULL)");
    else
        sql += QStringLiteral(" AND NroLote = ") + posting::textoSql(posting::codigoStock(NroLote, 25)) + QLatin1Char(' ');
    return saldoDe(db::gBaseDatos(), sql, QStringLiteral("ObtieneStockLOTE"));
}

// Works in two ways. With lot and serial both "Ignorar" it asks ControlStock for the depot's stock
// in a unit; otherwise it sums the balance rows that match the filters given. IdPosicion has no
// effect in the first way, nor IdUnidad in the second.
double ClsCmnCptes::ObtieneStock(const QString& IdArticulo, QString& IdDeposito, const QString& NroLote,
                                 const QString& NroSerie, const QString& IdPosicion, QString& IdUnidad) const {
    db::DB_Dll& base = db::gBaseDatos();
    if (ignorado(NroLote) && ignorado(NroSerie)) {
        // The depot, and the unit below, are written back to the caller's variables, so after the
        // call they hold the values the stock was taken with.
        if (ignorado(IdDeposito))
            IdDeposito = posting::codigoStock(app::Cfg(QStringLiteral("DepositoDefault")), 4);
        if (ignorado(IdUnidad))
            IdUnidad = posting::codigoStock(base.DatosTabla(QStringLiteral("v_ma_articulos"),
                                                            posting::codigoStock(IdArticulo, 25),
                                                            QStringLiteral("IdUnidad"), QStringLiteral("IdArticulo"))
                                                .text(),
                                            4);
        double saldo = 0;
        numbering::ControlStock(IdDeposito, IdArticulo, IdUnidad, saldo);
        return saldo;
    }
    bool usaSerie = false, usaLote = false;
    ado::Recordset rs;
    // The article's own settings are needed before the query is built, because they decide which
    // Null conditions close it.
    const core::StepsOutcome fin = core::runSteps(
        {[&] {
            posting::abreConsulta(base,
                                  QStringLiteral("SELECT USASERIE, USALOTE FROM V_MA_ARTICULOS WHERE IDARTICULO = ")
                                      + posting::textoSql(posting::codigoStock(IdArticulo, 25)) + QLatin1Char(' '),
                                  rs);
            // An unknown article is raised as an error, so it reaches the dialog instead of
            // passing for an article with no stock.
            if (rs.Eof())
                throw core::VbError(3021, QStringLiteral("El artículo no existe: ") + vb::Trim(IdArticulo));
            // A Null setting counts as not used.
            usaSerie = rs.Fields(QStringLiteral("USASERIE")).Value().isNull() ? false
                                                                              : rs.Fields(QStringLiteral("USASERIE")).Value().toBool();
            usaLote = rs.Fields(QStringLiteral("USALOTE")).Value().isNull() ? false
                                                                            : rs.Fields(QStringLiteral("USALOTE")).Value().toBool();
        }},
        posting::dialogoRutina(base, QStringLiteral("ObtieneStock")));
    posting::cierraConsulta(base, rs);
    // Leaving from the error dialog gives 0 without querying the balance.
    if (fin == core::StepsOutcome::Left)
        return 0;
    QString sql = condicionArticulo(IdArticulo);
    // A filter applies only when it is neither "Ignorar" nor blank. A blank serial with lot "L1"
    // therefore sums every serial of that lot, within the conditions added at the end.
    const auto usa = [](const QString& v) { return !ignorado(v) && !vb::Trim(v).isEmpty(); };
    if (usa(IdDeposito))
        sql += QStringLiteral(" AND IdDeposito = ") + posting::textoSql(depositoSaldo(IdDeposito)) + QLatin1Char(' ');
    if (usa(NroLote))
        sql += QStringLiteral(" AND NroLote = ") + posting::textoSql(posting::codigoStock(NroLote, 25)) + QLatin1Char(' ');
    if (usa(NroSerie))
        sql += QStringLiteral(" AND NroSerie = ") + posting::textoSql(posting::codigoStock(NroSerie, 25)) + QLatin1Char(' ');
    if (usa(IdPosicion))
        sql += QStringLiteral(" AND IdPosicion = ") + posting::textoSql(posting::codigoStock(IdPosicion, 15))
               + QLatin1Char(' ');
    // For an article that uses serials but not lots, only rows with a Null lot are summed, and the
    // next condition does the reverse. An article that uses both, or neither, gets no such
    // condition.
    if (usaSerie && !usaLote)
        sql += QStringLiteral(" AND NroLote is NULL ");
    if (usaLote && !usaSerie)
        sql += QStringLiteral(" AND NroSerie is NULL ");
    return saldoDe(base, sql, QStringLiteral("ObtieneStock"));
}

} // namespace documents
