#include "exchange/conteos.h"

#include "db/quoting.h"
#include "platform/companion/utiles.h"

#include <QStringList>

#include <map>

namespace exchange {

namespace {

// Codes compared as the server compares them: case and trailing blanks ignored.
QString claveLineaConteo(const QString& articulo) {
    QString k = articulo;
    while (!k.isEmpty() && k.back() == QLatin1Char(' '))
        k.chop(1);
    return k.toUpper();
}

// Line IDs of the sheet by article.
std::map<QString, long> lineasDePlanilla(ado::Connection& cn, qint32 planilla) {
    std::map<QString, long> r;
    ado::Recordset rs = cn.Execute(
        QStringLiteral("SELECT ID, IDARTICULO FROM PL_CONTARIOS WHERE IDINVENTARIO = %1 ORDER BY ID").arg(planilla));
    while (!rs.Eof()) {
        r.emplace(claveLineaConteo(rs.Fields(1).Value().text()), rs.Fields(0).Value().toLong());
        rs.MoveNext();
    }
    rs.Close();
    return r;
}

} // namespace

std::vector<long> CountSinkPlContarios::guardaOSuma(const std::vector<ConteoImportado>& conteos) {
    std::vector<long> ids(conteos.size(), 0);
    if (conteos.empty())
        return ids;
    ado::Connection& cn = base_.gCnn;
    const vexalon2::Utiles u;
    const qint32 planilla = conteos.front().planilla;
    std::map<QString, long> lineas = lineasDePlanilla(cn, planilla);
    QStringList filas;
    auto insertaFilas = [&] {
        if (filas.isEmpty())
            return;
        cn.Execute(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, "
                                  "CONTEO2, DIFERENCIA, COSTO) VALUES ") +
                   filas.join(QStringLiteral(", ")));
        filas.clear();
    };
    bool nuevas = false;
    for (const ConteoImportado& c : conteos) {
        const QString articulo = u.CompletaCodigo(c.articulo.trimmed(), 25);
        const auto linea = lineas.find(claveLineaConteo(articulo));
        if (linea != lineas.end()) {
            const QString columna = c.conteo1 ? QStringLiteral("CONTEO1") : QStringLiteral("CONTEO2");
            cn.Execute(QStringLiteral("UPDATE PL_CONTARIOS SET %1 = COALESCE(%1, 0) + %2, DIFERENCIA = COALESCE(%1, "
                                      "0) + %2 - COALESCE(STOCK, 0) WHERE ID = %3")
                           .arg(columna, db::sqlNumberText(c.cantidad))
                           .arg(linea->second));
            continue;
        }
        nuevas = true;
        const double conteo1 = c.conteo1 ? c.cantidad : 0;
        const double conteo2 = c.conteo1 ? 0 : c.cantidad;
        filas << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(QString::number(planilla), db::quoteText(articulo), db::quoteText(c.unidad),
                          db::sqlNumberText(c.stock), db::sqlNumberText(conteo1), db::sqlNumberText(conteo2),
                          db::sqlNumberText(c.cantidad - c.stock), db::sqlNumberText(c.costo));
        if (filas.size() >= 200)
            insertaFilas();
    }
    insertaFilas();
    if (nuevas)
        lineas = lineasDePlanilla(cn, planilla);
    for (size_t i = 0; i < conteos.size(); ++i) {
        const auto linea = lineas.find(claveLineaConteo(u.CompletaCodigo(conteos[i].articulo.trimmed(), 25)));
        ids[i] = linea == lineas.end() ? 0 : linea->second;
    }
    return ids;
}

} // namespace exchange
