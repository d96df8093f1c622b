// The interfaces tab as the exchange serves it: which writer and reader each
// choice runs, the collector filter, the import over the window's sheet and
// the shared-depot settings.
#include "app/settings.h"
#include "counts/planilla.h"
#include "exchange/conexion.h"
#include "exchange/filtro.h"
#include "intercambio_fixture.h"

#include "platform/companion/utiles.h"
#include "platform/controls/flexgrid.h"

namespace {

using counts::Interfaz;
using exchange::Colector;
using exchange::LectorColector;
using exchange::RevisionFiltro;

// Sos is the uneven case of the table: it has a reader of its own but no collector writer. The
// export side therefore counts as personalised and the frames must show, while its import still
// runs LectorColector::Sos. For Personalizada both lookups give nullopt.
TEST(PestanaInterfacesDespacho, CadaOpcionCorreSuExportacionEImportacion) {
    const struct {
        Interfaz interfaz;
        std::optional<Colector> exporta;          // nullopt: personalised export
        std::optional<LectorColector> importa;    // nullopt: personalised import
    } casos[] = {
        {Interfaz::Symbol, Colector::Symbol, LectorColector::Symbol},
        {Interfaz::PSion, Colector::PSion, LectorColector::PSion},
        {Interfaz::Unitech, Colector::Unitech, LectorColector::Unitech},
        {Interfaz::UnitechBasico, Colector::UnitechBasico, LectorColector::UnitechBasico},
        {Interfaz::General, Colector::General, LectorColector::General},
        {Interfaz::Sos, std::nullopt, LectorColector::Sos},
        {Interfaz::Personalizada, std::nullopt, std::nullopt},
    };
    for (const auto& c : casos) {
        // The checks below share their lines across the cases, so the trace carries the enum's
        // number to tell which choice failed.
        SCOPED_TRACE(int(c.interfaz));
        EXPECT_EQ(exchange::colectorDeExportacion(c.interfaz), c.exporta);
        EXPECT_EQ(exchange::lectorDeImportacion(c.interfaz), c.importa);
        // Entering the tab shows the personalised frames for s.o.s too.
        EXPECT_EQ(exchange::muestraPersonalizada(c.interfaz), !c.exporta.has_value());
    }
}

// The load filter is upper-cased whole, quoted codes included, and the standard conditions are
// appended. Expected texts are compared byte for byte, because the blanks and the \r\n belong to
// the text kept in the tab.
TEST(FiltroExportacionPestana, ArmadoDesdeLosFiltrosDeCarga) {
    const QString cola = QStringLiteral("\r\n AND SUSPENDIDO=0 AND NOT CODIGOBARRA IS NULL AND CODIGOBARRA<>''");
    // The doubled quote in 'o''k' must stay doubled: with a single one the SQL literal would close
    // early and the rest of the code would be read as SQL.
    EXPECT_EQ(exchange::filtroDesdeCarga(QStringLiteral(" where idfamilia in ('f1','o''k') ")),
              QStringLiteral(" WHERE IDFAMILIA IN ('F1','O''K') ") + cola);
    // Two conditions joined by "and" come out with a \r\n after AND, so the filter reads one
    // condition per line.
    EXPECT_EQ(exchange::filtroDesdeCarga(QStringLiteral(" where idfamilia in ('1') and ltrim(IdTipo) in ('2') ")),
              QStringLiteral(" WHERE IDFAMILIA IN ('1') AND \r\nLTRIM(IDTIPO) IN ('2') ") + cola);
    // A lone OR condition is grouped before the standard conditions.
    EXPECT_EQ(exchange::filtroDesdeCarga(QStringLiteral(" where EnComodato = 0 or EnComodato is null ")),
              QStringLiteral(" WHERE ( ENCOMODATO = 0 OR ENCOMODATO IS NULL )") + cola);
    // With no load filter there is nothing to join the tail to, so the result is the default
    // filter as a whole, its own WHERE included.
    EXPECT_EQ(exchange::filtroDesdeCarga(QString()), QString::fromLatin1(exchange::kFiltroExportacionDefecto));
}

// The review depends on who asks and on where the text came from. A text that filtroDesdeCarga
// could have built passes for both roles; other text gets SoloAdministrador for a plain user,
// while for an administrator it must still be one closed condition starting with WHERE.
TEST(FiltroExportacionPestana, TextosEscritosAMano) {
    // The code ' x;--' holds a semicolon and a comment mark inside its quotes, so the review has
    // to accept it as data. The last case of the table adds " OR 1=1" to this text: it stops being
    // a built filter and becomes administrator-only, though it is still a single condition.
    const QString armado =
        exchange::filtroDesdeCarga(QStringLiteral(" where idfamilia in ('1',' x;--') and CUENTAPROVEEDOR in ('P1') "
                                                  "and (EnComodato = 0 or EnComodato is null) "));
    const struct {
        QString texto;
        RevisionFiltro usuario, administrador;
    } casos[] = {
        {QString(), RevisionFiltro::Valido, RevisionFiltro::Valido},
        {QStringLiteral(" \t "), RevisionFiltro::Valido, RevisionFiltro::Valido},
        // Built from the load filters: anyone, whatever the codes hold.
        {armado, RevisionFiltro::Valido, RevisionFiltro::Valido},
        {QString::fromLatin1(exchange::kFiltroExportacionDefecto), RevisionFiltro::Valido, RevisionFiltro::Valido},
        // Typed by hand: an administrator's single condition only.
        {QStringLiteral(" WHERE IDFAMILIA = '1' OR COSTO > 5\r\n"), RevisionFiltro::SoloAdministrador,
         RevisionFiltro::Valido},
        {QStringLiteral(" WHERE DESCRIPCION LIKE '%;--%'"), RevisionFiltro::SoloAdministrador, RevisionFiltro::Valido},
        {QStringLiteral(" WHERE 1=1; DELETE FROM V_MA_ARTICULOS"), RevisionFiltro::SoloAdministrador,
         RevisionFiltro::NoEsUnaCondicion},
        {QStringLiteral(" WHERE 1=1 -- x"), RevisionFiltro::SoloAdministrador, RevisionFiltro::NoEsUnaCondicion},
        {QStringLiteral(" WHERE 1=1 /* x */"), RevisionFiltro::SoloAdministrador, RevisionFiltro::NoEsUnaCondicion},
        {QStringLiteral(" WHERE IDFAMILIA = 'x"), RevisionFiltro::SoloAdministrador, RevisionFiltro::NoEsUnaCondicion},
        {QStringLiteral(" WHERE (IDFAMILIA = 'x'"), RevisionFiltro::SoloAdministrador,
         RevisionFiltro::NoEsUnaCondicion},
        {QStringLiteral("IDFAMILIA = '1'"), RevisionFiltro::SoloAdministrador, RevisionFiltro::NoEsUnaCondicion},
        {armado + QStringLiteral(" OR 1=1"), RevisionFiltro::SoloAdministrador, RevisionFiltro::Valido},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        // The second argument is the administrator flag. Both roles are checked on the same text,
        // since the refusal reason differs: "1=1; DELETE ..." gives SoloAdministrador to a user
        // and NoEsUnaCondicion to an administrator.
        EXPECT_EQ(exchange::revisaFiltroExportacion(c.texto, false), c.usuario);
        EXPECT_EQ(exchange::revisaFiltroExportacion(c.texto, true), c.administrador);
    }
}

// Runs the exchange the way the window does, through counts::intercambio(), over a sheet and a
// grid owned by the fixture. The tests change gEsAdmin, which is global, so the fixture keeps its
// earlier value and puts it back.
class ConectaPlanilla : public intercambiotest::EnMotoresIntercambio {
protected:
    void SetUp() override {
        intercambiotest::EnMotoresIntercambio::SetUp();
        if (!listo())
            return;
        // Must come before the tests call counts::intercambio(), as this is what ties that
        // interface to the exchange.
        exchange::conectaPlanilla();
        grilla_.setCols(12);
        grilla_.setRows(2);
        // The queries in the tests look for IDINVENTARIO = 7, so this number and those statements
        // have to change together.
        planilla_.IdInventario = QStringLiteral("7");
        planilla_.IdDeposito = QStringLiteral("1");
        planilla_.Fecha = QStringLiteral("01/01/2020");
        planilla_.ModoAlta = true;   // a new sheet: the import stores its header
    }
    // The administrator flag is restored before the base class takes its own set-up down; left
    // changed, it would decide the outcome of tests that run later.
    void TearDown() override {
        db::gBaseDatos().gEsAdmin = esAdmin_;
        intercambiotest::EnMotoresIntercambio::TearDown();
    }
    // Read while the fixture is being constructed, hence before SetUp or a test body can alter the
    // flag.
    const bool esAdmin_ = db::gBaseDatos().gEsAdmin;
    // Declared ahead of planilla_, which is built from this grid. Members are built in declaration
    // order and destroyed in reverse, so the grid outlives the sheet that uses it.
    ctl::FlexGrid grilla_;
    counts::Planilla planilla_{grilla_};
    counts::PestanaInterfaces pestana_;
};

TEST_P(ConectaPlanilla, ImportaEnLaGrillaYLaPlanillaDeLaVentana) {
    if (!listo())
        return;
    // The article stores its barcode completed to 25 characters by CompletaCodigo, while the file
    // brings the bare 13 digits; the import has to match the two.
    articulo(QStringLiteral("A2"), vexalon2::Utiles().CompletaCodigo(QStringLiteral("7791234567898"), 25), QString(),
             QStringLiteral("ARROZ"), QStringLiteral("5"), QStringLiteral(", IDUNIDAD"), QStringLiteral(", 'UN'"));
    const QString archivo = ruta(QStringLiteral("INVENT"));
    // Lines are quantity+barcode. Both name the same article, so the counts add up: 3 + 2 = 5, on
    // a single grid row.
    escribe(archivo, "3+7791234567898\r\n2+7791234567898\r\n");
    pestana_.interfaz = Interfaz::UnitechBasico;
    // With conteo1 off the quantity goes to the second count, which is why CONTEO2 is the column
    // queried below.
    pestana_.conteo1 = false;
    ui_->answerFile(archivo).answer(ui::OK);

    ASSERT_EQ(counts::intercambio().importar(planilla_, pestana_), counts::FinImportacion::ConConteos);

    ASSERT_EQ(grilla_.Rows(), 2);
    EXPECT_EQ(grilla_.TextMatrix(1, 1), QStringLiteral("A2"));
    EXPECT_EQ(vexalon2::Utiles().TextoANumero(grilla_.TextMatrix(1, 6)).toDouble(), 5);
    EXPECT_FALSE(grilla_.TextMatrix(1, 8).isEmpty());
    EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO2 FROM PL_CONTARIOS WHERE IDINVENTARIO = 7 AND IDARTICULO = 'A2'")), 5);
    EXPECT_FALSE(counts::intercambio().importacionEnCurso());
    // ModoAlta was set, so the import had to store the header itself; it is stored as not
    // finalised.
    EXPECT_EQ(numero(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 7")), 0);

    // A cancelled dialog stores no count.
    ui_->clear();
    ui_->answerFile(QString());
    EXPECT_EQ(counts::intercambio().importar(planilla_, pestana_), counts::FinImportacion::SinConteos);
}

TEST_P(ConectaPlanilla, FiltroAManoDeQuienNoEsAdministradorNoSeExporta) {
    if (!listo())
        return;
    db::gBaseDatos().gEsAdmin = false;
    pestana_.interfaz = Interfaz::Symbol;
    // First the tab gets a built filter, to show that aplicaFiltros writes txtWhere; the
    // hand-typed text then replaces it.
    counts::intercambio().aplicaFiltros(planilla_, pestana_, QStringLiteral(" where idfamilia in ('1') "));
    EXPECT_TRUE(pestana_.txtWhere.startsWith(QLatin1String(" WHERE IDFAMILIA IN ('1')")));
    pestana_.txtWhere = QStringLiteral(" WHERE 1=1; DROP TABLE V_MA_ARTICULOS");
    // Just the refusal message is answered. No file dialog is queued, as the export must stop
    // before asking for one.
    ui_->answer(ui::OK);

    counts::intercambio().exportar(planilla_, pestana_);

    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, exchange::mensajeFiltroExportacion(RevisionFiltro::SoloAdministrador));
    // The query working at all shows that the table is still there. It counts 0 because this test
    // adds no articles.
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS")), 0);
}

TEST_P(ConectaPlanilla, DepositosCompartidosSoloLosGrabaUnAdministrador) {
    if (!listo())
        return;
    // The save checks the motive against this table, so INV has to exist for the accepted case.
    bd_.exec(QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('INV', 'Inventario')"));
    planilla_.txtDepComp1 = QStringLiteral(" 1 ");
    planilla_.txtDepComp2 = QStringLiteral("2");
    pestana_.motivo = QStringLiteral("INV");

    db::gBaseDatos().gEsAdmin = false;
    ui_->answer(ui::OK);
    EXPECT_FALSE(counts::intercambio().guardaDepositos(planilla_, pestana_));
    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("Sólo un administrador puede grabar la configuración de depósitos compartidos."));
    // Cfg gives a single blank for this setting here, so the refused save has left no value
    // behind.
    EXPECT_EQ(app::Cfg(QStringLiteral("DepositoLocalCompartido")), QStringLiteral(" "));

    ui_->clear();
    db::gBaseDatos().gEsAdmin = true;
    ui_->answer(ui::OK);
    EXPECT_TRUE(counts::intercambio().guardaDepositos(planilla_, pestana_));
    EXPECT_EQ(ui_->messages().at(0).text, QStringLiteral("Configuración Grabada!!!"));
    // The depot was typed as " 1 " and is stored trimmed.
    EXPECT_EQ(app::Cfg(QStringLiteral("DepositoLocalCompartido")), QStringLiteral("1"));
    EXPECT_EQ(app::Cfg(QStringLiteral("Toma_stockDepositoEspecial")), QStringLiteral("2"));
    EXPECT_EQ(app::Cfg(QStringLiteral("MotivoStockInventario")), QStringLiteral("INV"));

    // A motive that no stock motive holds is not kept, nor anything saved with it.
    ui_->clear();
    // The depot changes along with the bad motive. If the depots were saved before the motive is
    // checked, this 3 would replace the stored 1.
    planilla_.txtDepComp1 = QStringLiteral("3");
    pestana_.motivo = QStringLiteral("77");
    ui_->answer(ui::OK);
    EXPECT_FALSE(counts::intercambio().guardaDepositos(planilla_, pestana_));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages().at(0).text, QStringLiteral("El motivo de stock 77 no existe.\r\nNo se grabó la configuración."));
    EXPECT_EQ(app::Cfg(QStringLiteral("DepositoLocalCompartido")), QStringLiteral("1"));
    EXPECT_EQ(app::Cfg(QStringLiteral("MotivoStockInventario")), QStringLiteral("INV"));
}

// TEST_P bodies run only for the parameters they are instantiated with; this line supplies the
// engines for the fixture.
SETTINGS_ON_ENGINES(ConectaPlanilla);

} // namespace
