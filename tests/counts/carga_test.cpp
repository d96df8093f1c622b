// Loading the depot's articles into a sheet: lock and header, the articles
// the sheet lacks, stock by range now and at the sheet's date, the extra
// filter from the filters window or typed, cancel, and the messages.
#include "base_grupo.h"
#include "lectura_fallida.h"
#include "planilla_fixture.h"

#include "app/fechas.h"
#include "counts/carga.h"
#include "counts/frmfiltroscarga.h"
#include "counts/revalorizacion.h"
#include "db/dbdll.h"
#include "platform/ado/engine_settings.h"
#include "platform/vb/locale.h"

#include <QElapsedTimer>
#include <QLineEdit>

#include <cmath>

namespace {

using planillatest::cod25;

class CargaArticulos : public planillatest::PlanillaEnMotores {
protected:
    void SetUp() override {
        PlanillaEnMotores::SetUp();
        if (!listo())
            return;
        esAdmin_ = p_->base().gEsAdmin;
        p_->base().gEsAdmin = false;
        p_->Equipo = QStringLiteral("CAJA1");
        p_->IdInventario = QStringLiteral("20");
        p_->Fecha = QStringLiteral("31/01/2024");
        p_->IdDeposito = QStringLiteral("1");
        p_->ModoAlta = true;
        p_->InicializaGrids();
    }
    void TearDown() override {
        if (p_)
            p_->base().gEsAdmin = esAdmin_;
        PlanillaEnMotores::TearDown();
    }
    // Movements of depot 1 (and one of depot 2) around the 31st of January.
    void existencias() {
        movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-01-10"), 10);
        movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-01-31 18:30:00"), -2);
        movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-02-01"), 50);
        movimiento(QStringLiteral("102"), QStringLiteral("   1"), QStringLiteral("2024-01-05"), 3);
        movimiento(QStringLiteral("102"), QStringLiteral("   2"), QStringLiteral("2024-01-05"), 40);
        movimiento(QStringLiteral("103"), QStringLiteral("   1"), QStringLiteral("2024-01-05"), 0);
    }
    int lineas(qint64 n = 20) const {
        return int(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(n)));
    }
    double columna(const QString& art, const char* campo, qint64 n = 20) const {
        return numero(QStringLiteral("SELECT %1 FROM PL_CONTARIOS WHERE IDINVENTARIO = %2 AND IDARTICULO = %3")
                          .arg(QString::fromLatin1(campo))
                          .arg(n)
                          .arg(planillatest::q(cod25(art))));
    }
    bool hayCabecera(qint64 n = 20) const {
        return numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n)) > 0;
    }
    // The group company's database (embedded engine) with 100 of 103 in its
    // depot 9, 103 bought from a shared supplier, and the window connected.
    void conBaseGrupo() {
        ASSERT_NO_FATAL_FAILURE(basegrupo::creaBaseGrupo(bd_.texto(QStringLiteral("grupo")), cod25(QStringLiteral("103")),
                                                         "2024-01-05", 100));
        sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'GRP_BASE', 'grupo')"));
        sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'GRP_SERVER', 'local')"));
        sql(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, PROVEEDORCOMPARTIDO) VALUES ('P1', 1)"));
        sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTAPROVEEDOR = 'P1' WHERE IDARTICULO = %1")
                .arg(planillatest::q(cod25(QStringLiteral("103")))));
        p_->ConectaServidorGrupo();
        ASSERT_TRUE(p_->servidorGrupo().gOpenFlag);
    }
    // Loads answering every message with OK; returns the messages shown.
    std::vector<ui::Shown> carga(bool esperado = true, int avisos = 1) {
        for (int i = 0; i < avisos; ++i)
            ui_->answer(ui::OK);
        EXPECT_EQ(counts::CargarArticulos(*p_), esperado);
        return mensajes();
    }

    bool esAdmin_ = false;
};

