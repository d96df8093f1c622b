// The count-sheet window while one of its works writes and gives the
// message loop turns (the closing, the consolidation, "Cargar >>>", "Leer
// Stock", the revaluations, Delete): the clerk's keys and clicks on the
// window meanwhile change nothing, and a write the sheet's logic is asked
// for in the middle of the work is refused, naming the work, and stores
// nothing. Both engines, real Qt events, what is stored read back.
#include "counts/papel_toma_ocupada.h"
#include "counts/ventana_fixture.h"
#include "lookup/clscons3.h"
#include "support/papeles.h"

#include "counts/sentencias.h"
#include "platform/vb/convert.h"

#include <QPushButton>

#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {


using ventanatest::VentanaEnMotores;
using counts::col::Conteo1;

class VentanaOcupada : public VentanaEnMotores {
protected:
    void SetUp() override {
        VentanaEnMotores::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        app::gUNegocio = bd_.valor(QStringLiteral("SELECT UNEGOCIO FROM TA_USUARIOS WHERE ADMINISTRADOR = 0")).text();
        activa();
    }
    void TearDown() override {
        ui_->onProcessEvents = nullptr;
        lookup::instalaVentanaLista({});
        app::gUNegocio.clear();
        VentanaEnMotores::TearDown();
    }

    // Runs `accion` once, at the first turn of the message loop after the
    // progress display showed a text `cuando` accepts.
    void alMostrar(std::function<bool(const QString&)> cuando, std::function<void()> accion) {
        auto hecho = std::make_shared<bool>(false);
        ui_->onProcessEvents = [this, cuando, accion, hecho] {
            if (*hecho)
                return;
            const std::vector<ui::Shown>& s = ui_->shown();
            for (auto it = s.rbegin(); it != s.rend(); ++it)
                if (it->kind == ui::Shown::ProgressShow) {
                    if (cuando(it->text)) {
                        *hecho = true;
                        accion();
                    }
                    return;
                }
        };
    }
    // The clerk's hands: a count typed into the first line with Enter, then
    // Delete on the second.
    void manos() {
        clicCelda(1, Conteo1);
        escribe("77");
        tecla(Qt::Key_Return);
        clicCelda(2, counts::col::Stock);
        tecla(Qt::Key_Delete);
    }
    double numero(const QString& sql) const {
        const vb::Value v = bd_.valor(sql);
        return v.isNull() ? 0.0 : v.toDouble();
    }
    QString textoSql(const QString& sql) const { return bd_.valor(sql).text().trimmed(); }
    QString descripcion(int n) const {
        return textoSql(QStringLiteral("SELECT DESCRIPCION FROM V_MA_ARTICULOS WHERE IDARTICULO = '%1'").arg(articulo(n)));
    }
    // A header box clicked and its text replaced by what is typed, no Enter.
    void tecleaSinEnter(const char* campo, const char* valor) {
        QWidget* e = w_->campo(QString::fromLatin1(campo))->editor();
        QTest::mouseClick(e, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), e);
        tecla(Qt::Key_A, Qt::ControlModifier);
        escribe(valor);
    }
    QStringList mensajes() {
        QStringList m;
        for (const ui::Shown& s : ui_->messages())
            m << s.text;
        return m;
    }
};

