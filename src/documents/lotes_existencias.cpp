// The query mode of the serial, lot and size entry: the stock rows of the
// article in the depot, the earlier choice of the line, what the document's
// other lines already took, and the proposed distribution.
//
// Every row is matched by its full item (lot, character 255, serial), the
// form the acceptance writes; a row without serial is its lot followed by
// character 255, so lots and serials are matched alike.
#include "documents/lotes_series.h"
#include "documents/posting_comun.h"

#include "db/dbdll.h"
#include "platform/ado/recordset.h"
#include "platform/ado/types.h"
#include "platform/core/vberror.h"

namespace documents {

namespace {

constexpr int kExLote = 0, kExSerie = 1, kExStock = 2, kExCantidad = 3;
const QChar kMarcaItemStock = QChar(0xFF);

QString claveFilaStock(const ctl::FlexGrid& g, int fila) {
    return g.TextMatrix(fila, kExLote).trimmed() + kMarcaItemStock + g.TextMatrix(fila, kExSerie).trimmed();
}

// The first data row whose item equals `item` (case ignored); -1 when none.
int filaDeItemStock(const ctl::FlexGrid& g, const QString& item) {
    for (int f = 1; f < g.Rows(); ++f)
        if (claveFilaStock(g, f).compare(item.trimmed(), Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

void agregaFilaStock(ctl::FlexGrid& g, const QString& lote, const QString& serie, const QString& stock,
                const QString& cantidad) {
    const int f = g.Rows();
    g.setRows(f + 1);
    g.setTextMatrix(f, kExLote, lote);
    g.setTextMatrix(f, kExSerie, serie);
    g.setTextMatrix(f, kExStock, stock);
    g.setTextMatrix(f, kExCantidad, cantidad);
}

} // namespace

QString sqlStockSeriesLotes(const QString& articulo, const QString& deposito) {
    return QStringLiteral("SELECT * FROM STK_SERIES_Y_LOTES WHERE IdArticulo = ")
           + posting::textoSql(posting::codigoStock(articulo, 25)) + QStringLiteral(" AND CANTIDAD > 0  AND IDDEPOSITO = ")
           + posting::textoSql(deposito) + QStringLiteral(" ORDER BY NROLOTE, NROSERIE ");
}

void CargaLotesSeries::VerificaAnterioresConsulta() {
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    base.AbrirRecordset(sqlStockSeriesLotes(Articulo, Deposito), rs, nullptr, ado::adOpenForwardOnly,
                        ado::adLockReadOnly);
    if (rs.State() != ado::adStateOpen)
        return;   // the database object has told the user
    bool hayStock = false;
    while (!rs.Eof()) {
        hayStock = true;
        // Serial rows carry their lot and stock too, so the proposal and the
        // other lines' deduction work on them as on lots.
        agregaFilaStock(grilla_, posting::campoTexto(rs, QStringLiteral("NroLote")).trimmed(),
                   posting::campoTexto(rs, QStringLiteral("NroSerie")).trimmed(),
                   textoNumero(numeroCelda(posting::campoTexto(rs, QStringLiteral("Cantidad")))), QString());
        rs.MoveNext();
    }
    posting::cierraConsulta(base, rs);

    // Earlier items that are no longer in stock come back as rows of their
    // own, once each.
    QStringList anteriores;
    listas().DescomponeSerieLote(Lotes, anteriores);
    for (qsizetype i = 0; i + 1 < anteriores.size(); ++i) {
        const QString item = anteriores.at(i);
        if (item.isEmpty() || item == QString(kMarcaItemStock) || filaDeItemStock(grilla_, item) > 0)
            continue;
        const qsizetype marca = item.indexOf(kMarcaItemStock);
        agregaFilaStock(grilla_, marca < 0 ? item : item.left(marca), marca < 0 ? QString() : item.mid(marca + 1),
                   QStringLiteral("0"), QStringLiteral("0"));
    }
    if (!hayStock)
        return;
    grilla_.setRows(grilla_.Rows() + 1);
    if (Lotes.isEmpty())
        return;
    const qint32 items = listas().Cantidad_Series_Lotes(Lotes);
    for (int f = 1; f < grilla_.Rows(); ++f) {
        const qint32 pos = listas().Busca_Lotes_Series(Lotes, claveFilaStock(grilla_, f));
        const QString cantidad = pos >= 1 && pos <= items ? listas().ExtraeSerieLote(Series, qint16(std::min(pos, 32767)))
                                                          : QString();
        grilla_.setTextMatrix(f, kExCantidad, textoNumero(numeroCelda(cantidad)));
    }
}

void CargaLotesSeries::VerificaExistenciasEnGrilla() {
    if (!EsConsultaDeSerieLote)
        return;
    if (!LotesExistentes.isEmpty()) {
        QStringList items, cantidades;
        listas().DescomponeSerieLote(LotesExistentes, items);
        listas().DescomponeSerieLote(SeriesExistentes, cantidades);
        for (qsizetype i = 0; i + 1 < items.size(); ++i) {
            try {
                const double tomado = i < cantidades.size() ? numeroCelda(cantidades.at(i)) : 0.0;
                const int f = filaDeItemStock(grilla_, items.at(i));
                if (f > 0)
                    grilla_.setTextMatrix(f, kExStock,
                                          textoNumero(numeroCelda(grilla_.TextMatrix(f, kExStock)) - tomado));
            } catch (const core::VbError&) {
            }
        }
    }
    if (Lotes.isEmpty()) {
        for (int f = 1; f < grilla_.Rows(); ++f)
            grilla_.setTextMatrix(f, kExCantidad, QStringLiteral("0"));
        DistribuyeCantidad();
    }
}

void CargaLotesSeries::DistribuyeCantidad() {
    if (grilla_.Rows() > 1)
        repartoAutomatico(grilla_, kExStock, kExCantidad, Cantidad);
}

} // namespace documents