TEST_P(CargaArticulos, WithoutFiltersOnlyLocksSavesTheHeaderAndReloads) {
    ASSERT_TRUE(listo());
    linea(20, QStringLiteral("102"), 4);
    const auto m = carga(true, 0);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(duenoDe(20), QStringLiteral("CAJA1|CLARA"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IDDEPOSITO FROM PL_CONTARIOScab WHERE IDINVENTARIO = 20")).text().trimmed(),
              QStringLiteral("1"));
    EXPECT_EQ(lineas(), 1);   // no article query ran
    ASSERT_GE(grilla_.Rows(), 2);
    EXPECT_EQ(grilla_.TextMatrix(1, counts::col::Articulo).trimmed(), QStringLiteral("102"));
    // A second load finds its own lock in place and says nothing.
    EXPECT_TRUE(carga(true, 0).empty());
}

TEST_P(CargaArticulos, WithoutARangeAddsTheDepotsMissingArticlesWithStockZero) {
    ASSERT_TRUE(listo());
    existencias();
    articulo(QStringLiteral("104"), QStringLiteral("Suspendido"), QStringLiteral("7790001000042"));
    sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET SUSPENDIDO = 1 WHERE IDARTICULO = %1").arg(planillatest::q(cod25(QStringLiteral("104")))));
    articulo(QStringLiteral("105"), QStringLiteral("Solo en el Norte"), QStringLiteral("7790001000059"));
    movimiento(QStringLiteral("105"), QStringLiteral("   2"), QStringLiteral("2024-01-05"), 1);
    const qint64 previa = linea(20, QStringLiteral("102"), 7, 1);
    // "0" to "0" is no range at all.
    p_->filtros.StockDesde = p_->filtros.StockHasta = QStringLiteral("0");
    auto m = carga();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("Se agregaron satisfactoriamente 2 Items"));
    EXPECT_EQ(m[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(m[0].icon, ui::Icon::Question);
    EXPECT_EQ(lineas(), 3);
    for (const char* a : {"101", "103"}) {
        EXPECT_EQ(columna(QString::fromLatin1(a), "STOCK"), 0) << a;
        EXPECT_EQ(columna(QString::fromLatin1(a), "DIFERENCIA"), 0) << a;
        EXPECT_EQ(columna(QString::fromLatin1(a), "COSTO"), 2.5) << a;
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT IDUNIDAD FROM PL_CONTARIOS WHERE IDARTICULO = %1").arg(planillatest::q(cod25(QStringLiteral("101")))))
                  .text()
                  .trimmed(),
              QStringLiteral("UN"));
    // The line that was there keeps its values and its place at the top.
    EXPECT_EQ(columna(QStringLiteral("102"), "STOCK"), 7);
    EXPECT_EQ(columna(QStringLiteral("102"), "CONTEO1"), 1);
    EXPECT_EQ(grilla_.TextMatrix(1, counts::col::Id).trimmed(), QString::number(previa));
    EXPECT_EQ(grilla_.Rows(), 4);
    EXPECT_TRUE(p_->controles.filtrarHabilitado);
    EXPECT_TRUE(p_->controles.detalleOn);

    // Everything is on the sheet now: nothing is added twice.
    p_->filtros.StockDesde = p_->filtros.StockHasta = QStringLiteral("0");
    m = carga();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QString::fromUtf8(counts::kNadaAgregado));
    EXPECT_EQ(m[0].icon, ui::Icon::Critical);
    EXPECT_EQ(lineas(), 3);
}

TEST_P(CargaArticulos, AStockRangeTakesTheStockAtTheSheetDateOrNow) {
    ASSERT_TRUE(listo());
    existencias();
    const QString hoy = app::FechaServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    const struct {
        qint64 planilla;
        const char* fecha;   // nullptr: the server's today
        const char *desde, *hasta;
        std::vector<std::pair<const char*, double>> agregados;
    } casos[] = {
        // At the 31st: 101 has 8 (the day's own movement counts, the next day's not), 102 has 3, 103 has 0.
        {21, "31/01/2024", "1", "10", {{"101", 8}, {"102", 3}}},
        {22, "31/01/2024", "", "5", {{"102", 3}, {"103", 0}}},   // only the upper bound: from 0
        {23, "15/01/2024", "9,5", "10", {{"101", 10}}},          // bounds in the user's locale
        {24, nullptr, "50", "60", {{"101", 58}}},                // today: the present stock
        {25, "31/01/2024", "5", "", {}},                        // only the lower bound: nothing reaches it
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.planilla);
        p_->IdInventario = QString::number(c.planilla);
        p_->Fecha = c.fecha ? QString::fromLatin1(c.fecha) : hoy;
        p_->filtros.StockDesde = QString::fromLatin1(c.desde);
        p_->filtros.StockHasta = QString::fromLatin1(c.hasta);
        const auto m = carga();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, c.agregados.empty() ? QString::fromUtf8(counts::kNadaAgregado)
                                                 : counts::mensajeAgregados(long(c.agregados.size())));
        EXPECT_EQ(lineas(c.planilla), int(c.agregados.size()));
        for (const auto& [art, stock] : c.agregados) {
            const QString a = QString::fromLatin1(art);
            EXPECT_EQ(columna(a, "STOCK", c.planilla), stock) << art;
            EXPECT_EQ(columna(a, "DIFERENCIA", c.planilla), -stock) << art;
            // The same figure as the sheet's own one-article reading.
            EXPECT_EQ(p_->StockDeLinea(a, QStringLiteral("UN")), stock) << art;
        }
    }
}

TEST_P(CargaArticulos, AnotherHolderOfTheSheetStopsTheLoadBeforeTheHeader) {
    ASSERT_TRUE(listo());
    bloqueo(20, QStringLiteral("CAJA2|PEDRO"));
    p_->filtros.StockDesde = QStringLiteral("0");
    const auto m = carga(false);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("El usuario: CAJA2|PEDRO, esta modificando este comprobante!\r\nNo puede modificarlo!"));
    EXPECT_TRUE(p_->ErrorValidacion);
    EXPECT_FALSE(hayCabecera());
    EXPECT_EQ(lineas(), 0);
    EXPECT_EQ(duenoDe(20), QStringLiteral("CAJA2|PEDRO"));
}

TEST_P(CargaArticulos, AFilterFromTheFiltersWindowChoosesTheArticles) {
    ASSERT_TRUE(listo());
    sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET IDFAMILIA = 'F2' WHERE IDARTICULO <> %1").arg(planillatest::q(cod25(QStringLiteral("101")))));
    sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET IDRUBRO = 'R9' WHERE IDARTICULO = %1").arg(planillatest::q(cod25(QStringLiteral("103")))));
    ui_->answerModal(QStringLiteral("FrmFiltrosCarga"), [](ui::ModalWindow& w) {
        auto& f = static_cast<counts::FrmFiltrosCarga&>(w);
        f.txtFields(counts::FrmFiltrosCarga::Familias)->setText(QStringLiteral("F2"));
        f.txtFields(counts::FrmFiltrosCarga::Rubros)->setText(QStringLiteral("R9"));
        f.cmdAceptar_Click();
        return int(QDialog::Accepted);
    });
    counts::FiltrosCarga(*p_);
    EXPECT_EQ(p_->OtrosFiltros, QStringLiteral(" where idfamilia in ('F2')  and \r\nltrim(IdRubro) in ('R9') "));
    const auto m = carga();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, counts::mensajeAgregados(1));
    EXPECT_EQ(columna(QStringLiteral("103"), "COSTO"), 2.5);
    EXPECT_TRUE(p_->OtrosFiltros.isEmpty());   // it served this one load

    // Cancelling the window empties the box.
    p_->OtrosFiltros = QStringLiteral(" where idfamilia in ('F1') ");
    ui_->answerModal(QStringLiteral("FrmFiltrosCarga"), [](ui::ModalWindow& w) {
        static_cast<counts::FrmFiltrosCarga&>(w).cmdCancelar_Click();
        return int(QDialog::Rejected);
    });
    counts::FiltrosCarga(*p_);
    EXPECT_TRUE(p_->OtrosFiltros.isEmpty());
}

