#pragma once
// A suite database on one engine with stock movements written by the test,
// for the lot, serial and position dialogs.
#include "documentos_fixture.h"

#include "platform/controls/flexgrid.h"

namespace documentostest {

class LotesEnMotores : public DocumentosEnMotores {
protected:
    // One stock movement of `cant` units of the article (empty texts are Null).
    void movimiento(const QString& art, const QString& dep, const QString& pos, const QString& lote,
                    const QString& serie, double cant, const QString& unidad = QStringLiteral("UN")) {
        const auto nulo = [](const QString& v) { return v.isEmpty() ? QStringLiteral("NULL") : texto(v); };
        bd_.exec(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDDEPOSITO, IDPOSICION, IDARTICULO, NROLOTE, "
                                "NROSERIE, CANTIDAD, CANTIDADUD, IDUNIDADBASE) "
                                "VALUES ('AJP', '1', %1, %2, %3, %4, %5, %6, %6, %7)")
                     .arg(texto(dep), nulo(pos), texto(art), nulo(lote), nulo(serie))
                     .arg(cant)
                     .arg(texto(unidad)));
    }
    // The data rows of one column.
    static QStringList columna(ctl::FlexGrid& g, int c) {
        QStringList r;
        for (int f = 1; f < g.Rows(); ++f)
            r << g.TextMatrix(f, c);
        return r;
    }
};

} // namespace documentostest
