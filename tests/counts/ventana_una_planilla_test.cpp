// The count-sheet window writes into the sheet it shows and nowhere else: a
// number typed into "Planilla Nro:" and not accepted takes no command over,
// an open that is refused or a consolidation that makes no sheet leaves the
// window on the sheet it showed, a count typed is stored on its own line
// however the typing ends, an article the sheet has is told, and with no
// sheet shown nothing typed is dropped in silence. Both engines, through
// the clerk's keys and clicks; every sheet involved read back.
#include "counts/espera_bloqueo.h"
#include "counts/frmfiltroscarga.h"
#include "counts/sentencias.h"
#include "counts/ventana_fixture.h"
#include "lookup/clscons3.h"
#include "planillas_guardadas.h"
#include "platform/ado/errors.h"
#include "platform/vb/convert.h"
#include "support/corte_sesion.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>

#include <functional>

namespace ventanaunaplanillatest {

using counts::col::Conteo1;

class VentanaUnaPlanilla : public ventanatest::VentanaActiva {
protected:
    void SetUp() override {
        ventanatest::VentanaActiva::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The clerk's business unit, which a closing's adjustment carries.
        app::gUNegocio = bd_.valor(QStringLiteral("SELECT UNEGOCIO FROM TA_USUARIOS WHERE ADMINISTRADOR = 0")).text();
    }
    void TearDown() override {
        app::gUNegocio.clear();
        ado::setCommitObserver({});
        ado::setStatementObserver({});
        ventanatest::VentanaActiva::TearDown();
    }
    bool finalizada(int n) const {
        return bd_.valor(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n)).toInt() != 0;
    }
    QDate fecha(int n) const {
        return vb::CDate(bd_.valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n))).date();
    }
    double conteoDeId(const QString& id) const {
        return bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE ID = %1").arg(id)).toDouble();
    }
    // What a number box that took the typing would hold: the number of
    // another sheet, with no Enter.
    void numeroSinEnter(int m) { w_->campo(QStringLiteral("IdInventario"))->setText(QString::number(m)); }
};