// A count typed and a Delete pressed at the first line's, the last line's
// and the final progress step of a closing: one whole closing (the sheet
// closed under one AJP number that the number book holds, a stock row per
// line under it, every line kept), the typed count nowhere.
TEST_P(VentanaOcupada, HandsOnTheWindowDuringAClosingChangeNothing) {
    struct Momento {
        const char* nombre;
        int planilla;
        std::function<bool(const QString&)> cuando;
    };
    const QString ultima = descripcion(2);
    const Momento momentos[] = {
        {"first line", 30, [](const QString& t) { return t.startsWith(QStringLiteral("Actualizando Ajuste de Stock")); }},
        {"last line", 31,
         [&](const QString& t) {
             return t.startsWith(QStringLiteral("Actualizando Ajuste de Stock")) && t.endsWith(QLatin1Char('\n') + ultima);
         }},
        {"closing the sheet", 32, [](const QString& t) { return t.startsWith(QStringLiteral("Cerrando Planilla")); }},
    };
    const auto libro = [this] { return numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP'")); };
    int cerradas = 0;
    double anterior = -1;
    for (const Momento& m : momentos) {
        SCOPED_TRACE(m.nombre);
        abre(m.planilla, {10, 4, 6});
        const double libroAntes = libro();
        ui_->clear();
        bool actuo = false;
        alMostrar(m.cuando, [&] {
            actuo = true;
            manos();
        });
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
        ui_->onProcessEvents = nullptr;
        ASSERT_TRUE(actuo);
        ++cerradas;
        const QStringList vistos = mensajes();
        ASSERT_EQ(vistos.size(), 3) << vistos.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(vistos[2].startsWith(QStringLiteral("LA PLANILLA NÚMERO: %1 FUE CERRADA CORRECTAMENTE.").arg(m.planilla)));

        const QString w = QStringLiteral(" FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(m.planilla);
        EXPECT_NE(numero(QStringLiteral("SELECT FINALIZADA") + w), 0);
        EXPECT_EQ(numero(QStringLiteral("SELECT CONSOLIDADO") + w), -1);
        const QString ajuste = textoSql(QStringLiteral("SELECT AJUSTESTOCK") + w);
        ASSERT_EQ(ajuste.size(), 13);
        // One number taken from the book, the one after the last closing's.
        EXPECT_EQ(libro(), libroAntes + 1);
        if (anterior >= 0) {
            EXPECT_EQ(ajuste.mid(4, 8).toDouble(), anterior + 1);
        }
        anterior = ajuste.mid(4, 8).toDouble();
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(DISTINCT IDCOMPROBANTE) FROM V_MV_STOCK WHERE TC = 'AJP'")), cerradas);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '%1'").arg(ajuste)),
                  3);
        const QString lineas = QStringLiteral(" FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(m.planilla);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*)") + lineas), 3);
        EXPECT_EQ(numero(QStringLiteral("SELECT SUM(CONTEO1)") + lineas), 0);
        EXPECT_EQ(numero(QStringLiteral("SELECT SUM(CANTIDAD) FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '%1'").arg(ajuste)),
                  -20);
        // Closing it again is refused: nothing is posted twice.
        EXPECT_FALSE(w_->cmdCerrar()->isEnabled());
    }
}