TEST_P(CargaArticulos, ATypedFilterNeedsAnAdministratorAndABadOneNeverLoadsTheDepot) {
    ASSERT_TRUE(listo());
    sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET IDRUBRO = '7' WHERE IDARTICULO = %1").arg(planillatest::q(cod25(QStringLiteral("102")))));
    p_->OtrosFiltros = QStringLiteral(" where IDRUBRO in ('7') ");
    auto m = carga(false);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QString::fromUtf8(counts::kFiltroSoloAdministrador));
    EXPECT_FALSE(hayCabecera());
    EXPECT_EQ(duenoDe(20), QString());

    p_->OtrosFiltros = QStringLiteral(" where 1=1 or idfamilia in ('F1') ");
    p_->base().gEsAdmin = true;
    m = carga(false);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QString::fromUtf8(counts::kFiltroInvalido));
    EXPECT_EQ(lineas(), 0);

    p_->OtrosFiltros = QStringLiteral(" where IDRUBRO in ('7') ");
    m = carga();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, counts::mensajeAgregados(1));
    EXPECT_EQ(lineas(), 1);
}

TEST_P(CargaArticulos, CancelAsksAndYesRollsEveryNewLineBack) {
    ASSERT_TRUE(listo());
    p_->filtros.StockDesde = QStringLiteral("0");
    // The first notice is the opening one; the second shows the first article.
    ui_->cancelProgressAt(2);
    ui_->answer(ui::Yes).answer(ui::OK);
    EXPECT_FALSE(counts::CargarArticulos(*p_));
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, QStringLiteral("Desea Cancelar el Proceso?"));
    EXPECT_EQ(m[0].title, QStringLiteral("Atención!"));
    EXPECT_EQ(m[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(m[0].icon, ui::Icon::Question);
    EXPECT_EQ(m[1].text, QString::fromUtf8(counts::kCargaCancelada));
    EXPECT_EQ(lineas(), 0);
    EXPECT_TRUE(hayCabecera());   // the header and the lock stand: the sheet exists
    EXPECT_EQ(duenoDe(20), QStringLiteral("CAJA1|CLARA"));
}

TEST_P(CargaArticulos, CancelAnsweredNoGoesOnUnderTheNoticesTitle) {
    ASSERT_TRUE(listo());
    p_->filtros.StockDesde = QStringLiteral("0");
    ui_->cancelProgressAt(2);
    ui_->answer(ui::No).answer(ui::OK);
    EXPECT_TRUE(counts::CargarArticulos(*p_));
    const auto& shown = ui_->shown();
    bool reabierto = false;
    for (const auto& s : shown)
        reabierto = reabierto || (s.kind == ui::Shown::ProgressStart && s.title == QStringLiteral("Asignando Datos"));
    EXPECT_TRUE(reabierto);
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].text, counts::mensajeAgregados(3));
    EXPECT_EQ(lineas(), 3);
}