// A new sheet, stored by its load, is shown as an opened one: its number
// box takes no typing. Whatever the box holds, every command works on the
// sheet the grid shows; the sheet whose number stands there keeps its
// header, lines and lock.
TEST_P(VentanaUnaPlanilla, ANumberNotAcceptedTakesNoCommandOverTheSheetShown) {
    deOtroDeposito(61);
    const QString otra = guardado(61);
    ASSERT_NO_FATAL_FAILURE(creaNueva(60));
    ctl::TextBox* numero = w_->campo(QStringLiteral("IdInventario"));
    EXPECT_FALSE(numero->editor()->isEnabled());
    EXPECT_FALSE(w_->campo(QStringLiteral("IdDeposito"))->editor()->isEnabled());
    EXPECT_TRUE(w_->campo(QStringLiteral("Fecha"))->editor()->isEnabled());
    QTest::mouseClick(numero->editor(), Qt::LeftButton);
    EXPECT_NE(QApplication::focusWidget(), numero->editor());

    const int cargadas = lineas(60);
    const auto idFila = [this](int r) { return grilla().TextMatrix(r, counts::col::Id).trimmed(); };
    struct Caso {
        const char* nombre;
        int respuestas;   // messages answered OK (Yes for a question)
        std::function<void()> manos;
        std::function<void()> comprueba;
    };
    QString id;
    const Caso casos[] = {
        {"the observations typed and left", 0,
         [&] {
             tecleaEn("obs", "Pasillo 4");
             clicCelda(1, Conteo1);
         },
         [&] { EXPECT_EQ(cabecera(60, "OBSERVACIONES"), QStringLiteral("Pasillo 4")); }},
        {"a count and Enter", 0,
         [&] {
             id = idFila(2);
             clicCelda(2, Conteo1);
             escribe("9");
             tecla(Qt::Key_Return);
         },
         [&] { EXPECT_DOUBLE_EQ(conteoDeId(id), 9); }},
        {"a new date and Enter", 0,
         [&] {
             tecleaEn("Fecha", "02/12/2026");
             tecla(Qt::Key_Return);
         },
         [&] { EXPECT_EQ(fecha(60), QDate(2026, 12, 2)); }},
        {"Leer Stock", 2, [&] { QTest::mouseClick(w_->CmdLeerStock(), Qt::LeftButton); },
         [&] {
             EXPECT_EQ(fecha(60), QDate(2026, 12, 2));
             EXPECT_EQ(numero->Text(), QStringLiteral("60"));
         }},
        {"a count typed, then Cargar >>>", 2,
         [&] {
             id = idFila(3);
             clicCelda(3, Conteo1);
             escribe("4");
             QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton);
         },
         [&] {
             EXPECT_DOUBLE_EQ(conteoDeId(id), 4);
             EXPECT_EQ(lineas(60), cargadas);
             EXPECT_EQ(numero->Text(), QStringLiteral("60"));
         }},
        {"Delete of a line", 2,
         [&] {
             clicCelda(4, counts::col::Stock);
             tecla(Qt::Key_Delete);
         },
         [&] { EXPECT_EQ(lineas(60), cargadas - 1); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui_->clear();
        for (int i = 0; i < c.respuestas; ++i)
            ui_->answer(ui::Yes);
        numeroSinEnter(61);
        c.manos();
        c.comprueba();
        EXPECT_EQ(guardado(61), otra);
        EXPECT_FALSE(numero->editor()->isEnabled());
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE ID = %1 AND IDINVENTARIO = 60").arg(idFila(1))), 1);
    }

    // "Borrar", Sí and Sí: the sheet shown goes, the other stays.
    ui_->clear();
    ui_->answer(ui::Yes).answer(ui::Yes);
    numeroSinEnter(61);
    w_->UtilQv1_click(QStringLiteral("BORRAR"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = 60")), 0);
    EXPECT_EQ(lineas(60), 0);
    EXPECT_EQ(guardado(61), otra);

    // "Cerrar Planilla" on another new sheet: it closes and posts its own
    // depot's adjustment.
    ASSERT_NO_FATAL_FAILURE(creaNueva(62));
    clicCelda(1, Conteo1);
    escribe("5");
    tecla(Qt::Key_Return);
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    numeroSinEnter(61);
    QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_TRUE(finalizada(62));
    EXPECT_EQ(guardado(61), otra);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP' AND IDDEPOSITO <> '   1'")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP' AND IDDEPOSITO = '   1'")), 1);
}

// An opened sheet loaded again keeps its number closed: a line added with
// Insert is stored in it, whatever the number box holds.
TEST_P(VentanaUnaPlanilla, AnOpenedSheetLoadedAgainKeepsItsNumberAndItsNewLines) {
    deOtroDeposito(61);
    const QString otra = guardado(61);
    ASSERT_NO_FATAL_FAILURE(abre(63, {10, 4}));
    // "[F6] Filtros": the family of the sample's third article.
    const QString familia =
        bd_.valor(QStringLiteral("SELECT IDFAMILIA FROM V_MA_ARTICULOS WHERE IDARTICULO = '%1'").arg(articulo(2))).text().trimmed();
    ui_->answerModal(QStringLiteral("FrmFiltrosCarga"), [&familia](ui::ModalWindow& w) {
        auto& f = static_cast<counts::FrmFiltrosCarga&>(w);
        f.txtFields(counts::FrmFiltrosCarga::Familias)->setText(familia);
        f.cmdAceptar_Click();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(w_->cmdOtrosFiltros(), Qt::LeftButton);
    ASSERT_FALSE(w_->txtOtrosFiltros()->Text().isEmpty());
    ui_->answer(ui::OK);
    QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton);
    ASSERT_GT(lineas(63), 2) << textos();
    ui_->clear();
    EXPECT_FALSE(w_->campo(QStringLiteral("IdInventario"))->editor()->isEnabled());
    EXPECT_FALSE(w_->campo(QStringLiteral("IdDeposito"))->editor()->isEnabled());

    // An article of depot 2 only: not loaded into this depot 1 sheet.
    bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS WHERE IDINVENTARIO = 63 AND IDARTICULO = '%1'").arg(articulo(5)));
    numeroSinEnter(61);
    clicCelda(2, counts::col::Stock);
    tecla(Qt::Key_Insert);
    clicCelda(3, counts::col::Articulo);
    escribe(articulo(5).trimmed().toLatin1().constData());
    tecla(Qt::Key_Return);
    escribe("6");
    tecla(Qt::Key_Return);
    EXPECT_EQ(textos(), "");
    EXPECT_DOUBLE_EQ(
        bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = 63 AND IDARTICULO = '%1'").arg(articulo(5)))
            .toDouble(),
        6);
    EXPECT_EQ(guardado(61), otra);
}

// The number of a sheet another workstation holds, typed with Enter over a
// new sheet whose header is typed: the open is refused and the window
// stays on the new sheet, which the next load creates under its own number.
TEST_P(VentanaUnaPlanilla, AnOpenRefusedLeavesTheWindowOnTheSheetItShowed) {
    planilla(65, {5});
    bd_.exec(QStringLiteral("INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA, USUARIO) VALUES ('INVE', '0000', '%1', "
                            "'X', 'CAJA9|OTRO')")
                 .arg(counts::numeroBloqueo(65)));
    const QString retenida = guardado(65);
    ASSERT_NO_FATAL_FAILURE(entraNueva(70));
    ui_->answer(ui::No);
    ASSERT_NO_FATAL_FAILURE(tecleaEn("IdInventario", "65"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(textos(), "El usuario: CAJA9|OTRO, esta modificando este comprobante!\r\nNo puede modificarlo!");
    EXPECT_EQ(texto("IdInventario"), QStringLiteral("70"));

    ASSERT_NO_FATAL_FAILURE(tecleaEn("StockDesde", "0"));
    ASSERT_NO_FATAL_FAILURE(tecleaEn("StockHasta", "0"));
    ui_->answer(ui::OK);
    QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = 70")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = 66")), 0);
    EXPECT_GT(lineas(70), 0);
    EXPECT_EQ(guardado(65), retenida);
}

// "Cierre consolidado" that makes no sheet (nothing to merge, or a sheet to
// merge held elsewhere past the wait) leaves the window on the sheet it
// showed: number, date, depot, lines and lock; a count and the
// observations typed next are stored in it.
TEST_P(VentanaUnaPlanilla, AConsolidationThatMakesNoSheetLeavesTheWindowOnTheSheetShown) {
    esperatest::esperaDeBloqueo(1500);
    ASSERT_TRUE(bd_.abre());
    // Depot 2 on 20/11 has an open sheet without lines; on 21/11 one with a
    // line, whose header another workstation holds.
    bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                            "CONSOLIDADO) VALUES (67, {d '2026-11-20'}, '   2', '', 0, 0)"));
    bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                            "CONSOLIDADO) VALUES (68, {d '2026-11-21'}, '   2', '', 0, 0)"));
    bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                            "DIFERENCIA, COSTO) VALUES (68, '%1', 'UN', 7, 3, 0, -4, 1)")
                 .arg(articulo(0)));
    ASSERT_NO_FATAL_FAILURE(abre(66, {10, 4}));
    const QString otras = guardado(67) + guardado(68);
    const QString id = grilla().TextMatrix(1, counts::col::Id).trimmed();
    struct Caso {
        const char* nombre;
        const char* fecha;
        bool retenida;
        int avisos;
    };
    const Caso casos[] = {{"nothing to merge", "20/11/2026", false, 0}, {"a sheet to merge held", "21/11/2026", true, 1}};
    int conteo = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui_->clear();
        const QString mostrada = guardado(66);
        lookup::instalaVentanaLista([&c](lookup::DatosVentanaLista& v) {
            v.ValorDevuelto = vb::Value(QString::fromLatin1(c.fecha));
            v.Valores = lookup::Coleccion(QList<vb::Value>{vb::Value(QStringLiteral("   2"))});
        });
        ado::Connection otra;
        if (c.retenida) {
            otra.Open(bd_.texto(bd_.base));
            otra.BeginTrans();
            otra.Execute(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = FINALIZADA WHERE IDINVENTARIO = 68"));
            ui_->answerInput(QString());
            ui_->answer(ui::OK);
        }
        QTest::mouseClick(w_->CmdConsolidado(), Qt::LeftButton);
        if (c.retenida) {
            otra.RollbackTrans();
            otra.Close();
        }
        const std::string dichos = textos();
        EXPECT_EQ(dichos.empty(), c.avisos == 0) << dichos;
        EXPECT_EQ(texto("IdInventario"), QStringLiteral("66"));
        EXPECT_EQ(texto("Fecha"), QStringLiteral("01/12/2026"));
        EXPECT_EQ(texto("IdDeposito"), QStringLiteral("1"));
        EXPECT_EQ(grilla().TextMatrix(1, counts::col::Id).trimmed(), id);
        EXPECT_EQ(guardado(66), mostrada);
        EXPECT_EQ(guardado(67) + guardado(68), otras);

        ++conteo;
        clicCelda(1, Conteo1);
        escribe(QByteArray::number(conteo).constData());
        tecla(Qt::Key_Return);
        tecleaEn("obs", c.nombre);
        clicCelda(2, Conteo1);
        EXPECT_EQ(textos(), "");
        EXPECT_DOUBLE_EQ(conteoDeId(id), conteo);
        EXPECT_EQ(cabecera(66, "OBSERVACIONES"), QString::fromLatin1(c.nombre));
        EXPECT_FALSE(finalizada(66));
    }
}

// A count typed and left by anything but Enter or a click on a cell: a tab,
// the grid's own tool buttons, a page key, the window losing the focus. It
// is stored on the line it was typed on before anything else happens, and
// no edit box stays open.
TEST_P(VentanaUnaPlanilla, ACountTypedIsStoredOnItsOwnLineHoweverTheTypingEnds) {
    ASSERT_NO_FATAL_FAILURE(abre(71, {1, 2, 3, 4, 5, 6, 7, 8}));
    grid::QvDbGrid* qv = w_->QvDbGrid();
    const auto boton = [qv](const char* nombre) {
        auto* b = qv->findChild<QToolButton*>(QString::fromLatin1(nombre));
        EXPECT_TRUE(b) << nombre;
        return b;
    };
    const auto clicEn = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() / 2)); };
    QWidget otraVentana;
    otraVentana.resize(200, 100);
    struct Caso {
        const char* nombre;
        std::function<void()> sale;
        int fila = 4;
    };
    const Caso casos[] = {
        {"the Configuración tab",
         [&] {
             QTabBar* barra = w_->SSTab1()->tabBar();
             QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(1).center());
             ASSERT_EQ(w_->SSTab1()->currentIndex(), 1);
             QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(0).center());
         }},
        {"Actualizar", [&] { clicEn(boton("ACTUALIZAR")); }},
        {"Orden Ascendente", [&] { clicEn(boton("ImgOrdenAsc")); }},
        {"Orden Descendente", [&] { clicEn(boton("ImgOrdenDesc")); }},
        {"Orden Natural", [&] { clicEn(boton("ImgOrdenN")); }},
        {"Buscar",
         [&] {
             ui_->answerInput(QString());
             clicEn(boton("BUSCAR"));
         }},
        {"the window losing the focus",
         [&] {
             otraVentana.show();
             otraVentana.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&otraVentana));
             QTest::qWait(20);
             otraVentana.hide();
             activa();
         }},
    };
    int valor = 70;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui_->clear();
        const QString id = grilla().TextMatrix(c.fila, counts::col::Id).trimmed();
        clicCelda(c.fila, Conteo1);
        ++valor;
        escribe(QByteArray::number(valor).constData());
        ASSERT_TRUE(caja()->isVisible());
        c.sale();
        EXPECT_TRUE(caja()->isHidden());
        EXPECT_EQ(textos(), "");
        EXPECT_DOUBLE_EQ(conteoDeId(id), valor);
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE CONTEO1 = %1").arg(valor)), 1);
    }

    // PageDown on a page of three lines: the count stays on its line of page 1.
    qv->CboRegistros()->setCurrentText(QStringLiteral("3"));
    qv->CboRegistros_Enter();
    ASSERT_EQ(grilla().Rows(), 4);
    const QString id = grilla().TextMatrix(2, counts::col::Id).trimmed();
    clicCelda(2, counts::col::Conteo2);
    escribe("55");
    tecla(Qt::Key_PageDown);
    EXPECT_EQ(qv->PaginaActual(), 2);
    EXPECT_TRUE(caja()->isHidden());
    EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT CONTEO2 FROM PL_CONTARIOS WHERE ID = %1").arg(id)).toDouble(), 55);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 71 AND CONTEO2 <> 0")), 1);

    // Typed, the tab left, then "Cerrar Planilla": the closing posts the count.
    const QString ultima = grilla().TextMatrix(1, counts::col::Id).trimmed();
    clicCelda(1, Conteo1);
    escribe("150");
    QTabBar* barra = w_->SSTab1()->tabBar();
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(1).center());
    EXPECT_DOUBLE_EQ(conteoDeId(ultima), 150);
    ui_->clear();
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
    EXPECT_TRUE(finalizada(71));
    EXPECT_TRUE(caja()->isHidden());
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP' AND CANTIDADUD > 100")), 1);
}

