// Counts imported into a sheet that already holds the articles' lines (a
// loaded sheet, or one counted before): each count is added to its line's
// column and the difference recomputed, as the store does for one article.
#include "counts/planilla.h"
#include "exchange/conteos.h"
#include "exchange/importacion.h"
#include "intercambio_fixture.h"

#include "platform/companion/utiles.h"

#include <algorithm>
#include <tuple>

namespace {

using exchange::ConteoImportado;
using exchange::FilaGrilla;
using exchange::InformeImportacion;
using exchange::LineaGuardada;
namespace col = exchange::colgrilla;

class SumaALineas : public intercambiotest::EnMotoresIntercambio {
protected:
    void SetUp() override {
        intercambiotest::EnMotoresIntercambio::SetUp();
        if (!listo())
            return;
        bd_.exec(QStringLiteral(
            "INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO) VALUES (12, {d '2020-01-01'}, '   1')"));
    }
    static QString guardado(const QString& codigo) { return vexalon2::Utiles().CompletaCodigo(codigo, 25); }
    long linea(const QString& articulo, const QString& stock, const QString& c1, const QString& c2, const QString& dif,
               int planilla = 12) {
        bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                "DIFERENCIA, COSTO) VALUES (%6, %1, 'UN', %2, %3, %4, %5, 1)")
                     .arg(q(articulo), stock, c1, c2, dif).arg(planilla));
        return long(numero(QStringLiteral("SELECT MAX(ID) FROM PL_CONTARIOS")));
    }
    // The lines as stored: count 1, count 2, difference (NULL read as 0).
    std::vector<std::tuple<double, double, double>> lineas(const std::vector<long>& ids) const {
        std::vector<std::tuple<double, double, double>> r;
        for (long id : ids)
            r.emplace_back(campo(id, "COALESCE(CONTEO1, 0)"), campo(id, "COALESCE(CONTEO2, 0)"),
                           campo(id, "COALESCE(DIFERENCIA, 0)"));
        return r;
    }
    long cuentaLineas() const { return long(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS"))); }
    double campo(long id, const char* c) const {
        return numero(QStringLiteral("SELECT %1 FROM PL_CONTARIOS WHERE ID = %2").arg(QString::fromLatin1(c)).arg(id));
    }
};

// The whole call against the store's merge of one article at a time, on the
// same lines: what is returned and what is stored must agree, including a
// sum of 0 (the difference still the count less the stock), NULL counts, an article
// the call brings twice, and an article with two lines (the first one counts).
TEST_P(SumaALineas, IgualQueLaSumaDeUnArticuloPorVez) {
    if (!listo())
        return;
    // The same lines on sheets 12 and 13: one takes the whole call, the
    // other the store's merge article by article.
    bd_.exec(QStringLiteral(
        "INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO) VALUES (13, {d '2020-01-01'}, '   1')"));
    // Article, stock, count 1, count 2, difference as stored.
    const char* const fijas[][5] = {
        {"A1", "10", "4", "0", "-6"},      {"A2", "5", "NULL", "NULL", "NULL"}, {"A3", "3", "0", "0", "-3"},
        {"A4", "2", "1", "7", "5"},        {"A5", "1", "0", "0", "-1"},         {"A5", "1", "0", "0", "-1"},
        {"779", "8", "2", "0", "-6"},
    };
    std::vector<long> ids[2];
    for (int h = 0; h < 2; ++h)
        for (const auto& f : fijas)
            ids[h].push_back(linea(guardado(QString::fromLatin1(f[0])), QString::fromLatin1(f[1]),
                                   QString::fromLatin1(f[2]), QString::fromLatin1(f[3]), QString::fromLatin1(f[4]),
                                   12 + h));

    struct Caso {
        const char* articulo;
        bool conteo1;
        double cantidad;
    };
    const Caso casos[] = {
        {"A1", true, 2.5},       // added to count 1
        {"A2", true, 0},         // zero on NULL counts: the difference follows the stock
        {"A3", false, 1.1},      // count 2, twice in the call: the second sees the first
        {"A1", false, 3},        // count 2 wins the difference over count 1
        {"A3", false, 2.2},
        {"A4", false, -7},       // back to 0 in count 2: count 1 less the stock
        {"a5 ", true, 4},        // case and trailing blanks ignored; the first line only
        {"779", true, 0.00004},  // numeric code right-aligned; rounding to 4 decimals
    };
    std::vector<ConteoImportado> conteos;
    for (const Caso& c : casos) {
        ConteoImportado ci;
        ci.planilla = 12;
        ci.articulo = QString::fromLatin1(c.articulo);
        ci.unidad = QStringLiteral("UN");
        ci.stock = 99;   // the line's own stock counts, not this one
        ci.costo = 1;
        ci.conteo1 = c.conteo1;
        ci.cantidad = c.cantidad;
        conteos.push_back(ci);
    }
    ado::Connection& cn = db::gBaseDatos().gCnn;

    cn.BeginTrans();
    exchange::CountSinkPlanilla sink;
    const std::vector<LineaGuardada> nuevas = sink.guardaOSuma(conteos, {});
    cn.CommitTrans();
    cn.BeginTrans();
    std::vector<counts::ResultadoConteo> viejas;
    for (const ConteoImportado& c : conteos)
        viejas.push_back(counts::SumaConteo(
            cn, 13, counts::ConteoArticulo{c.articulo, c.unidad, c.stock, c.cantidad, c.costo}, c.conteo1, false));
    cn.CommitTrans();

    ASSERT_EQ(nuevas.size(), viejas.size());
    auto posicion = [&](long id, int h) { return std::find(ids[h].begin(), ids[h].end(), id) - ids[h].begin(); };
    for (size_t i = 0; i < nuevas.size(); ++i) {
        SCOPED_TRACE(casos[i].articulo);
        EXPECT_TRUE(viejas[i].sumado);
        EXPECT_EQ(posicion(nuevas[i].id, 0), posicion(long(viejas[i].id), 1));
        EXPECT_EQ(nuevas[i].conteo1, viejas[i].conteo1);
        EXPECT_EQ(nuevas[i].conteo2, viejas[i].conteo2);
        EXPECT_EQ(nuevas[i].diferencia, viejas[i].diferencia);
    }
    using L = std::tuple<double, double, double>;
    const std::vector<L> guardadasNuevas = lineas(ids[0]), guardadasViejas = lineas(ids[1]);
    EXPECT_EQ(guardadasNuevas, guardadasViejas);
    EXPECT_EQ(cuentaLineas(), 14);

    // And the values themselves, as a clerk would work them out.
    const std::vector<L> esperadas{L{6.5, 3, -7}, L{0, 0, -5}, L{0, 3.3, 0.3}, L{1, 0, -1},
                                   L{4, 0, 3},    L{0, 0, -1}, L{2, 0, -6}};
    EXPECT_EQ(guardadasNuevas, esperadas);
    EXPECT_EQ(nuevas[0].id, ids[0][0]);
    EXPECT_EQ(nuevas[0].diferencia, -3.5);   // before count 2 came
    EXPECT_EQ(nuevas[2].conteo2, 1.1);
    EXPECT_EQ(nuevas[6].id, ids[0][4]);
    EXPECT_EQ(nuevas[7].conteo1, 2);
}

// A collector file into a loaded sheet, in count 1 and then count 2: the
// scans of one article summed and added to its line, a zero scan changing
// nothing, an article the sheet lacks getting a new line; the grid shows
// the lines as stored.
TEST_P(SumaALineas, ArchivoSobreUnaPlanillaCargada) {
    if (!listo())
        return;
    articulo(QStringLiteral("A1"), guardado(QStringLiteral("1234567890128")), QString(), QStringLiteral("JABON"),
             QStringLiteral("10"), QStringLiteral(", IDUNIDAD"), QStringLiteral(", 'UN'"));
    articulo(QStringLiteral("A2"), guardado(QStringLiteral("7791234567898")), QString(), QStringLiteral("ARROZ"),
             QStringLiteral("5"), QStringLiteral(", IDUNIDAD"), QStringLiteral(", 'UN'"));
    articulo(QStringLiteral("A3"), guardado(QStringLiteral("7790000000001")), QString(), QStringLiteral("SAL"),
             QStringLiteral("1"), QStringLiteral(", IDUNIDAD"), QStringLiteral(", 'UN'"));
    const auto s = [](const char* t) { return QString::fromLatin1(t); };
    const long a1 = linea(s("A1"), s("10"), s("4"), s("0"), s("-6"));
    const long a2 = linea(s("A2"), s("5"), s("0"), s("0"), s("-5"));
    exchange::CountSinkPlanilla sink;
    exchange::ImportadorConteos importador(sink);
    importador.carpetaDatos = bd_.carpeta() + QStringLiteral("/datos");
    exchange::PedidoImportacion p;
    p.lector = exchange::LectorColector::UnitechBasico;
    p.planilla = QStringLiteral("12");
    p.deposito = QStringLiteral("1");
    p.fecha = QStringLiteral("01/01/2020");

    const QString primero = ruta(QStringLiteral("C1.TXT"));
    escribe(primero, "3+1234567890128\r\n0+7791234567898\r\n2.5+1234567890128\r\n1+7790000000001\r\n");
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(primero).answer(ui::OK);
    ASSERT_EQ(importador.importa(p, grilla).resultado, InformeImportacion::Importado);

    EXPECT_EQ(campo(a1, "CONTEO1"), 9.5);
    EXPECT_EQ(campo(a1, "DIFERENCIA"), -0.5);
    EXPECT_EQ(campo(a2, "CONTEO1"), 0);
    EXPECT_EQ(campo(a2, "DIFERENCIA"), -5);
    EXPECT_EQ(cuentaLineas(), 3);
    EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDARTICULO = 'A3'")), 1);
    ASSERT_EQ(grilla.size(), 3u);
    EXPECT_EQ(grilla[0][col::Articulo], QStringLiteral("A1"));
    EXPECT_EQ(grilla[0][col::Id], QString::number(a1));
    EXPECT_EQ(vexalon2::Utiles().TextoANumero(grilla[0][col::Conteo1]).toDouble(), 9.5);
    EXPECT_EQ(vexalon2::Utiles().TextoANumero(grilla[0][col::Diferencia]).toDouble(), -0.5);

    const QString segundo = ruta(QStringLiteral("C2.TXT"));
    escribe(segundo, "4+7791234567898\r\n0+1234567890128\r\n1+7791234567898\r\n");
    p.conteo1 = false;
    grilla.clear();
    ui_->clear();
    ui_->answerFile(segundo).answer(ui::OK);
    ASSERT_EQ(importador.importa(p, grilla).resultado, InformeImportacion::Importado);

    EXPECT_EQ(campo(a2, "CONTEO2"), 5);
    EXPECT_EQ(campo(a2, "DIFERENCIA"), 0);
    EXPECT_EQ(campo(a1, "CONTEO1"), 9.5);
    EXPECT_EQ(campo(a1, "CONTEO2"), 0);
    EXPECT_EQ(campo(a1, "DIFERENCIA"), -0.5);
    EXPECT_EQ(cuentaLineas(), 3);
}

SETTINGS_ON_ENGINES(SumaALineas);

} // namespace