TEST_P(CargaArticulos, AClosedSheetTakesNoNewLines) {
    ASSERT_TRUE(listo());
    cabecera(20, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 1, -1, QStringLiteral("0001-00000012"));
    p_->ModoAlta = false;
    p_->filtros.StockDesde = QStringLiteral("0");
    const auto m = carga(false);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QString::fromUtf8(counts::kPlanillaCerrada));
    EXPECT_EQ(lineas(), 0);
    EXPECT_NE(numero(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 20")), 0);
}

TEST_P(CargaArticulos, ReadingTheStockEndsWithTheLoad) {
    ASSERT_TRUE(listo());
    existencias();
    cabecera(20);
    linea(20, QStringLiteral("101"), 0, 5);
    p_->ModoAlta = false;
    EXPECT_EQ(counts::LeerStock(*p_), counts::ResultadoProceso::Hecho);
    EXPECT_TRUE(mensajes().empty());
    EXPECT_EQ(columna(QStringLiteral("101"), "STOCK"), 8);
    EXPECT_EQ(columna(QStringLiteral("101"), "DIFERENCIA"), -3);
    EXPECT_EQ(grilla_.TextMatrix(1, counts::col::Articulo).trimmed(), QStringLiteral("101"));
}

// Every stored column of every line a load writes, in the order of their
// IDs, for a depot whose articles come in many shapes: units taken from the
// movements (several per depot, a blank depot, no depot), articles with no
// valid movement or with movements only elsewhere, codes stored unpadded or
// not numeric, costs with four decimals, whole, negative or missing, and
// lines already on the sheet under another case.
TEST_P(CargaArticulos, EveryStoredColumnOfTheLoadedLinesForEachFilterAndOption) {
    ASSERT_TRUE(listo());
    existencias();
    const auto alta = [this](const QString& codigo, const QString& unidad, const QString& costo, const char* familia) {
        sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IDFAMILIA, COSTO) "
                           "VALUES (%1, 'x', %2, '%3', %4)")
                .arg(planillatest::q(codigo), unidad, QString::fromLatin1(familia), costo));
    };
    const auto mov = [this](const QString& codigo, const QString& deposito, const QString& unidad, int anulado = 0) {
        static int numero = 500;
        sql(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, "
                           "IDUNIDADBASE, ANULADO) VALUES ('AJP', '%1', %2, %3, {d '2024-01-20'}, 4, %4, %5)")
                .arg(++numero)
                .arg(planillatest::q(codigo), deposito, unidad)
                .arg(anulado));
    };
    alta(cod25(QStringLiteral("104")), QStringLiteral("'CJ'"), QStringLiteral("1.2345"), "F2");
    mov(cod25(QStringLiteral("104")), QStringLiteral("'   1'"), QStringLiteral("'UN'"));
    mov(cod25(QStringLiteral("104")), QStringLiteral("'   1'"), QStringLiteral("'BL'"));
    alta(cod25(QStringLiteral("105")), QStringLiteral("NULL"), QStringLiteral("NULL"), "F2");
    alta(QStringLiteral("ABC"), QStringLiteral("'UN'"), QStringLiteral("-3.5"), "F2");
    mov(QStringLiteral("ABC"), QStringLiteral("NULL"), QStringLiteral("'KG'"));
    mov(QStringLiteral("ABC"), QStringLiteral("'   1'"), QStringLiteral("'UN'"));
    alta(cod25(QStringLiteral("106")), QStringLiteral("'UN'"), QStringLiteral("9"), "F1");
    mov(cod25(QStringLiteral("106")), QStringLiteral("'   2'"), QStringLiteral("'UN'"));
    alta(cod25(QStringLiteral("107")), QStringLiteral("'UN'"), QStringLiteral("7"), "F1");
    mov(cod25(QStringLiteral("107")), QStringLiteral("'   2'"), QStringLiteral("'UN'"), 1);
    alta(cod25(QStringLiteral("108")), QStringLiteral("'UN'"), QStringLiteral("0.0001"), "F1");
    mov(cod25(QStringLiteral("108")), QStringLiteral("''"), QStringLiteral("'PQ'"));
    alta(QStringLiteral("77"), QStringLiteral("'UN'"), QStringLiteral("12.75"), "F1");
    alta(QStringLiteral("Ñandú"), QStringLiteral("'UN'"), QStringLiteral("1"), "F1");
    alta(QStringLiteral("Yacaré"), QStringLiteral("'UN'"), QStringLiteral("1"), "F2");
    // Already on the sheets: 102 (sheet 31) and the same code as Ñandú under
    // another case (sheets 31 and 32).
    linea(31, QStringLiteral("102"), 7, 1);
    for (qint64 n : {31, 32})
        sql(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                           "DIFERENCIA, COSTO) VALUES (%1, 'ñANDú', 'UN', 0, 0, 0, 0, 1)")
                .arg(n));

    const auto filas = [this](qint64 n) {
        QStringList r;
        ado::Recordset rs = p_->base().gCnn.Execute(
            QStringLiteral("SELECT IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, DIFERENCIA, COSTO FROM PL_CONTARIOS "
                           "WHERE IDINVENTARIO = %1 ORDER BY ID")
                .arg(n));
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList c;
            for (long i = 0; i < 7; ++i) {
                const vb::Value v = rs.Fields(i).Value();
                c << (v.isNull() ? QStringLiteral("NULL")
                      : i < 2    ? QStringLiteral("[") + v.text() + QStringLiteral("]")
                                 : QString::number(v.toDouble()));
            }
            r << c.join(QLatin1Char('|'));
        }
        return r;
    };
    // The first unit of an article is that of the first group the server
    // returns: the one without depot on SQLite, the depot's own on
    // PostgreSQL, which sorts the missing depot last.
    const QString abc = bd_.sqlite() ? QStringLiteral("[ABC]|[KG]|") : QStringLiteral("[ABC]|[UN]|");
    const auto c = [](const char* codigo) { return QStringLiteral("[") + cod25(QString::fromUtf8(codigo)) + QStringLiteral("]"); };
    const struct {
        qint64 planilla;
        const char* filtro;
        const char *desde, *hasta;
        QStringList esperadas;
    } casos[] = {
        // The whole depot with stock 0; the first unit of an article wins, a
        // movement without depot before the depot's own.
        {31, "", "0", "0",
         {c("101") + QStringLiteral("|[UN]|0|0|0|0|2.5"), c("103") + QStringLiteral("|[UN]|0|0|0|0|2.5"),
          c("104") + QStringLiteral("|[BL]|0|0|0|0|1.2345"), c("105") + QStringLiteral("|[]|0|0|0|0|0"),
          c("107") + QStringLiteral("|[UN]|0|0|0|0|7"), c("108") + QStringLiteral("|[PQ]|0|0|0|0|0.0001"),
          c("77") + QStringLiteral("|[UN]|0|0|0|0|12.75"), abc + QStringLiteral("0|0|0|0|-3.5"),
          QStringLiteral("[Yacaré]|[UN]|0|0|0|0|1")}},
        // The filters window's family list.
        {32, " where idfamilia in ('F2') ", "", "",
         {c("104") + QStringLiteral("|[BL]|0|0|0|0|1.2345"), c("105") + QStringLiteral("|[]|0|0|0|0|0"),
          abc + QStringLiteral("0|0|0|0|-3.5"), QStringLiteral("[Yacaré]|[UN]|0|0|0|0|1")}},
        // A range at the sheet's date: the depot's stock of the line's unit
        // (104's BL, not its UN too; ABC's KG has none in the depot).
        {33, "", "0", "10",
         {c("101") + QStringLiteral("|[UN]|8|0|0|-8|2.5"), c("102") + QStringLiteral("|[UN]|3|0|0|-3|2.5"),
          c("103") + QStringLiteral("|[UN]|0|0|0|0|2.5"), c("104") + QStringLiteral("|[BL]|4|0|0|-4|1.2345"),
          c("105") + QStringLiteral("|[]|0|0|0|0|0"), c("107") + QStringLiteral("|[UN]|0|0|0|0|7"),
          c("108") + QStringLiteral("|[PQ]|0|0|0|0|0.0001"), c("77") + QStringLiteral("|[UN]|0|0|0|0|12.75"),
          abc + (bd_.sqlite() ? QStringLiteral("0|0|0|0|-3.5") : QStringLiteral("4|0|0|-4|-3.5")),
          QStringLiteral("[Ñandú]|[UN]|0|0|0|0|1"),
          QStringLiteral("[Yacaré]|[UN]|0|0|0|0|1")}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.planilla);
        p_->IdInventario = QString::number(k.planilla);
        p_->OtrosFiltros = QString::fromLatin1(k.filtro);
        p_->filtros.StockDesde = QString::fromLatin1(k.desde);
        p_->filtros.StockHasta = QString::fromLatin1(k.hasta);
        const QStringList antes = filas(k.planilla);
        carga();
        const QStringList despues = filas(k.planilla);
        ASSERT_GE(despues.size(), antes.size());
        EXPECT_EQ(despues.mid(0, antes.size()).join(QLatin1Char('\n')).toStdString(), antes.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(despues.mid(antes.size()).join(QLatin1Char('\n')).toStdString(), k.esperadas.join(QLatin1Char('\n')).toStdString());
    }
}