// Insert, the code of an article the sheet has, Enter: told once, the edit
// box closed, and the count typed next goes to that article's line.
TEST_P(VentanaUnaPlanilla, AnArticleTheSheetHasTypedOnANewLineIsToldAndItsCountGoesToItsLine) {
    ASSERT_NO_FATAL_FAILURE(abre(72, {10, 4}));
    const QString id = grilla().TextMatrix(1, counts::col::Id).trimmed();
    const QString codigo = articulo(0).trimmed();
    clicCelda(2, counts::col::Stock);
    tecla(Qt::Key_Insert);
    clicCelda(3, counts::col::Articulo);
    ui_->answer(ui::OK);
    escribe(codigo.toLatin1().constData());
    tecla(Qt::Key_Return);
    EXPECT_EQ(textos(), QString::fromUtf8(counts::kMensajeArticuloRepetido).arg(codigo).toStdString());
    EXPECT_TRUE(caja()->isHidden());
    escribe("5");
    tecla(Qt::Key_Return);
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(lineas(72), 2);
    EXPECT_DOUBLE_EQ(conteoDeId(id), 5);
}

// A consolidation that makes no sheet while none is shown leaves the
// prepared header, with no number: the observations typed then, and every
// command called, are refused once; the observations stay in their box,
// stored nowhere.
TEST_P(VentanaUnaPlanilla, WithNoSheetShownNothingTypedIsDroppedInSilence) {
    bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                            "CONSOLIDADO) VALUES (73, {d '2026-11-20'}, '   2', '', 0, 0)"));
    lookup::instalaVentanaLista([](lookup::DatosVentanaLista& v) {
        v.ValorDevuelto = vb::Value(QStringLiteral("20/11/2026"));
        v.Valores = lookup::Coleccion(QList<vb::Value>{vb::Value(QStringLiteral("   2"))});
    });
    QTest::mouseClick(w_->CmdConsolidado(), Qt::LeftButton);
    ASSERT_EQ(texto("IdInventario"), QString());
    const QString antes = planillatest::planillasGuardadas(bd_.texto(bd_.base), QString());
    const std::string sin = counts::kMensajeSinPlanilla;

    // (The grid takes no typing with no sheet shown.)
    ui_->answer(ui::OK);
    ASSERT_NO_FATAL_FAILURE(tecleaEn("obs", "Sin planilla"));
    QTest::mouseClick(w_->campo(QStringLiteral("Fecha"))->editor(), Qt::LeftButton);
    EXPECT_EQ(textos(), sin + "\r\nNo se grabaron las observaciones.");
    EXPECT_EQ(texto("obs"), QStringLiteral("Sin planilla"));

    for (const auto& [nombre, comando] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"Cargar >>>", [&] { w_->cmdFiltrar_Click(); }},
             {"Leer Stock", [&] { w_->CmdLeerStock_Click(); }},
             {"Cerrar Planilla", [&] { w_->cmdCerrar_Click(); }},
             {"Borrar", [&] { w_->UtilQv1_click(QStringLiteral("BORRAR")); }}}) {
        SCOPED_TRACE(nombre);
        ui_->answer(ui::OK);
        comando();
        EXPECT_EQ(textos(), sin);
    }
    EXPECT_EQ(planillatest::planillasGuardadas(bd_.texto(bd_.base), QString()), antes);
}

