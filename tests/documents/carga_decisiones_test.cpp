// Loading stored documents, where the loader departs from the letter of the
// old routine: a piece merged into a row higher up gets its closing steps on
// that row; an order line's type is compared trimmed for the missing cost;
// the caller's complement and the picker's filter are typed values that
// reach SQL quoted.
#include "carga_fixture.h"

#include "documents/frmconscomprobantes.h"

#include <QTreeWidget>

#include <string>
#include <tuple>
#include <vector>

namespace {

class CargaDecisiones : public documentostest::CargaEnGrillas {};

TEST_P(CargaDecisiones, PiezaFusionadaMasArribaCierraEnSuFila) {
    app::gMaderera = true;
    cambiaCfg("PideBultosAPP", "SI");
    fila(QStringLiteral("V_MA_ARTICULOS"), {{"IDARTICULO", "'ARTM'"}, {"IDUNIDAD", "'ML'"}, {"PIDEMEDIDAS", "'SI'"},
                                            {"COSTO", "9"}});
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'0001A00000030'"}, {"IDREPARTO", "0"}});
    // width, quantity, bulks, kilograms, cubic metres, cost
    const std::vector<std::tuple<const char*, const char*, const char*, const char*, const char*, const char*>> piezas{
        {"'6'", "2", "1", "11", "0.1", "4"},
        {"'8'", "1", "2", "22", "0.2", "5"},
        // the same piece as the first, without a cost
        {"'6'", "3", "3", "33", "0.3", "0"},
    };
    for (const auto& [ancho, cant, bultos, kilos, m3, costo] : piezas)
        fila(QStringLiteral("V_MV_CPTEINSUMOS"),
             {{"TC", "'NP'"}, {"IDCOMPROBANTE", "'0001A00000030'"}, {"IDARTICULO", "'ARTM'"}, {"IDUNIDAD", "'ML'"},
              {"IDUNIDADBASE", "'ML'"}, {"ESPESOR", "'2'"}, {"ANCHO", ancho}, {"IMPORTE_UD", "7"},
              {"CANTIDAD", cant}, {"CANT_BL", bultos}, {"CANT_KG", kilos}, {"CANT_M3", m3}, {"COSTO", costo},
              {"IMPORTE", "10"}, {"IMPORTE_S_IVA", "10"}, {"EXENTO", "0"}});
    carga("NP", "0001A00000030", "RM");
    ASSERT_EQ(g2_.Rows(), 4);
    compara(g2_, {
        {1, 4, "6"}, {1, 8, "5"},
        // the merged row carries the stored bulks of both its lines
        {1, 66, "4"},
        // the piece in between keeps its own closing values
        {2, 4, "8"}, {2, 8, "1"}, {2, 66, "2"}, {2, 41, "5"},
        {3, 0, ""},
    });
    // The merged row's cost is the quantity-weighted one of its pieces, the
    // line without cost counted at the article's: (2 x 4 + 3 x 9) / 5 = 7.
    EXPECT_EQ(g2_.TextMatrix(1, 41), QStringLiteral("7"));
}

TEST_P(CargaDecisiones, CostoQueFaltaEnPedidosConTipoRellenado) {
    fila(QStringLiteral("V_MA_ARTICULOS"), {{"IDARTICULO", "'ARTC'"}, {"IDUNIDAD", "'UN'"}, {"COSTO", "8"}});
    // document type, line type as stored, line cost, expected cost
    const std::vector<std::tuple<const char*, const char*, const char*, const char*>> casos{
        {"NP", "'NP  '", "0", "8"},
        {"NP", "'NP  '", "5", "5"},
        {"RM", "'RM'", "0", "0"},
    };
    int n = 0;
    for (const auto& [tc, tcLinea, costo, esperado] : casos) {
        SCOPED_TRACE(std::string(tcLinea) + " " + costo);
        const QByteArray numero = QStringLiteral("0001A%1").arg(++n + 40, 8, 10, QLatin1Char('0')).toLatin1();
        const QByteArray nro = "'" + numero + "'";
        const QByteArray tcDoc = QByteArray("'") + tc + "'";
        fila(QStringLiteral("V_MV_CPTE"), {{"TC", tcDoc.constData()}, {"IDCOMPROBANTE", nro.constData()}, {"IDREPARTO", "0"}});
        fila(QStringLiteral("V_MV_CPTEINSUMOS"),
             {{"TC", tcLinea}, {"IDCOMPROBANTE", nro.constData()}, {"IDARTICULO", "'ARTC'"}, {"IDUNIDAD", "'UN'"},
              {"IDUNIDADBASE", "'UN'"}, {"CANTIDAD", "1"}, {"COSTO", costo}, {"EXENTO", "0"}});
        reiniciaGrillas();
        carga(tc, numero.constData(), "FC");
        compara(g2_, {{1, 0, "ARTC"}, {1, 41, esperado}});
    }
}

TEST_P(CargaDecisiones, ElComplementoEligeLasLineasDelComprobante) {
    for (const char* comp : {"0", "3"}) {
        fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000050'"},
                                           {"IDCOMPLEMENTO", comp}, {"IDREPARTO", "0"}});
        const QByteArray art = QByteArray("'ART") + comp + "'";
        fila(QStringLiteral("V_MV_CPTEINSUMOS"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000050'"},
                                                  {"IDCOMPLEMENTO", comp}, {"IDARTICULO", art.constData()},
                                                  {"CANTIDAD", "1"}, {"EXENTO", "0"}});
    }
    for (const auto& [complemento, art] : std::vector<std::pair<qint32, const char*>>{{3, "ART3"}, {0, "ART0"}}) {
        SCOPED_TRACE(complemento);
        reiniciaGrillas();
        complemento_ = complemento;
        carga("PR", "0001X00000050", "FC");
        EXPECT_EQ(g2_.Rows(), 3);
        compara(g2_, {{1, 0, art}});
    }
}

TEST_P(CargaDecisiones, ElFiltroDelSelectorEsUnValorCitado) {
    for (const auto& [nro, nombre] : std::vector<std::pair<const char*, const char*>>{
             {"'0001A00000011'", "'O''Neil'"}, {"'0001A00000012'", "'Perez'"}})
        fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'FC'"}, {"IDCOMPROBANTE", nro}, {"NOMBRE", nombre},
                                           {"FECHA", "{d '2024-03-01'}"}, {"IMPORTE", "10"}, {"ANULADA", "0"}});
    // name asked for, documents listed
    const std::vector<std::pair<const char*, int>> casos{
        {"O'Neil", 1},
        // text that would widen the query is only a name nobody has
        {"x' OR 'a'='a", 0},
    };
    for (const auto& [nombre, listados] : casos) {
        SCOPED_TRACE(nombre);
        documents::CondicionCpte filtro;
        ASSERT_TRUE(filtro.agrega(QStringLiteral("NOMBRE"), QStringLiteral("="), QString::fromUtf8(nombre)));
        int vistos = -1;
        ui_->answerModal(QStringLiteral("FrmConsComprobantes"), [&vistos](ui::ModalWindow& w) {
            auto& v = dynamic_cast<documents::FrmConsComprobantes&>(w);
            vistos = v.ListView1()->topLevelItemCount();
            v.CmdCancelar()->click();
            return 0;
        });
        QString respuesta, comp, prov;
        documents::ClsCmnCptes().ConsultaComprobante(QStringLiteral("FC"), respuesta, filtro, comp, prov);
        EXPECT_EQ(vistos, listados);
        EXPECT_TRUE(respuesta.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CargaDecisiones, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<sql::Engine>& i) {
                             return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