// The same hands at the consolidation's first progress step: the two open
// sheets of the depot and date are merged whole into the new one, which
// the window opens; no count typed and no line deleted anywhere.
TEST_P(VentanaOcupada, HandsOnTheWindowDuringAConsolidationChangeNothing) {
    planilla(61, {3, 8});
    abre(60, {10, 4, 6});
    const double mayor = numero(QStringLiteral("SELECT MAX(IDINVENTARIO) FROM PL_CONTARIOScab"));
    lookup::instalaVentanaLista([](lookup::DatosVentanaLista& v) {
        v.ValorDevuelto = vb::Value(QStringLiteral("01/12/2026"));
        v.Valores = lookup::Coleccion(QList<vb::Value>{vb::Value(QStringLiteral("   1"))});
    });
    ui_->clear();
    ui_->answerInput(QString());
    bool actuo = false;
    alMostrar([](const QString&) { return true; }, [&] {
        actuo = true;
        manos();
    });
    QTest::mouseClick(w_->CmdConsolidado(), Qt::LeftButton);
    ui_->onProcessEvents = nullptr;
    ASSERT_TRUE(actuo);
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_EQ(mensajes().join(QStringLiteral(" | ")).toStdString(), "");
    const int nueva = int(mayor) + 1;
    EXPECT_EQ(texto("IdInventario"), QString::number(nueva));
    for (int n : {60, 61}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(numero(QStringLiteral("SELECT CONSOLIDADO FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n)), nueva);
    }
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 60")), 3);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(nueva)), 3);
    EXPECT_EQ(numero(QStringLiteral("SELECT SUM(CONTEO1) FROM PL_CONTARIOS WHERE IDINVENTARIO IN (60, 61, %1)").arg(nueva)), 0);
}

// "Cerrar Planilla" with a date typed in its box and no Enter: the date is
// accepted first, as Enter accepts it (the lines' stock read at it), and
// the adjustment posted at that date with that stock; a date the box
// refuses stops the closing with Enter's message, nothing asked or posted.
TEST_P(VentanaOcupada, TheClosingAcceptsTheTypedDateOrStopsWithItsRefusal) {
    abre(40, {12345, 12345});
    tecleaSinEnter("Fecha", "31/02/2026");
    ui_->clear();
    ui_->answer(ui::OK);
    QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
    EXPECT_EQ(mensajes().join(QStringLiteral(" | ")).toStdString(), "Debe Ingresar un Formato de Fecha Válido!!!");
    EXPECT_EQ(QApplication::focusWidget(), w_->campo(QStringLiteral("Fecha"))->editor());
    EXPECT_EQ(numero(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 40")), 0);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP'")), 0);

    const QDate nueva(2026, 11, 15);
    // Each line reads its own unit's stock at the date: the lines are in UN.
    bd_.exec(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, IDUNIDADBASE, "
                            "ANULADO) VALUES ('REM', 'U1', '%1', '   1', {d '2026-11-10'}, 6, 'UN', 0)")
                 .arg(articulo(0)));
    double stock = 0;
    for (int i = 0; i < 2; ++i)
        stock += numero(counts::sqlStockAFecha(articulo(i), QStringLiteral("UN"), QStringLiteral("   1"), nueva));
    ASSERT_NE(stock, 0);
    tecleaSinEnter("Fecha", "15/11/2026");
    ui_->clear();
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
    ASSERT_EQ(mensajes().size(), 3);
    EXPECT_TRUE(mensajes()[2].startsWith(QStringLiteral("LA PLANILLA NÚMERO: 40 FUE CERRADA CORRECTAMENTE.")));
    EXPECT_EQ(vb::CDate(bd_.valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 40"))).date(), nueva);
    // Nothing counted: the adjustment takes away the stock of that date.
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT SUM(CANTIDAD) FROM V_MV_STOCK WHERE TC = 'AJP'")), -stock);
    EXPECT_EQ(vb::CDate(bd_.valor(QStringLiteral("SELECT MIN(FECHA) FROM V_MV_STOCK WHERE TC = 'AJP'"))).date(), nueva);
    EXPECT_EQ(vb::CDate(bd_.valor(QStringLiteral("SELECT MAX(FECHA) FROM V_MV_STOCK WHERE TC = 'AJP'"))).date(), nueva);
}

// "Cerrar Planilla" on a sheet another workstation took over: the clerk is
// told once who holds it, before anything is asked, and nothing is posted.
TEST_P(VentanaOcupada, AClosingOfASheetAnotherWorkstationTookIsToldOnce) {
    abre(41, {10, 4});
    QProcessEnvironment e;
    bd_.paraOtroProceso(e);
    e.insert(QStringLiteral("PAPEL_EQUIPO"), QStringLiteral("CAJA2"));
    e.insert(QStringLiteral("PAPEL_PLANILLA"), QStringLiteral("41"));
    testsupport::OtraEstacion otra("toma_ocupada", e);
    ASSERT_EQ(otra.espera(QStringLiteral("TOMADO")), QStringLiteral("TOMADO")) << otra.errores().toStdString();
    ui_->clear();
    ui_->answer(ui::OK);
    QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(mensajes().join(QStringLiteral(" | ")).toStdString(),
              "El usuario: CAJA2|CLARA tomó la planilla 41 en otra estación de trabajo y la está modificando: en esta "
              "estación ya no puede modificarse.");
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_FALSE(w_->cmdCerrar()->isEnabled());
    EXPECT_EQ(numero(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 41")), 0);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP'")), 0);
}

// A write the sheet's logic is asked for at a turn of the message loop that
// a work gives (as a late event, or another caller, would ask for it): a
// count, a deletion, an inserted line, the header, the observations and a
// header box accepted are each refused with the work's own text, and none
// of them stores anything; the work itself ends as it would have.
TEST_P(VentanaOcupada, EveryOtherWriteIsRefusedWhileAWorkRuns) {
    const QString espere = QStringLiteral(" en curso: espere a que termine para modificar la planilla.");
    struct Caso {
        const char* nombre;
        QString trabajo;                     // "Hay ..." of the refusals
        std::vector<int> antes, despues;     // answers before and after the refusals
        std::function<void()> boton;
        // At the first turn of the loop after the progress display showed,
        // else at the very first.
        bool trasProgreso = true;
        std::function<void()> prepara = [] {};   // dialogs answered before the first message
    };
    const auto pestana = [this](const char* boton) {
        return [this, boton] {
            w_->SSTab1()->setCurrentIndex(1);
            QTest::mouseClick(w_->findChild<QPushButton*>(QString::fromLatin1(boton)), Qt::LeftButton);
            w_->SSTab1()->setCurrentIndex(0);
        };
    };
    const Caso casos[] = {
        {"Cerrar Planilla", QStringLiteral("Hay un cierre de la planilla"), {ui::Yes, ui::Yes}, {ui::OK},
         [this] { QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton); }},
        {"Cargar >>>", QStringLiteral("Hay una carga de artículos"), {}, {ui::OK},
         [this] {
             w_->campo(QStringLiteral("StockDesde"))->setText(QStringLiteral("1"));
             w_->campo(QStringLiteral("StockHasta"))->setText(QStringLiteral("100000"));
             QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton);
         }},
        {"Leer Stock", QStringLiteral("Hay una lectura del stock"), {}, {},
         [this] { QTest::mouseClick(w_->CmdLeerStock(), Qt::LeftButton); }, false},
        {"Revalorizar", QStringLiteral("Hay una revalorización de costos"), {ui::Yes}, {ui::OK}, pestana("CmdRevaloriza")},
        {"Valorizar", QStringLiteral("Hay una valorización de costos"), {ui::Yes}, {ui::OK}, pestana("cmdValorizaXFecha")},
        {"Delete", QStringLiteral("Hay una eliminación de renglones"), {ui::Yes}, {ui::OK},
         [this] {
             clicCelda(2, counts::col::Stock);
             w_->QvDbGrid()->MsFlexGrid()->setRowSel(3);
             tecla(Qt::Key_Delete);
         },
         false},
        {"Cierre consolidado", QStringLiteral("Hay un cierre consolidado"), {}, {},
         [this] {
             lookup::instalaVentanaLista([](lookup::DatosVentanaLista& v) {
                 v.ValorDevuelto = vb::Value(QStringLiteral("01/12/2026"));
                 v.Valores = lookup::Coleccion(QList<vb::Value>{vb::Value(QStringLiteral("   1"))});
             });
             QTest::mouseClick(w_->CmdConsolidado(), Qt::LeftButton);
         },
         true, [this] { ui_->answerInput(QString()); }},
    };
    int n = 50;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++n;
        abre(n, {10, 4, 6});
        const QString id1 = w_->QvDbGrid()->MsFlexGrid()->TextMatrix(1, counts::col::Id);
        ui_->clear();
        c.prepara();
        for (int a : c.antes)
            ui_->answer(a);
        for (int i = 0; i < 6; ++i)
            ui_->answer(ui::OK);
        for (int a : c.despues)
            ui_->answer(a);
        bool actuo = false;
        ui_->onProcessEvents = [&, n] {
            const auto& s = ui_->shown();
            const bool progreso = std::any_of(s.begin(), s.end(), [](const ui::Shown& v) { return v.kind == ui::Shown::ProgressShow; });
            if (actuo || (c.trasProgreso && !progreso))
                return;
            actuo = true;
            counts::Planilla& p = w_->planilla();
            ctl::FlexGrid& g = p.grilla();
            const int fila = g.Row(), hasta = g.RowSel();
            const counts::CampoTexto edit = p.TxtEdit;
            g.setRow(1);
            p.TxtEdit.Text = QStringLiteral("5");
            p.TxtEdit.DataField = QStringLiteral("Conteo1");
            p.UpdateaCampo(p.TxtEdit, false);
            p.EliminaRenglones();
            w_->MsflexKey(45);
            p.ActualizaEncabezado(QStringLiteral("V"));
            p.GrabaObservaciones(n, QStringLiteral("Otra"));
            counts::CampoTexto fecha{QStringLiteral("15/11/2026"), QStringLiteral("Fecha")};
            p.CampoValida(fecha);
            p.TxtEdit = edit;
            g.setRow(fila);
            g.setRowSel(hasta);
        };
        c.boton();
        ui_->onProcessEvents = nullptr;
        ASSERT_TRUE(actuo);
        EXPECT_TRUE(ui_->allAnswered());
        const QStringList vistos = mensajes();
        ASSERT_EQ(vistos.size(), int(c.antes.size() + 6 + c.despues.size())) << vistos.join(QStringLiteral(" | ")).toStdString();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(vistos[int(c.antes.size()) + i], c.trabajo + espere) << i;
        // None of them stored anything.
        const QString cab = QStringLiteral(" FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n);
        EXPECT_EQ(textoSql(QStringLiteral("SELECT OBSERVACIONES") + cab), QStringLiteral("Recuento"));
        EXPECT_EQ(vb::CDate(bd_.valor(QStringLiteral("SELECT FECHA") + cab)).date(), QDate(2026, 12, 1));
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE ID = %1").arg(id1)), 1);
        EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE ID = %1").arg(id1)), 0);
        w_->UtilQv1_click(QStringLiteral("CANCELAR"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaOcupada, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace
