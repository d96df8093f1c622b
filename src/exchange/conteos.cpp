#include "exchange/conteos.h"

#include "counts/planilla.h"
#include "db/quoting.h"
#include "platform/companion/utiles.h"

#include <QStringList>

#include <cmath>
#include <unordered_map>

namespace exchange {

namespace {

// Codes compared as the server compares them: case and trailing blanks ignored.
QString claveLineaConteo(const QString& articulo) {
    QString k = articulo;
    while (!k.isEmpty() && k.back() == QLatin1Char(' '))
        k.chop(1);
    return k.toUpper();
}

// Line IDs of the sheet by article (the first line of an article when it
// has more than one, as the store takes it).
std::unordered_map<QString, long> lineasDePlanilla(ado::Connection& cn, qint32 planilla) {
    std::unordered_map<QString, long> r;
    ado::Recordset rs = cn.Execute(
        QStringLiteral("SELECT ID, IDARTICULO FROM PL_CONTARIOS WHERE IDINVENTARIO = %1 ORDER BY ID").arg(planilla));
    while (!rs.Eof()) {
        r.emplace(claveLineaConteo(rs.Fields(1).Value().text()), rs.Fields(0).Value().toLong());
        rs.MoveNext();
    }
    rs.Close();
    return r;
}

double redondeaConteoImportado(double v) {
    return std::round(v * 10000.0) / 10000.0;
}

} // namespace

std::vector<LineaGuardada> CountSinkPlanilla::guardaOSuma(const std::vector<ConteoImportado>& conteos) {
    std::vector<LineaGuardada> ids(conteos.size());
    if (conteos.empty())
        return ids;
    ado::Connection& cn = base_.gCnn;
    const vexalon2::Utiles u;
    const qint32 planilla = conteos.front().planilla;
    std::unordered_map<QString, long> lineas = lineasDePlanilla(cn, planilla);
    QStringList filas;
    auto insertaFilas = [&] {
        if (filas.isEmpty())
            return;
        cn.Execute(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, "
                                  "CONTEO2, DIFERENCIA, COSTO) VALUES ") +
                       filas.join(QStringLiteral(", ")),
                   nullptr, ado::adExecuteNoRecords);
        filas.clear();
    };
    std::vector<size_t> nuevas;
    for (size_t i = 0; i < conteos.size(); ++i) {
        const ConteoImportado& c = conteos[i];
        const QString articulo = u.CompletaCodigo(c.articulo.trimmed(), 25);
        const auto linea = lineas.find(claveLineaConteo(articulo));
        if (linea != lineas.end()) {
            const counts::ResultadoConteo r = counts::SumaConteo(
                cn, planilla, counts::ConteoArticulo{articulo, c.unidad, c.stock, c.cantidad, c.costo}, c.conteo1,
                false);
            ids[i] = LineaGuardada{long(r.id), r.conteo1, r.conteo2, r.diferencia};
            continue;
        }
        nuevas.push_back(i);
        const double conteo1 = redondeaConteoImportado(c.conteo1 ? c.cantidad : 0);
        const double conteo2 = redondeaConteoImportado(c.conteo1 ? 0 : c.cantidad);
        const double diferencia = redondeaConteoImportado((conteo2 != 0 ? conteo2 : conteo1) - c.stock);
        ids[i] = LineaGuardada{0, conteo1, conteo2, diferencia};
        filas << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(QString::number(planilla), db::quoteText(articulo), db::quoteText(c.unidad),
                          db::sqlNumberText(c.stock), db::sqlNumberText(conteo1), db::sqlNumberText(conteo2),
                          db::sqlNumberText(diferencia), db::sqlNumberText(c.costo));
        if (filas.size() >= 500)
            insertaFilas();
    }
    insertaFilas();
    if (nuevas.empty())
        return ids;
    lineas = lineasDePlanilla(cn, planilla);
    for (size_t i : nuevas) {
        const auto linea = lineas.find(claveLineaConteo(u.CompletaCodigo(conteos[i].articulo.trimmed(), 25)));
        ids[i].id = linea == lineas.end() ? 0 : linea->second;
    }
    return ids;
}

} // namespace exchange
