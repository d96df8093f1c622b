#include "exchange/conteos.h"

#include "exchange/mapa_textos.h"

#include "counts/diferencia.h"
#include "counts/planilla.h"
#include "db/quoting.h"
#include "platform/ado/command.h"
#include "platform/companion/utiles.h"

#include <QStringList>

#include <bit>
#include <cmath>
#include <initializer_list>
#include <unordered_map>

namespace exchange {

namespace {

// Codes compared as the server compares them: case and trailing blanks ignored.
QString claveLineaConteo(const QString& codigo) {
    qsizetype n = codigo.size();
    while (n > 0 && codigo[n - 1] == QLatin1Char(' '))
        --n;
    return n == codigo.size() ? codigo.toUpper() : codigo.left(n).toUpper();
}

// A sheet line as stored, with what a count added to it needs.
struct LineaPlanilla {
    long id = 0;
    double stock = 0, conteo1 = 0, conteo2 = 0, diferencia = 0;
};

// The sheet's lines by article (the first line of an article when it has
// more than one, as the store takes it), read in one statement; with their
// stock, counts and difference when `conConteos`, else only their IDs. The
// lowest ID is kept here rather than asked of the engine, which would sort
// the whole sheet for it.
MapaTextos<LineaPlanilla> lineasDePlanilla(ado::Connection& cn, qint32 planilla, bool conConteos, size_t reserva = 0) {
    MapaTextos<LineaPlanilla> r;
    r.reserve(reserva);
    ado::Recordset rs = cn.Execute(QStringLiteral("SELECT ID, IDARTICULO%1 FROM PL_CONTARIOS WHERE IDINVENTARIO = %2")
                                       .arg(conConteos ? QStringLiteral(", STOCK, CONTEO1, CONTEO2, DIFERENCIA") : QString())
                                       .arg(planilla));
    const auto numero = [&](int campo) {
        const vb::Value v = rs.Fields(campo).Value();
        return v.isNull() ? 0.0 : v.toDouble();
    };
    while (!rs.Eof()) {
        LineaPlanilla l;
        l.id = rs.Fields(0).Value().toLong();
        if (conConteos)
            l = LineaPlanilla{l.id, numero(2), numero(3), numero(4), numero(5)};
        const auto [it, primera] = r.try_emplace(claveLineaConteo(rs.Fields(1).Value().text()), l);
        if (!primera && l.id < it->second.id)
            it->second = l;
        rs.MoveNext();
    }
    rs.Close();
    return r;
}


// Refuses a line whose count or difference would go beyond what a sheet takes.
void compruebaRango(size_t indice, std::initializer_list<double> valores) {
    for (const double v : valores)
        if (!(std::abs(v) < kLimiteConteo))
            throw ConteoFueraDeRango(indice, v);
}

// New lines go in a few rows per statement with bound values: one text
// per row count, so the engine prepares it once and runs it again and
// again. 250 rows of 8 values stay under the 2,100 parameters SQL Server
// takes in one statement.
constexpr int FilasPorInsercionConteo = 250;
constexpr int ValoresPorFilaConteo = 8;

QString sentenciaInsercionConteo(int filas) {
    QString sql = QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                 "DIFERENCIA, COSTO) VALUES ");
    for (int i = 0; i < filas; ++i)
        sql += i == 0 ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?)");
    return sql;
}

} // namespace