// The link lost at the commit of a new date, after the server committed
// it: once the link is back the window shows the date stored, says so, and
// no later command writes the old date over the new date's stock.
TEST_P(VentanaUnaPlanilla, ANewDateWhoseCommitLostTheLinkShowsWhatTheServerStored) {
    if (GetParam() != sql::Engine::PostgreSQL)
        GTEST_SKIP() << "only a server loses the answer to a commit";
    ASSERT_NO_FATAL_FAILURE(abre(74, {10, 4}));
    const qint64 sesion = testsupport::sesionServidor(w_->planilla().base().gCnn);
    bool fechaEnviada = false, cortada = false;
    ado::setStatementObserver([&](const QString& sql) {
        if (sql.contains(QLatin1String("SET FECHA"), Qt::CaseInsensitive))
            fechaEnviada = true;
    });
    ado::setCommitObserver([&] {
        if (!fechaEnviada || cortada)
            return;
        cortada = true;
        bd_.valor(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(sesion));
        for (int i = 0; i < 500 && !bd_.valor(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE pid = %1").arg(sesion)).isNull();
             ++i)
            QThread::msleep(10);
        throw ado::detail::lostLink(QStringLiteral("server closed the connection unexpectedly"), QStringLiteral("PostgreSQL"));
    });
    ASSERT_NO_FATAL_FAILURE(tecleaEn("Fecha", "02/12/2026"));
    ui_->answer(ui::OK);
    tecla(Qt::Key_Return);
    ado::setCommitObserver({});
    ado::setStatementObserver({});
    ASSERT_TRUE(cortada);
    const std::string dichos = textos();
    EXPECT_NE(dichos.find("la planilla quedó con la fecha 02/12/2026 y el stock"), std::string::npos) << dichos;
    EXPECT_EQ(dichos.find(" | "), std::string::npos) << dichos;
    EXPECT_EQ(texto("Fecha"), QStringLiteral("02/12/2026"));
    EXPECT_EQ(fecha(74), QDate(2026, 12, 2));

    // The header stored again ("Cargar >>>" with no filter) keeps it.
    QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton);
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(fecha(74), QDate(2026, 12, 2));
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaUnaPlanilla, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace ventanaunaplanillatest