// The candidates a load walks are the candidate query's rows in its order,
// however they are read (on SQLite without a filter, by stretches of one,
// two, three or many articles merged with their movements, in parts of the
// codes read at once or in one; with the query itself otherwise), for a
// depot whose movements hold
// every shape that decides them: units differing only in case or trailing
// blanks, no unit, several units and depot groups per article, no depot or
// a blank one, other depots only, annulled only, codes in another case than
// the master's, movements of no article, suspended articles, no movements.
TEST_P(CargaArticulos, TheCandidatesAreTheCandidateQuerysRowsInItsOrder) {
    ASSERT_TRUE(listo());
    existencias();
    const auto alta = [this](const QString& codigo, const QString& unidad, const char* familia, int suspendido = 0) {
        sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IDFAMILIA, COSTO, SUSPENDIDO) "
                           "VALUES (%1, 'x', %2, '%3', 1.5, %4)")
                .arg(planillatest::q(codigo), unidad, QString::fromLatin1(familia))
                .arg(suspendido));
    };
    int dia = 0;
    const auto mov = [this, &dia](const QString& codigo, const QString& deposito, const QString& unidad, int anulado = 0) {
        static int numero = 900;
        // Later movements on earlier days: the server's order is not the order of writing.
        sql(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, "
                           "IDUNIDADBASE, ANULADO) VALUES ('AJP', '%1', %2, %3, {d '2024-01-%4'}, 1, %5, %6)")
                .arg(++numero)
                .arg(planillatest::q(codigo), deposito)
                .arg(28 - (dia++ % 27), 2, 10, QLatin1Char('0'))
                .arg(unidad)
                .arg(anulado));
    };
    alta(QStringLiteral("CAS"), QStringLiteral("'UN'"), "F2");   // one unit written three ways
    mov(QStringLiteral("CAS"), QStringLiteral("'   1'"), QStringLiteral("'un'"));
    mov(QStringLiteral("CAS"), QStringLiteral("'   1'"), QStringLiteral("'UN '"));
    mov(QStringLiteral("CAS"), QStringLiteral("'   1'"), QStringLiteral("'UN'"));
    mov(QStringLiteral("CAS"), QStringLiteral("'   1'"), QStringLiteral("'KG'"));
    alta(QStringLiteral("GRU"), QStringLiteral("'CJ'"), "F1");   // every depot group, units with and without
    mov(QStringLiteral("GRU"), QStringLiteral("'   1'"), QStringLiteral("'BL'"));
    mov(QStringLiteral("GRU"), QStringLiteral("'   1'"), QStringLiteral("NULL"));
    mov(QStringLiteral("GRU"), QStringLiteral("'   1'"), QStringLiteral("'AA'"));
    mov(QStringLiteral("GRU"), QStringLiteral("NULL"), QStringLiteral("'KG'"));
    mov(QStringLiteral("GRU"), QStringLiteral("''"), QStringLiteral("'UN'"));
    mov(QStringLiteral("GRU"), QStringLiteral("' '"), QStringLiteral("'UN'"));
    mov(QStringLiteral("GRU"), QStringLiteral("'   2'"), QStringLiteral("'PQ'"));
    mov(QStringLiteral("GRU"), QStringLiteral("'   1'"), QStringLiteral("'BL'"));
    alta(QStringLiteral("BLA"), QStringLiteral("'UN'"), "F2");   // a blank depot written two ways, one unit two ways
    mov(QStringLiteral("BLA"), QStringLiteral("''"), QStringLiteral("'kg'"));
    mov(QStringLiteral("BLA"), QStringLiteral("'  '"), QStringLiteral("'KG'"));
    alta(QStringLiteral("OTR"), QStringLiteral("'UN'"), "F1");   // another depot only
    mov(QStringLiteral("OTR"), QStringLiteral("'   2'"), QStringLiteral("'UN'"));
    mov(QStringLiteral("OTR"), QStringLiteral("'   1'"), QStringLiteral("'UN'"), 1);
    alta(QStringLiteral("ANU"), QStringLiteral("'KG'"), "F2");   // annulled only
    mov(QStringLiteral("ANU"), QStringLiteral("'   1'"), QStringLiteral("'UN'"), 1);
    alta(QStringLiteral("SUS"), QStringLiteral("'UN'"), "F2", 1);   // suspended
    mov(QStringLiteral("SUS"), QStringLiteral("'   1'"), QStringLiteral("'UN'"));
    alta(QStringLiteral("sin"), QStringLiteral("NULL"), "F2");   // no movements, no unit
    alta(QStringLiteral("may"), QStringLiteral("'UN'"), "F1");   // movements under other cases of the code
    mov(QStringLiteral("MAY"), QStringLiteral("'   1'"), QStringLiteral("'BL'"));
    mov(QStringLiteral("May "), QStringLiteral("'   1'"), QStringLiteral("'CJ'"));
    mov(QStringLiteral("MAX"), QStringLiteral("'   1'"), QStringLiteral("'UN'"));   // no such article
    mov(QStringLiteral("ZZZ"), QStringLiteral("'   1'"), QStringLiteral("'UN'"));

    const auto linea = [](const QString& articulo, const QString& unidad, double costo) {
        return QStringLiteral("[%1]|[%2]|%3").arg(articulo, unidad, QString::number(costo));
    };
    const auto consulta = [&](const QString& filtro, const QString& deposito) {
        QStringList r;
        ado::Recordset rs = p_->base().gCnn.Execute(counts::sqlCandidatosCarga(filtro, deposito));
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext())
            r << linea(rs.Fields(0L).Value().text(), rs.Fields(1L).Value().text(),
                       std::round(rs.Fields(2L).Value().toDouble() * 10000) / 10000);
        return r;
    };
    for (const char* deposito : {"1", "2", ""}) {
        for (const char* filtro : {"", " where idfamilia in ('F2') "}) {
            const QStringList esperadas = consulta(QString::fromLatin1(filtro), QString::fromLatin1(deposito));
            ASSERT_GE(esperadas.size(), 3) << deposito << filtro;
            // By parts of one or of five articles, each part on a connection of its own.
            for (long porLector : {1L, 5L, counts::kArticulosPorLector})
                for (int tramo : {1, 2, 3, counts::kArticulosPorTramo}) {
                    SCOPED_TRACE(testing::Message() << "depot '" << deposito << "' filter '" << filtro << "' stretch "
                                                    << tramo << " part " << porLector);
                    QStringList leidas;
                    for (const counts::CandidatoCarga& c : counts::candidatosCarga(
                             p_->base().gCnn, QString::fromLatin1(filtro), QString::fromLatin1(deposito), tramo, porLector))
                        leidas << linea(c.articulo, c.unidad, c.costo);
                    EXPECT_EQ(leidas.join(QLatin1Char('\n')).toStdString(), esperadas.join(QLatin1Char('\n')).toStdString());
                }
        }
    }
}

