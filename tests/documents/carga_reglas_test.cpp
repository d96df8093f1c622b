// Loading stored documents: the rules that depend on the running program and
// on the document's delivery run. Observation lines of a delivery note's
// "TROPA" trip stay out in the delivery-only program; articles of another
// business unit are dropped unless the copy is a proforma; a delivery-run
// document carries each article once, by what is still pending delivery.
#include "carga_fixture.h"

#include "lookup/existearticulo.h"

#include <QByteArray>

#include <string>
#include <tuple>
#include <vector>

namespace {

using documents::ClsCmnCptes;

class CargaReglas : public documentostest::CargaEnGrillas {
protected:
    void TearDown() override {
        lookup::instalaEntornoArticulo({});
        CargaEnGrillas::TearDown();
    }
};

// An SQL literal of a text.
QByteArray literalReglas(const QString& s) { return ("'" + s + "'").toLatin1(); }

TEST_P(CargaReglas, ObservacionesDeTropaEnElProgramaDeRemitos) {
    fila(QStringLiteral("MA_CUENTAS"), {{"CODIGO", "'CAJA01'"}, {"TITULO", "0"}});
    struct Caso {
        const char* programa;
        const char* tc;
        const char* viaje;  // SQL literal
        bool fueraDeLaCopia;
    };
    const std::vector<Caso> casos{
        {ClsCmnCptes::kProgramaSoloRemitos, "RM", "'TROPA'", true},
        // trimmed and without regard to case
        {ClsCmnCptes::kProgramaSoloRemitos, "RM", "' tropa '", true},
        {ClsCmnCptes::kProgramaSoloRemitos, "RM", "'TROPA 2'", false},
        {ClsCmnCptes::kProgramaSoloRemitos, "RM", "NULL", false},
        {ClsCmnCptes::kProgramaSoloRemitos, "NP", "'TROPA'", false},
        {ClsCmnCptes::kProgramaCargaCptes, "RM", "'TROPA'", false},
        {"", "RM", "'TROPA'", false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.programa) + " " + c.tc + " " + c.viaje);
        const QByteArray tc = literalReglas(QLatin1String(c.tc));
        const QByteArray numero = QStringLiteral("0001R%1").arg(++n, 8, 10, QLatin1Char('0')).toLatin1();
        const QByteArray nro = literalReglas(QLatin1String(numero));
        fila(QStringLiteral("V_MV_CPTE"), {{"TC", tc.constData()}, {"IDCOMPROBANTE", nro.constData()}, {"IDREPARTO", "0"}});
        // The trip's line between two ordinary ones.
        for (const auto& [texto, importe, viaje] :
             std::vector<std::tuple<const char*, const char*, const char*>>{
                 {"'Seguro'", "10", "NULL"}, {"'CAJA01 flete'", "121", c.viaje}, {"'Peaje'", "5", "'OTRO'"}})
            fila(QStringLiteral("V_MV_CPTE_OBSERV"),
                 {{"TC", tc.constData()}, {"IDCOMPROBANTE", nro.constData()}, {"TIPO_OBS", "'OC'"},
                  {"OBSERVACION", texto}, {"IMPORTE", importe}, {"IMPORTE_S_IVA", importe}, {"NROVIAJE", viaje}});
        reiniciaGrillas();
        nuevaClase(c.programa);
        carga(c.tc, numero.constData(), "FC");

        // Every line keeps a row of its own, and one empty row follows.
        ASSERT_EQ(g3_.Rows(), 5);
        const QString flete = QStringLiteral("CAJA01 flete");
        const QString importe = app::FmtMoneda(QStringLiteral("121"), app::kDecimalesConfigurados, false);
        compara(g3_, {{1, 0, "Seguro"},
                      {2, 0, c.fueraDeLaCopia ? QString() : flete},
                      {2, 1, c.fueraDeLaCopia ? QString() : importe},
                      {2, 2, c.fueraDeLaCopia ? QString() : importe},
                      {2, 3, c.fueraDeLaCopia ? QString() : QStringLiteral("CAJA01")},
                      {3, 0, "Peaje"},
                      {4, 0, ""}});
    }
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_P(CargaReglas, ArticulosDeOtraUnidadDeNegocio) {
    bool porUnidad = true;
    lookup::instalaEntornoArticulo([&porUnidad] {
        lookup::EntornoArticulo e;
        e.programaDeVentas = true;
        e.razonSocialPorUneg = porUnidad;
        e.uNegocio = QStringLiteral("U1");
        return e;
    });
    // B2 belongs to another business unit.
    for (const auto& [art, unidad] : std::vector<std::pair<const char*, const char*>>{
             {"'A1'", "'U1'"}, {"'B2'", "'U2'"}, {"'C3'", "'U1'"}, {"'D4'", "'U1'"}})
        fila(QStringLiteral("V_MA_ARTICULOS"), {{"IDARTICULO", art}, {"IDUNIDAD", "'UN'"}, {"IDTIPO", unidad}});
    fila(QStringLiteral("TA_CONFIG_IMP_CPTE"), {{"TC", "'FC'"}, {"LETRA", "'B'"}, {"CANTLINEAS", "2"}});
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000020'"}, {"IDREPARTO", "0"}});
    for (const auto& [art, cant] : std::vector<std::pair<const char*, const char*>>{
             {"'A1'", "1"}, {"'B2'", "2"}, {"'C3'", "3"}, {"'D4'", "4"}})
        fila(QStringLiteral("V_MV_CPTEINSUMOS"), {{"TC", "'PR'"}, {"IDCOMPROBANTE", "'0001X00000020'"},
                                                  {"IDARTICULO", art}, {"IDUNIDAD", "'UN'"}, {"IDUNIDADBASE", "'UN'"},
                                                  {"CANTIDAD", cant}, {"EXENTO", "0"}});
    struct Caso {
        const char* destino;
        const char* letra;
        bool porUnidad;
        std::vector<const char*> filas;  // the article of each row after the captions
    };
    const std::vector<Caso> casos{
        // the next line is written into the dropped line's row
        {"FC", "A", true, {"A1", "C3", "D4", ""}},
        // a dropped line gives its place on the sheet back: C3 fills it, D4 stops the loop
        {"FC", "B", true, {"A1", "C3", "", ""}},
        {"FP", "A", true, {"A1", "B2", "C3", "D4", ""}},
        {"NCFP", "A", true, {"A1", "B2", "C3", "D4", ""}},
        {"FC", "A", false, {"A1", "B2", "C3", "D4", ""}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.destino) + " " + c.letra + (c.porUnidad ? " por unidad" : ""));
        porUnidad = c.porUnidad;
        reiniciaGrillas();
        nuevaClase();
        carga("PR", "0001X00000020", c.destino, QLatin1String(c.letra));
        ASSERT_EQ(g2_.Rows(), int(c.filas.size()) + 1);
        for (int f = 1; f <= int(c.filas.size()); ++f) {
            const QString art = QLatin1String(c.filas[f - 1]);
            // The quantity is the article's own: no cell of a dropped line stays behind.
            const QString cant = art.isEmpty() ? QString() : art.right(1);
            compara(g2_, {{f, 0, art}, {f, 8, cant}});
        }
    }
    // The finder was asked without its message.
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_P(CargaReglas, RepartoCargaLoPendienteDeEntregaDeCadaArticulo) {
    tipo(QStringLiteral("OT"), QStringLiteral("VENTAS"));
    // type, number, delivery run of the header
    const std::vector<std::tuple<const char*, const char*, const char*>> documentos{
        {"RM", "0001R00000005", "-1"},
        {"RM", "0001R00000006", "0"},
        {"FC", "0001A00000007", "-1"},
        {"OT", "0001X00000008", "-1"},
    };
    for (const auto& [tcDoc, nroDoc, repartoDoc] : documentos) {
        const QByteArray tc = literalReglas(QLatin1String(tcDoc));
        const QByteArray nro = literalReglas(QLatin1String(nroDoc));
        fila(QStringLiteral("V_MV_CPTE"), {{"TC", tc.constData()}, {"IDCOMPROBANTE", nro.constData()},
                                           {"IDREPARTO", repartoDoc}});
        // ART2 ordered 10 on two lines; ART3 a return.
        for (const auto& [art, cant] : std::vector<std::pair<const char*, const char*>>{
                 {"'ART1'", "10"}, {"'ART2'", "5"}, {"'ART2'", "5"}, {"'ART3'", "-2"}})
            fila(QStringLiteral("V_MV_CPTEINSUMOS"),
                 {{"TC", tc.constData()}, {"IDCOMPROBANTE", nro.constData()}, {"IDARTICULO", art},
                  {"IDUNIDAD", "'UN'"}, {"IDUNIDADBASE", "'UN'"}, {"CANTIDAD", cant}, {"EXENTO", "0"}});
        // 4 of ART1 and 4 of ART2 left the depot with the run.
        for (const char* art : {"'ART1'", "'ART2'"})
            fila(QStringLiteral("V_MV_STOCK"), {{"TC", "'RM'"}, {"IDCOMPROBANTE", "'0001R00000900'"},
                                                {"IDARTICULO", art}, {"CANTIDAD", "-4"}, {"TC_ORIGEN", tc.constData()},
                                                {"IDCOMPROBANTE_ORIGEN", nro.constData()}});
    }
    // An invoice took 3 of ART1 from each delivery note.
    for (const char* origen : {"'0001R00000005'", "'0001R00000006'"})
        fila(QStringLiteral("V_MV_CPTEINSUMOS"), {{"TC", "'FC'"}, {"IDCOMPROBANTE", "'0001A00000099'"},
                                                  {"IDARTICULO", "'ART1'"}, {"CANTIDAD", "3"}, {"TC_ORIGEN", "'RM'"},
                                                  {"IDCOMPROBANTE_ORIGEN", origen}});

    // An article's row: code, quantity (8), equivalent quantity (12), still to apply (26).
    struct Fila {
        const char* art;
        const char* cant;
        const char* equiv;
        const char* resto;
    };
    struct Caso {
        const char* nombre;
        const char* programa;
        const char* tc;
        const char* nro;
        const char* destino;
        const char* descargaStock;    // DescargaStockRemitos, nullptr: not set
        const char* entregaParcial;   // EntregaParcialRemito, nullptr: not set (on)
        qint16 repartoEntrada;
        std::vector<Fila> filas;
    };
    const char* const R5 = "0001R00000005";
    const std::vector<Caso> casos{
        // pending 6 of ART1 (4 applied); pending 6 of ART2 lowered to its line of 5, its second line dropped;
        // the return keeps its sign
        {"remito a factura", "", "RM", R5, "FC", nullptr, nullptr, 0,
         {{"ART1", "6", "10", "6"}, {"ART2", "5", "5", "5"}, {"ART3", "-2", "-2", "-2"}}},
        // the document-entry program carries the article's whole pending quantity (later lines of an article
        // already in the grid are left out)
        {"programa de carga", ClsCmnCptes::kProgramaCargaCptes, "RM", R5, "FC", nullptr, nullptr, 0,
         {{"ART1", "6", "6", "6"}, {"ART2", "6", "6", "6"}, {"ART3", "-2", "-2", "-2"}}},
        // the delivery-only program keeps every line and takes what invoices applied already
        {"programa de remitos", ClsCmnCptes::kProgramaSoloRemitos, "RM", R5, "FC", nullptr, nullptr, 0,
         {{"ART1", "7", "7", "7"}, {"ART2", "5", "5", "5"}, {"ART2", "5", "5", "5"}, {"ART3", "-2", "-2", "-2"}}},
        // into a credit note the open part is carried negated
        {"remito a nota de credito", "", "RM", R5, "NC", nullptr, nullptr, 0,
         {{"ART1", "-6", "10", "14"}, {"ART2", "-5", "5", "5"}, {"ART3", "2", "-2", "-2"}}},
        {"signo opuesto pedido", "", "RM", R5, "FC", nullptr, nullptr, -98,
         {{"ART1", "-6", "10", "14"}, {"ART2", "-5", "5", "5"}, {"ART3", "2", "-2", "-2"}}},
        // not a delivery run: every line, less what invoices applied
        {"remito sin reparto", "", "RM", "0001R00000006", "FC", nullptr, nullptr, 0,
         {{"ART1", "7", "10", "7"}, {"ART2", "5", "5", "5"}, {"ART2", "5", "5", "5"}, {"ART3", "-2", "-2", "-2"}}},
        // an invoice carries its full quantities; what is left to apply is the pending part
        {"factura", "", "FC", "0001A00000007", "NC", nullptr, nullptr, 0,
         {{"ART1", "10", "10", "6"}, {"ART2", "5", "5", "5"}, {"ART3", "0", "-2", "-2"}}},
        // another sales type: the pending quantity is not lowered to the line
        {"otro tipo", "", "OT", "0001X00000008", "FC", nullptr, nullptr, 0,
         {{"ART1", "6", "10", "6"}, {"ART2", "6", "5", "6"}, {"ART3", "0", "-2", "0"}}},
        {"sin entrega parcial", "", "RM", R5, "FC", nullptr, "NO", 0,
         {{"ART1", "6", "10", "6"}, {"ART2", "6", "5", "6"}, {"ART3", "0", "-2", "0"}}},
        // delivery notes that discharge stock carry their lines whole
        {"remitos que descargan", "", "RM", R5, "FC", "SI", nullptr, 0,
         {{"ART1", "10", "10", "10"}, {"ART2", "5", "5", "5"}, {"ART3", "-2", "-2", "-2"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cambiaCfg("DescargaStockRemitos", c.descargaStock);
        cambiaCfg("EntregaParcialRemito", c.entregaParcial);
        reiniciaGrillas();
        nuevaClase(c.programa);
        reparto_ = c.repartoEntrada;
        carga(c.tc, c.nro, c.destino);
        ASSERT_EQ(g2_.Rows(), int(c.filas.size()) + 2);
        for (int f = 1; f <= int(c.filas.size()); ++f) {
            const Fila& e = c.filas[f - 1];
            compara(g2_, {{f, 0, e.art}, {f, 8, e.cant}, {f, 12, e.equiv}, {f, 26, e.resto}});
        }
        compara(g2_, {{g2_.Rows() - 1, 0, ""}});
        // The header's delivery run reaches the caller.
        EXPECT_EQ(reparto_, QLatin1String(c.nro) == QLatin1String("0001R00000006") ? 0 : -1);
    }
    EXPECT_TRUE(ui_->messages().empty());
}

// A failed query of the pending quantity is no quantity of 0: it reaches the
// loader's error dialog, and Abort there stops the loading before any line
// is carried with its whole ordered quantity.
TEST_P(CargaReglas, RepartoConConsultaFallidaDetieneLaCarga) {
    fila(QStringLiteral("V_MV_CPTE"), {{"TC", "'RM'"}, {"IDCOMPROBANTE", "'0001R00000005'"}, {"IDREPARTO", "-1"}});
    for (const char* art : {"'ART1'", "'ART2'"})
        fila(QStringLiteral("V_MV_CPTEINSUMOS"),
             {{"TC", "'RM'"}, {"IDCOMPROBANTE", "'0001R00000005'"}, {"IDARTICULO", art}, {"IDUNIDAD", "'UN'"},
              {"IDUNIDADBASE", "'UN'"}, {"CANTIDAD", "10"}, {"EXENTO", "0"}});
    bd_.exec(QStringLiteral("DROP VIEW VT_V_MV_Stock_Cons"));
    // The query's own dialog, then the loader's: both answered Abort.
    ui_->answer(ui::Abort).answer(ui::Abort);
    carga("RM", "0001R00000005", "FC");
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_EQ(ui_->messages().size(), 2u);
    for (int f = 1; f < g2_.Rows(); ++f)
        EXPECT_TRUE(g2_.TextMatrix(f, 0).isEmpty()) << "fila " << f << ": " << g2_.TextMatrix(f, 0).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, CargaReglas, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<sql::Engine>& i) {
                             return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
