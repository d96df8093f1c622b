#include "exchange/conteos.h"

#include "db/quoting.h"
#include "platform/companion/utiles.h"

namespace exchange {

long CountSinkPlContarios::guardaOSuma(const ConteoImportado& c) {
    ado::Connection& cn = base_.gCnn;
    const QString articulo = db::quoteText(vexalon2::Utiles().CompletaCodigo(c.articulo.trimmed(), 25));
    const QString planilla = QString::number(c.planilla);
    const QString donde = QStringLiteral(" WHERE IDINVENTARIO = %1 AND IDARTICULO = %2").arg(planilla, articulo);
    const QString columna = c.conteo1 ? QStringLiteral("CONTEO1") : QStringLiteral("CONTEO2");
    ado::Recordset rs = cn.Execute(QStringLiteral("SELECT ID FROM PL_CONTARIOS") + donde);
    if (!rs.Eof()) {
        const long id = rs.Fields(0).Value().toLong();
        rs.Close();
        cn.Execute(QStringLiteral("UPDATE PL_CONTARIOS SET %1 = COALESCE(%1, 0) + %2, DIFERENCIA = COALESCE(%1, 0) + %2 - "
                                  "COALESCE(STOCK, 0) WHERE ID = %3")
                       .arg(columna, db::sqlNumberText(c.cantidad))
                       .arg(id));
        return id;
    }
    rs.Close();
    const double conteo1 = c.conteo1 ? c.cantidad : 0;
    const double conteo2 = c.conteo1 ? 0 : c.cantidad;
    cn.Execute(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                              "DIFERENCIA, COSTO) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                   .arg(planilla, articulo, db::quoteText(c.unidad), db::sqlNumberText(c.stock),
                        db::sqlNumberText(conteo1), db::sqlNumberText(conteo2),
                        db::sqlNumberText(c.cantidad - c.stock), db::sqlNumberText(c.costo)));
    rs = cn.Execute(QStringLiteral("SELECT MAX(ID) FROM PL_CONTARIOS") + donde);
    const long id = rs.Eof() ? 0 : rs.Fields(0).Value().toLong();
    rs.Close();
    return id;
}

} // namespace exchange