// When the connections that read the other parts of the codes cannot open
// (here the data folder they would look in is gone), the load's own
// connection reads those parts: the candidates are all there, in order.
TEST_P(CargaArticulos, PartsNoOtherConnectionCouldReadAreReadOnTheLoadsOwn) {
    ASSERT_TRUE(listo());
    if (p_->base().gCnn.engine() != sql::Engine::SQLite)
        GTEST_SKIP() << "only SQLite reads the candidates in parts";
    existencias();
    ado::Connection& cn = p_->base().gCnn;
    const auto lee = [&](long porLector) {
        QStringList r;
        for (const counts::CandidatoCarga& c : counts::candidatosCarga(cn, QString(), QStringLiteral("1"), 2, porLector))
            r << c.articulo + QLatin1Char('|') + c.unidad;
        return r.join(QLatin1Char('\n')).toStdString();
    };
    const std::string enUna = lee(counts::kArticulosPorLector);
    ASSERT_FALSE(enUna.empty());
    const ado::EngineSettings antes = ado::engineSettings();
    ado::EngineSettings sinCarpeta = antes;
    sinCarpeta.dataFolder = antes.dataFolder + QStringLiteral("/no-existe");
    ado::setEngineSettings(sinCarpeta);
    const std::string enPartes = lee(1);
    ado::setEngineSettings(antes);
    EXPECT_EQ(enPartes, enUna);
}

// Inside the load's own transaction, which holds the database's write lock
// on SQLite, the connections that read the other parts do not wait for
// that lock: they only read.
TEST_P(CargaArticulos, PartsReadBesideTheLoadsTransactionDoNotWaitForItsWriteLock) {
    ASSERT_TRUE(listo());
    if (p_->base().gCnn.engine() != sql::Engine::SQLite)
        GTEST_SKIP() << "only SQLite reads the candidates in parts";
    existencias();
    ado::Connection& cn = p_->base().gCnn;
    const auto lee = [&](long porLector) {
        QStringList r;
        for (const counts::CandidatoCarga& c : counts::candidatosCarga(cn, QString(), QStringLiteral("1"), 2, porLector))
            r << c.articulo + QLatin1Char('|') + c.unidad;
        return r.join(QLatin1Char('\n')).toStdString();
    };
    const std::string enUna = lee(counts::kArticulosPorLector);
    ASSERT_FALSE(enUna.empty());
    cn.BeginTrans();
    cn.Execute(QStringLiteral("UPDATE PL_CONTARIOScab SET OBSERVACIONES = 'x' WHERE 1 = 0"));
    QElapsedTimer reloj;
    reloj.start();
    const std::string enPartes = lee(1);
    const qint64 ms = reloj.elapsed();
    cn.RollbackTrans();
    EXPECT_EQ(enPartes, enUna);
    EXPECT_LT(ms, 3000);
}