std::vector<LineaGuardada> CountSinkPlanilla::guardaOSuma(const std::vector<ConteoImportado>& conteos,
                                                          const StockLineasNuevas& stock) {
    std::vector<LineaGuardada> ids(conteos.size());
    if (conteos.empty())
        return ids;
    ado::Connection& cn = base_.gCnn;
    const vexalon2::Utiles u;
    const qint32 planilla = conteos.front().planilla;
    MapaTextos<LineaPlanilla> lineas = lineasDePlanilla(cn, planilla, true);
    // Numbers go as the text a literal would have been, so every engine
    // converts them to its column exactly as before; counts, stocks and
    // costs repeat, so each number's text is made once.
    std::unordered_map<quint64, vb::Value> textosNumero;
    auto numero = [&](double v) -> const vb::Value& {
        const quint64 bits = std::bit_cast<quint64>(v);   // 0 and -0 apart
        auto it = textosNumero.find(bits);
        if (it == textosNumero.end())
            it = textosNumero.emplace(bits, vb::Value(db::sqlNumberText(v))).first;
        return it->second;
    };
    std::vector<vb::Value> valores;
    valores.reserve(size_t(FilasPorInsercionConteo * ValoresPorFilaConteo));
    ado::Command insercion;
    insercion.setActiveConnection(cn);
    auto insertaFilas = [&] {
        if (valores.empty())
            return;
        const int filas = int(valores.size() / ValoresPorFilaConteo);
        if (insercion.CommandText().isEmpty() || filas != FilasPorInsercionConteo)
            insercion.setCommandText(sentenciaInsercionConteo(filas));
        insercion.Execute(nullptr, valores, ado::adExecuteNoRecords);
        valores.clear();
    };
    // A count for a line the sheet holds is added to the line as read (and
    // as left by an earlier count of this call), by the store's own merge,
    // and written back by ID through one prepared statement.
    ado::Command actualizacion;
    actualizacion.setActiveConnection(cn);
    actualizacion.setCommandText(
        QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = ?, CONTEO2 = ?, DIFERENCIA = ? WHERE ID = ?"));
    std::vector<vb::Value> valoresLinea(4);
    // Each count's stored article code and key, made once.
    std::vector<QString> articulos(conteos.size()), claves(conteos.size());
    for (size_t i = 0; i < conteos.size(); ++i) {
        articulos[i] = u.CompletaCodigo(conteos[i].articulo.trimmed(), 25);
        claves[i] = claveLineaConteo(articulos[i]);
    }
    // The stock of every line the sheet lacks, read at once before any
    // line is written.
    std::vector<double> saldos(conteos.size(), 0.0);
    if (stock) {
        std::vector<size_t> faltan;
        std::vector<counts::Planilla::ArticuloDeStock> pedidas;
        faltan.reserve(conteos.size());
        pedidas.reserve(conteos.size());
        for (size_t i = 0; i < conteos.size(); ++i) {
            const ConteoImportado& c = conteos[i];
            if (lineas.find(claves[i]) != lineas.end())
                continue;
            faltan.push_back(i);
            pedidas.push_back({c.articulo.trimmed(), c.unidad});
        }
        if (!pedidas.empty()) {
            const std::vector<double> leidos = stock(pedidas);
            for (size_t k = 0; k < faltan.size() && k < leidos.size(); ++k)
                saldos[faltan[k]] = leidos[k];
        }
    } else {
        for (size_t i = 0; i < conteos.size(); ++i)
            saldos[i] = conteos[i].stock;
    }
    // The new lines, with their articles' keys for finding their IDs.
    std::vector<std::pair<size_t, QString>> nuevas;
    for (size_t i = 0; i < conteos.size(); ++i) {
        const ConteoImportado& c = conteos[i];
        const QString& articulo = articulos[i];
        QString& clave = claves[i];
        const auto linea = lineas.find(clave);
        if (linea != lineas.end()) {
            LineaPlanilla& l = linea->second;
            counts::ResultadoConteo r;
            r.id = l.id;
            r.stock = l.stock;
            r.conteo1 = l.conteo1;
            r.conteo2 = l.conteo2;
            r.diferencia = l.diferencia;
            counts::sumaALinea(r, c.cantidad, c.conteo1, false);
            compruebaRango(i, {c.conteo1 ? r.conteo1 : r.conteo2, r.diferencia});
            valoresLinea[0] = vb::Value(r.conteo1);
            valoresLinea[1] = vb::Value(r.conteo2);
            valoresLinea[2] = vb::Value(r.diferencia);
            valoresLinea[3] = vb::Value(qint64(r.id));
            actualizacion.Execute(nullptr, valoresLinea, ado::adExecuteNoRecords);
            l.conteo1 = r.conteo1;
            l.conteo2 = r.conteo2;
            l.diferencia = r.diferencia;
            ids[i] = LineaGuardada{l.id, r.conteo1, r.conteo2, r.diferencia, l.stock};
            continue;
        }
        nuevas.emplace_back(i, std::move(clave));
        // Four decimals, as a line typed in the grid takes it.
        const double saldo = counts::redondeaPlanilla(saldos[i]);
        const double conteo1 = counts::redondeaPlanilla(c.conteo1 ? c.cantidad : 0);
        const double conteo2 = counts::redondeaPlanilla(c.conteo1 ? 0 : c.cantidad);
        const double diferencia = counts::diferenciaLinea(conteo1, conteo2, saldo);
        compruebaRango(i, {conteo1, conteo2, diferencia});
        ids[i] = LineaGuardada{0, conteo1, conteo2, diferencia, saldo};
        valores.emplace_back(planilla);
        valores.emplace_back(articulo);
        valores.emplace_back(c.unidad);
        for (double v : {saldo, conteo1, conteo2, diferencia, c.costo})
            valores.push_back(numero(v));
        if (valores.size() >= size_t(FilasPorInsercionConteo * ValoresPorFilaConteo))
            insertaFilas();
    }
    insertaFilas();
    if (nuevas.empty())
        return ids;
    // The new lines' IDs. Each new line holds its code exactly as written
    // above, and the sheet had no line of its article: the sheet's rows are
    // matched by that text, with no key made per row.
    MapaTextos<size_t> porCodigo;
    porCodigo.reserve(nuevas.size());
    for (const auto& [i, clave] : nuevas)
        porCodigo.emplace(articulos[i], i);
    size_t halladas = 0;
    {
        ado::Recordset rs =
            cn.Execute(QStringLiteral("SELECT ID, IDARTICULO FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(planilla));
        for (; !rs.Eof(); rs.MoveNext()) {
            const auto it = porCodigo.find(rs.Fields(1).Value().text());
            if (it == porCodigo.end())
                continue;
            const long id = rs.Fields(0).Value().toLong();
            LineaGuardada& g = ids[it->second];
            if (g.id == 0)
                ++halladas;
            if (g.id == 0 || id < g.id)
                g.id = id;
        }
        rs.Close();
    }
    if (halladas == nuevas.size())
        return ids;
    // A code the engine gave back otherwise: by the key, as the store compares.
    lineas = lineasDePlanilla(cn, planilla, false, lineas.size() + nuevas.size());
    for (const auto& [i, clave] : nuevas) {
        const auto linea = lineas.find(clave);
        ids[i].id = linea == lineas.end() ? 0 : linea->second.id;
    }
    return ids;
}

} // namespace exchange