// A workstation whose locale writes the minus sign as U+2212: a negative
// cost or stock is stored as it is, not as 0.
TEST_P(CargaArticulos, ANegativeCostOrStockSurvivesALocaleWithAnotherMinusSign) {
    ASSERT_TRUE(listo());
    const QLocale sueco(QLocale::Swedish, QLocale::Sweden);
    ASSERT_NE(sueco.negativeSign(), QStringLiteral("-"));
    sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET COSTO = -3.5 WHERE IDARTICULO = %1").arg(planillatest::q(cod25(QStringLiteral("101")))));
    movimiento(QStringLiteral("102"), QStringLiteral("   1"), QStringLiteral("2024-01-10"), -2);
    vb::setLocale(sueco);
    p_->Fecha = sueco.toString(QDate(2024, 1, 31), QLocale::ShortFormat);
    p_->filtros.StockDesde = QStringLiteral("-5");
    p_->filtros.StockHasta = QStringLiteral("5");
    const auto m = carga();
    vb::resetLocale();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text.toStdString(), counts::mensajeAgregados(3).toStdString());
    EXPECT_EQ(columna(QStringLiteral("101"), "COSTO"), -3.5);
    EXPECT_EQ(columna(QStringLiteral("102"), "STOCK"), -2);
    EXPECT_EQ(columna(QStringLiteral("102"), "DIFERENCIA"), 2);
}

// The load reads the stock of the whole depot in one query, where a line
// typed or read again takes it from the line's reader: both give the same
// figure where they could part, at a past date, in the units/kilograms
// mode (the article in all its units), and with a shared depot (on the
// embedded engine, where the group company's database is made).
TEST_P(CargaArticulos, TheLoadStoresTheStockTheLinesReaderGives) {
    ASSERT_TRUE(listo());
    existencias();
    // 101 holds 5 more in kilograms since the 20th of January.
    sql(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, IDUNIDADBASE, "
                       "ANULADO) VALUES ('AJP', 'KG1', %1, '   1', {d '2024-01-20'}, 5, 'KG', 0)")
            .arg(planillatest::q(cod25(QStringLiteral("101")))));
    const bool grupo = GetParam() == sql::Engine::SQLite;
    if (grupo)
        ASSERT_NO_FATAL_FAILURE(conBaseGrupo());
    const QString hoy = app::FechaServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    const struct {
        const char* nombre;
        qint64 planilla;
        const char* fecha;   // nullptr: the server's today
        bool unidadesKg, compartido;
        double stock101, stock103;
    } casos[] = {
        {"a past date", 31, "31/01/2024", false, false, 8, 0},   // in UN; 5 in KG
        {"a past date, units mode", 32, "31/01/2024", true, false, 13, 0},
        {"today, units mode", 33, nullptr, true, false, 63, 0},
        {"a shared depot at a past date", 34, "31/01/2024", false, true, 8, 100},
        {"a shared depot today", 35, nullptr, false, true, -1, 100},
        {"a shared depot today, units mode", 36, nullptr, true, true, 63, 100},
    };
    for (const auto& c : casos) {
        if (c.compartido && !grupo)
            continue;
        SCOPED_TRACE(c.nombre);
        app::gUsaStockUdKg = c.unidadesKg;
        p_->txtDepComp1 = c.compartido ? QStringLiteral("1") : QString();
        p_->txtDepComp2 = c.compartido ? QStringLiteral("9") : QString();
        p_->IdInventario = QString::number(c.planilla);
        p_->Fecha = c.fecha ? QString::fromLatin1(c.fecha) : hoy;
        p_->ModoAlta = true;
        p_->CabeceraGrabada = false;
        p_->filtros.StockDesde = QStringLiteral("-1000");
        p_->filtros.StockHasta = QStringLiteral("1000");
        const auto m = carga();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text.toStdString(), counts::mensajeAgregados(3).toStdString());
        ado::Recordset rs = db::gBaseDatos().gCnn.Execute(
            QStringLiteral("SELECT IDARTICULO, IDUNIDAD, STOCK FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(c.planilla));
        int leidas = 0;
        for (; !rs.Eof(); rs.MoveNext(), ++leidas) {
            const QString art = rs.Fields(0L).Value().text(), unidad = rs.Fields(1L).Value().text();
            const double stock = rs.Fields(2L).Value().toDouble();
            EXPECT_EQ(stock, p_->StockDeLinea(art, unidad)) << art.trimmed().toStdString() << " " << unidad.toStdString();
            if (art.trimmed() == QLatin1String("101") && c.stock101 >= 0) {
                // A line reads its own unit's stock, at a date as now; in
                // the units mode, every unit's.
                EXPECT_EQ(stock, !c.unidadesKg && unidad.trimmed() == QLatin1String("KG") ? 5 : c.stock101);
            }
            if (art.trimmed() == QLatin1String("103")) {
                EXPECT_EQ(stock, c.stock103);
            }
        }
        EXPECT_EQ(leidas, 3);
    }
}

// A shared-depot article's stock that the group company's database does
// not give: Abort undoes the load, nothing stored, and says so; Retry reads
// again and the load goes on (on the embedded engine, where the group's
// database is made).
TEST_P(CargaArticulos, AStockReadGivenUpUndoesTheLoadAndARetryReadsAgain) {
    ASSERT_TRUE(listo());
    if (!bd_.sqlite())
        GTEST_SKIP() << "the group database is made on the embedded engine";
    existencias();
    ASSERT_NO_FATAL_FAILURE(conBaseGrupo());
    const QSqlDatabase grupo = p_->servidorGrupo().gCnn.database();
    ASSERT_NO_FATAL_FAILURE(lecturafallida::fallaLecturaDe(grupo, true, cod25(QStringLiteral("103"))));
    p_->txtDepComp1 = QStringLiteral("1");
    p_->txtDepComp2 = QStringLiteral("9");
    p_->Fecha = app::FechaServidor().date().toString(QStringLiteral("dd/MM/yyyy"));   // the group's balance now
    p_->filtros.StockDesde = QStringLiteral("-1000");
    p_->filtros.StockHasta = QStringLiteral("1000");

    ui_->answer(ui::Abort).answer(ui::OK);
    EXPECT_FALSE(counts::CargarArticulos(*p_));
    auto m = mensajes();
    ASSERT_EQ(m.size(), 2u);
    lecturafallida::esCajaDeError(m[0]);
    EXPECT_EQ(m[1].text.toStdString(), "No se pudieron agregar los artículos a la planilla; no se grabó ningún cambio.\r\n"
                                       "No se pudo leer el stock del artículo 103.");
    EXPECT_EQ(lineas(), 0);

    p_->IdInventario = QStringLiteral("21");
    p_->ModoAlta = true;
    p_->CabeceraGrabada = false;
    ui_->answerWith(lecturafallida::reintentaTrasArreglo(grupo)).answer(ui::OK);
    EXPECT_TRUE(counts::CargarArticulos(*p_));
    m = mensajes();
    ASSERT_EQ(m.size(), 2u);
    lecturafallida::esCajaDeError(m[0]);
    EXPECT_EQ(m[1].text, counts::mensajeAgregados(3));
    EXPECT_EQ(columna(QStringLiteral("103"), "STOCK", 21), 100);
}

PLANILLA_ON_ENGINES(CargaArticulos);

TEST(FiltroDeCarga, OnlyWhatTheFiltersWindowBuildsPassesForEveryone) {
    const struct {
        const char* texto;
        bool admin;
        const char* error;       // nullptr: accepted
        const char* fragmento;   // nullptr: the text itself
    } casos[] = {
        {"", false, nullptr, ""},
        {" where idfamilia in ('F1','F''2')  and \r\nltrim(IdTipo) in ('5') ", false, nullptr, nullptr},
        {" where CUENTAPROVEEDOR in ('P1')  and \r\nltrim(IdRubro) in ('1')  and \r\n(EnComodato = 0 or EnComodato is null) ",
         false, nullptr, nullptr},
        {" where EnComodato = 0 or EnComodato is null ", false, nullptr, nullptr},
        {" where IDRUBRO in (1,2) ", false, counts::kFiltroSoloAdministrador, nullptr},
        {" where IDRUBRO in (1,2) ", true, nullptr, nullptr},
        {" where idfamilia in (select idfamilia from v_ta_familias) ", true, counts::kFiltroInvalido, nullptr},
        {" where idfamilia in ('F1') or 1=1 ", true, counts::kFiltroInvalido, nullptr},
        {" where idfamilia in ('F1'); delete from pl_contarios ", true, counts::kFiltroInvalido, nullptr},
        {" where idfamilia in ('F1' ", true, counts::kFiltroInvalido, nullptr},
        {"1=1", true, counts::kFiltroInvalido, nullptr},
        {" where idfamilia in ('F1') -- ", true, counts::kFiltroInvalido, nullptr},
        {" where EnComodato = 0 or EnComodato is null  and idfamilia in ('F1') ", false, counts::kFiltroInvalido, nullptr},
    };
    for (const auto& c : casos) {
        const QString texto = QString::fromLatin1(c.texto);
        const counts::FiltroCarga f = counts::validaFiltroCarga(texto, c.admin);
        EXPECT_EQ(f.error, c.error ? QString::fromUtf8(c.error) : QString()) << c.texto;
        if (!c.error)
            EXPECT_EQ(f.fragmento, c.fragmento ? QString::fromLatin1(c.fragmento) : texto) << c.texto;
        else
            EXPECT_TRUE(f.fragmento.isEmpty()) << c.texto;
    }
}

TEST(FiltroDeCarga, TheCandidateQueryFiltersTheMasterAndJoinsTheDepotsMovements) {
    const QString resto = QStringLiteral(
        " a LEFT JOIN V_MV_STOCK s ON s.IDARTICULO = a.IDARTICULO AND s.ANULADO = 0 WHERE (s.IDDEPOSITO = '   1' OR "
        "s.IDDEPOSITO IS NULL OR s.IDDEPOSITO = '') AND a.SUSPENDIDO = 0 GROUP BY a.IDARTICULO, s.IDDEPOSITO, s.IDUNIDADBASE, "
        "a.IDUNIDAD, a.COSTO");
    const QString inicio = QStringLiteral(
        "SELECT a.IDARTICULO AS IdArticulo, COALESCE(s.IDUNIDADBASE, a.IDUNIDAD) AS Unidad, a.COSTO AS Costo FROM ");
    EXPECT_EQ(counts::sqlCandidatosCarga(QString(), QStringLiteral("1")), inicio + QStringLiteral("V_MA_ARTICULOS") + resto);
    EXPECT_EQ(counts::sqlCandidatosCarga(QStringLiteral(" where idfamilia in ('F1') "), QStringLiteral("1")),
              inicio + QStringLiteral("(SELECT * FROM V_MA_ARTICULOS  where idfamilia in ('F1') )") + resto);
    // A depot code cannot end the literal it stands in.
    EXPECT_TRUE(counts::sqlCandidatosCarga(QString(), QStringLiteral("1' OR 1=1 --")).contains(QStringLiteral("'1'' OR 1=1 --'")));
}

} // namespace
