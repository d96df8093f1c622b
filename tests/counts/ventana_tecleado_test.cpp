// What the clerk types reaches the sheet it was typed for, or is refused
// with a word: a refused open leaves the window on the sheet it was
// preparing, a new sheet's first line stores its header and lock with it,
// under the number, date and depot the boxes show, the observations are
// stored before every command by key or by click (and in no sheet when none
// is shown, nor in its header and setting when the store refuses them), a
// count left open is stored on its own line when the grid scrolls, a closed
// box takes nothing typed until the clerk moves or the window is reset, a
// stored sheet's number typed without Enter is told, the date picker
// opens on the sheet's date and writes only a date picked, and the grid
// takes a click from start-up on. Both engines, through the
// clerk's keys and clicks; every sheet, line and lock involved read back.
#include "app/fechas.h"
#include "app/settings.h"
#include "counts/intercambio.h"
#include "counts/planilla.h"
#include "counts/sentencias.h"
#include "counts/ventana_fixture.h"
#include "platform/companion/ventanas.h"
#include "platform/vb/convert.h"

#include <QToolButton>

#include <functional>
#include <optional>

namespace ventanatecleadotest {

using counts::col::Articulo;
using counts::col::Conteo1;

class VentanaTecleado : public ventanatest::VentanaActiva {
protected:
    void SetUp() override {
        ventanatest::VentanaActiva::SetUp();
        // The clerk's business unit, which a closing's adjustment carries.
        if (!IsSkipped() && !HasFatalFailure())
            app::gUNegocio = bd_.valor(QStringLiteral("SELECT UNEGOCIO FROM TA_USUARIOS WHERE ADMINISTRADOR = 0")).text();
    }
    void TearDown() override {
        app::gUNegocio.clear();
        ventanatest::VentanaActiva::TearDown();
    }
    // The lock row of sheet `n` names another workstation.
    void retenidaPorOtro(int n) {
        bd_.exec(QStringLiteral("INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA, USUARIO) VALUES ('INVE', '0000', "
                                "'%1', 'X', 'CAJA9|OTRO')")
                     .arg(counts::numeroBloqueo(n)));
    }
    // Header and lines of sheet `n`, without its lock.
    QString hoja(int n) const {
        return planillatest::planillasGuardadas(bd_.texto(bd_.base), QStringLiteral(" WHERE IDINVENTARIO = %1").arg(n));
    }
    QString bloqueo(int n) const {
        return bd_.valor(QStringLiteral("SELECT USUARIO FROM V_MV_CTROL_CPTE WHERE TC = 'INVE' AND NUMERO = '%1'")
                             .arg(counts::numeroBloqueo(n)))
            .text();
    }
    QString propio() const { return w_->planilla().duenoBloqueo(); }
    bool cerrada(const char* campo) const { return !w_->campo(QString::fromLatin1(campo))->editor()->isEnabled(); }
    static std::string bloqueada() { return "El usuario: CAJA9|OTRO, esta modificando este comprobante!\r\nNo puede modificarlo!"; }
    static std::string abiertaPorNumero(int n) { return QString::fromUtf8(counts::kMensajeAbiertaPorNumero).arg(n).toStdString(); }
    QString proximo() const { return counts::ProximoNroPlanilla(w_->planilla().base()); }
    QDate fecha(int n) const {
        return vb::CDate(bd_.valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n))).date();
    }
    double deLinea(int n, const char* columna) const {
        return bd_.valor(QStringLiteral("SELECT %1 FROM PL_CONTARIOS WHERE IDINVENTARIO = %2").arg(QString::fromLatin1(columna)).arg(n))
            .toDouble();
    }
    // The stock of an article in a depot at a date, as a sheet's line takes it.
    double stockDe(const QString& codigo, const QString& unidad, const char* deposito, const QDate& dia) const {
        ctl::FlexGrid g;
        counts::Planilla p(g, w_->planilla().base());
        p.IdDeposito = QString::fromLatin1(deposito);
        p.Fecha = dia.toString(QStringLiteral("dd/MM/yyyy"));
        return p.StockDeLinea(codigo, unidad);
    }
    // A new line of `codigo` with count 7, typed as the clerk types it.
    void lineaNueva(const QString& codigo) {
        clicCelda(1, Articulo);
        escribe(codigo.toLatin1().constData());
        tecla(Qt::Key_Return);
        if (caja()->isHidden() && grilla().Col() == Conteo1) {
            escribe("7");
            tecla(Qt::Key_Return);
        }
        QCoreApplication::processEvents();   // the boxes close once the handler has ended
    }
};

// Another workstation holds sheet 103 and sheet 104 (depot 2) is counted.
// With 180 accepted and its depot not yet, 103 and Enter is refused and the
// window stays on 180, its number and its mode: the load creates 180 and
// leaves 103 and 104 as they were. With nothing accepted, the refusal
// proposes 104 as the next number; the depot's Enter accepts it first,
// which opens the stored sheet 104 with a word instead of taking it as new.
TEST_P(VentanaTecleado, ARefusedOpenLeavesTheWindowOnTheSheetItWasPreparing) {
    planilla(103, {5});
    retenidaPorOtro(103);
    deOtroDeposito(104);
    const QString tres = guardado(103), cuatro = guardado(104), hojaCuatro = hoja(104);

    ASSERT_NO_FATAL_FAILURE(tecleaEn("IdInventario", "180"));
    tecla(Qt::Key_Return);
    ASSERT_TRUE(w_->planilla().ModoAlta);
    ui_->answer(ui::OK);
    ASSERT_NO_FATAL_FAILURE(tecleaEn("IdInventario", "103"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(textos(), bloqueada());
    EXPECT_EQ(texto("IdInventario"), QStringLiteral("180"));
    EXPECT_TRUE(w_->planilla().ModoAlta);
    ASSERT_NO_FATAL_FAILURE(tecleaEn("IdDeposito", "1"));
    tecla(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(cargaTodo());
    EXPECT_EQ(cabecera(180, "IDDEPOSITO"), QStringLiteral("1"));
    EXPECT_GT(lineas(180), 3);
    EXPECT_EQ(bloqueo(180), propio());
    EXPECT_EQ(guardado(103), tres);
    EXPECT_EQ(guardado(104), cuatro);

    // Nothing prepared: the next number is proposed, and only proposed: it
    // is checked before anything is stored under it.
    tecla(Qt::Key_Escape);
    ASSERT_FALSE(w_->planilla().muestraPlanilla());
    ui_->answer(ui::OK);
    ASSERT_NO_FATAL_FAILURE(tecleaEn("IdInventario", "103"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(textos(), bloqueada());
    EXPECT_EQ(texto("IdInventario"), QStringLiteral("104"));
    ui_->answer(ui::OK);
    ASSERT_NO_FATAL_FAILURE(tecleaEn("IdDeposito", "1"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(textos(), abiertaPorNumero(104));
    EXPECT_TRUE(w_->planilla().ModoModificacion);
    EXPECT_EQ(texto("IdInventario"), QStringLiteral("104"));
    EXPECT_EQ(texto("IdDeposito"), QStringLiteral("2"));
    EXPECT_TRUE(cerrada("IdInventario") && cerrada("IdDeposito"));
    EXPECT_EQ(hoja(104), hojaCuatro);
    EXPECT_EQ(bloqueo(104), propio());
    EXPECT_EQ(guardado(103), tres);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = 181")), 0);
}

// A count typed on a new sheet before any load stores the sheet's header
// with its line, under this workstation's lock, and closes its number and
// depot. Leaving it asks nothing; the next number proposed is the one
// after it, and the next new sheet, of another depot, takes none of its
// lines.
TEST_P(VentanaTecleado, ALineTypedOnANewSheetStoresItsHeaderAndLockWithIt) {
    ASSERT_NO_FATAL_FAILURE(abre(120, {10}));
    tecla(Qt::Key_Escape);
    const QString nueva = texto("IdInventario");
    ASSERT_EQ(nueva, QStringLiteral("121"));
    ASSERT_NO_FATAL_FAILURE(entraNueva(121));
    const QString codigo = articulo(3).trimmed();
    clicCelda(1, Articulo);
    escribe(codigo.toLatin1().constData());
    tecla(Qt::Key_Return);
    escribe("7");
    tecla(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(cabecera(121, "IDDEPOSITO"), QStringLiteral("1"));
    EXPECT_EQ(lineas(121), 1);
    EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = 121")).toDouble(), 7);
    EXPECT_EQ(bloqueo(121), propio());
    EXPECT_TRUE(cerrada("IdInventario") && cerrada("IdDeposito"));
    const QString hecha = hoja(121);

    tecla(Qt::Key_Escape);
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(texto("IdInventario"), QStringLiteral("122"));
    EXPECT_EQ(hoja(121), hecha);
    // The next new sheet, of depot 2, loaded.
    ASSERT_NO_FATAL_FAILURE(tecleaEn("IdInventario", "122"));
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Return);
    escribe("2");
    tecla(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(cargaTodo());
    EXPECT_EQ(cabecera(122, "IDDEPOSITO"), QStringLiteral("2"));
    EXPECT_GT(lineas(122), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 122 AND CONTEO1 <> 0")), 0);
    EXPECT_EQ(hoja(121), hecha);
    EXPECT_EQ(proximo(), QStringLiteral("123"));
}

// Observations typed and not left, then a command by key or by click: they
// are stored in the sheet's header before it runs, also when the command
// closes the sheet or leaves it.
TEST_P(VentanaTecleado, ObservationsTypedAreStoredBeforeEveryCommandByKeyOrClick) {
    struct Caso {
        const char* nombre;
        std::function<void()> orden;
        bool deja;   // the window shows no sheet afterwards
    };
    const Caso casos[] = {
        {"Cerrar Planilla",
         [&] {
             ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
             QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
         },
         true},
        {"Esc", [&] { tecla(Qt::Key_Escape); }, true},
        {"CANCELAR", [&] { clicBarra("CANCELAR"); }, true},
        {"Cargar >>>", [&] { QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton); }, false},
        {"Leer Stock", [&] { QTest::mouseClick(w_->CmdLeerStock(), Qt::LeftButton); }, false},
    };
    int n = 130;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++n;
        ASSERT_NO_FATAL_FAILURE(abre(n, {10}));
        const QString obs = QStringLiteral("Revisado antes de ") + QString::fromLatin1(c.nombre);
        ASSERT_NO_FATAL_FAILURE(tecleaEn("obs", obs.toLatin1().constData()));
        ui_->clear();
        c.orden();
        EXPECT_TRUE(ui_->allAnswered());
        EXPECT_EQ(cabecera(n, "OBSERVACIONES"), obs);
        EXPECT_EQ(app::Cfg(QStringLiteral("PLNV%1").arg(n)), obs);
        EXPECT_EQ(w_->planilla().muestraPlanilla(), !c.deja);
        if (!c.deja)
            tecla(Qt::Key_Escape);
        ui_->clear();
    }
    EXPECT_NE(cuenta(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 131")), 0);
}

// Observations typed on a shown sheet that another workstation took over
// or closed meanwhile, then Esc: the store refuses them and says so, and
// neither the header nor the sheet's setting takes them.
TEST_P(VentanaTecleado, ObservationsTheStoreRefusesReachNeitherTheHeaderNorTheSetting) {
    struct Caso {
        const char* nombre;
        std::function<void(int)> ajeno;
        std::function<QString(int)> motivo;
    };
    const Caso casos[] = {
        {"taken over by another workstation",
         [&](int n) {
             bd_.exec(QStringLiteral("UPDATE V_MV_CTROL_CPTE SET USUARIO = 'CAJA9|OTRO' WHERE TC = 'INVE' AND NUMERO = '%1'")
                          .arg(counts::numeroBloqueo(n)));
         },
         [](int n) { return counts::motivoPlanillaDeOtro(n, QStringLiteral("CAJA9|OTRO")); }},
        {"closed by another workstation",
         [&](int n) { bd_.exec(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = 1 WHERE IDINVENTARIO = %1").arg(n)); },
         [](int n) { return QStringLiteral("La planilla %1 ya fue cerrada: ya no admite conteos.").arg(n); }},
    };
    int n = 150;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++n;
        ASSERT_NO_FATAL_FAILURE(abre(n, {10}));
        app::GrabaDfg(QStringLiteral("PLNV%1").arg(n), vb::Value(QStringLiteral("Recuento")), QString(), false,
                      QStringLiteral("DATOS"), true, false);
        c.ajeno(n);
        ASSERT_NO_FATAL_FAILURE(tecleaEn("obs", "Nota de otra terminal"));
        ui_->clear();
        ui_->answer(ui::OK).answer(ui::OK);
        tecla(Qt::Key_Escape);
        EXPECT_NE(textos().find((c.motivo(n) + QStringLiteral("\r\nNo se grabaron las observaciones.")).toStdString()),
                  std::string::npos)
            << textos();
        EXPECT_EQ(cabecera(n, "OBSERVACIONES"), QStringLiteral("Recuento"));
        EXPECT_EQ(app::Cfg(QStringLiteral("PLNV%1").arg(n)), QStringLiteral("Recuento"));
        ui_->clear();
        ui_->answer(ui::OK).answer(ui::OK).answer(ui::OK);
        clicBarra("CANCELAR");
        ui_->clear();
    }
}

// A count typed and left open, then the grid scrolled: by five notches of
// the wheel or a click on the scroll bar the line leaves the view, and the
// count is stored on it as the box closes; by one notch the box moves with
// its line, and Enter stores the count there. No other line takes it.
TEST_P(VentanaTecleado, ACountLeftOpenIsStoredOnItsOwnLineWhenTheGridScrolls) {
    ASSERT_NO_FATAL_FAILURE(creaNueva(140));
    struct Caso {
        const char* nombre;
        std::function<void()> mueve;
        int fila;
        bool sigue;   // the line stays in view: the box moves with it
    };
    const Caso casos[] = {{"five wheel notches", [&] { rueda(5); }, 2, false},
                          {"the scroll bar", [&] { bajaConLaBarra(); }, 3, false},
                          {"one wheel notch", [&] { rueda(1); }, 6, true}};
    int valor = 150;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        grilla().setTopRow(1);
        QCoreApplication::processEvents();
        const QString id = grilla().TextMatrix(c.fila, counts::col::Id).trimmed();
        clicCelda(c.fila, Conteo1);
        escribe(QByteArray::number(valor).constData());
        ASSERT_TRUE(caja()->isVisible());
        c.mueve();
        ASSERT_GT(grilla().TopRow(), 1);
        if (c.sigue) {
            ASSERT_TRUE(caja()->isVisible());
            const QRect t = vista()->cellRectTwips(c.fila, Conteo1);
            EXPECT_EQ(caja()->geometry().topLeft(), QPoint(ctl::toPixels(t.x()), ctl::toPixels(t.y())));
            tecla(Qt::Key_Return);
        }
        EXPECT_TRUE(caja()->isHidden());
        EXPECT_EQ(textos(), "");
        EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE ID = %1").arg(id)).toDouble(), valor);
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 140 AND CONTEO1 <> 0")),
                  &c - casos + 1);
        valor += 10;
    }
}

// A stored sheet's number and depot boxes look closed and act closed: a
// click there leaves the focus in the grid, and what is typed next (a
// number and Enter) lands as no count. Moving in the grid again, the
// clerk's typing is taken as before.
TEST_P(VentanaTecleado, AClosedBoxLooksClosedAndTakesNothingTyped) {
    ASSERT_NO_FATAL_FAILURE(creaNueva(150));
    ASSERT_TRUE(cerrada("IdInventario") && cerrada("IdDeposito") && !cerrada("Fecha"));
    const auto fondo = [&](const char* campo) {
        QWidget* e = w_->campo(QString::fromLatin1(campo))->editor();
        const QImage i = e->grab().toImage();
        return i.pixelColor(i.width() - 5, i.height() / 2);
    };
    EXPECT_EQ(fondo("IdInventario"), QColor(0xe4, 0xe4, 0xe4));
    EXPECT_EQ(fondo("IdDeposito"), QColor(0xe4, 0xe4, 0xe4));
    EXPECT_EQ(fondo("Fecha"), QColor(Qt::white));

    clicCelda(2, Conteo1);
    QWidget* foco = QApplication::focusWidget();
    ASSERT_EQ(foco, vista());
    for (const char* campo : {"IdInventario", "IdDeposito"}) {
        SCOPED_TRACE(campo);
        QTest::mouseClick(w_->campo(QString::fromLatin1(campo))->editor(), Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), foco);
        escribe("99");
        tecla(Qt::Key_Return);
        EXPECT_TRUE(caja()->isHidden());
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 150 AND CONTEO1 <> 0")), 0);
        EXPECT_EQ(texto("IdInventario"), QStringLiteral("150"));
    }
    EXPECT_EQ(textos(), "");
    const QString id = grilla().TextMatrix(2, counts::col::Id).trimmed();
    clicCelda(2, Conteo1);
    escribe("5");
    tecla(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE ID = %1").arg(id)).toDouble(), 5);
}

// A stored sheet's number typed into "Planilla Nro:" without Enter, then
// the depot accepted with Enter (nothing accepted before), or "Cargar >>>"
// (a new sheet prepared): the stored sheet opens, as Enter in its box
// would, and the clerk is told so; the command stops, that sheet keeps
// its header and lines, and the new one is not stored.
TEST_P(VentanaTecleado, AStoredSheetsNumberTypedWithoutEnterIsOpenedWithAWord) {
    planilla(160, {10, 4});
    const QString guardada = hoja(160);
    struct Caso {
        const char* nombre;
        std::function<void()> prepara, orden;
    };
    const Caso casos[] = {
        {"the depot's Enter", [] {},
         [&] {
             ASSERT_NO_FATAL_FAILURE(tecleaEn("IdDeposito", "1"));
             tecla(Qt::Key_Return);
         }},
        {"Cargar >>>", [&] { ASSERT_NO_FATAL_FAILURE(entraNueva(170)); },
         [&] { QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        c.prepara();
        ASSERT_NO_FATAL_FAILURE(tecleaEn("IdInventario", "160"));
        ui_->clear();
        ui_->answer(ui::OK);
        c.orden();
        EXPECT_EQ(textos(), abiertaPorNumero(160));
        EXPECT_TRUE(w_->planilla().ModoModificacion);
        EXPECT_EQ(texto("IdInventario"), QStringLiteral("160"));
        EXPECT_TRUE(cerrada("IdInventario"));
        EXPECT_EQ(hoja(160), guardada);
        EXPECT_EQ(bloqueo(160), propio());
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = 170")), 0);
        tecla(Qt::Key_Escape);
    }
}

// A new sheet's first line typed while a header box holds a value typed
// without Enter: the value is accepted first, as a command that writes
// accepts it, and the line is stored under the header the boxes show:
// another depot (the line with that depot's stock), another date (the
// stock at that date), or another new number in place of the one prepared
// (which stays unstored, and whose date, accepted or only typed, the new
// one keeps; so does "Cargar >>>"). The boxes close showing what is stored.
TEST_P(VentanaTecleado, ANewSheetsFirstLineStoresTheHeaderTheBoxesShow) {
    ASSERT_NO_FATAL_FAILURE(grillaEnUso(119));
    const QDate hoy = app::FechaServidor().date();
    // An article whose stock differs between depots 1 and 2 today.
    QString codigo, unidad, idArticulo;
    for (int i = 0; i < 40 && codigo.isEmpty(); ++i) {
        const QString c = articulo(i).trimmed();
        const QString u = bd_.valor(QStringLiteral("SELECT IDUNIDAD FROM V_MA_ARTICULOS WHERE IDARTICULO = '%1'").arg(articulo(i))).text();
        if (stockDe(c, u, "1", hoy) != stockDe(c, u, "2", hoy)) {
            codigo = c;
            unidad = u;
            idArticulo = articulo(i);
        }
    }
    ASSERT_FALSE(codigo.isEmpty());
    // A movement of today in depot 1, so that the stock there differs
    // between today and the other date the cases type.
    const QDate noviembre(2026, 11, 15);
    bd_.exec(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDAD, CANTIDADUD, "
                            "IDUNIDAD, IDUNIDADBASE, ANULADO) VALUES ('SI', '000100000902X', '%1', '   1', {d '%2'}, 1000, "
                            "1000, '%3', '%3', 0)")
                 .arg(idArticulo, hoy.toString(Qt::ISODate), unidad));
    ASSERT_NE(stockDe(codigo, unidad, "1", hoy), stockDe(codigo, unidad, "1", noviembre));
    struct Caso {
        const char* nombre;
        int prepara, guarda;
        const char* campo;
        const char* valor;
        const char* deposito;
        QDate dia;
        // A date accepted with Enter before the typing above.
        const char* fechaAceptada = nullptr;
        // "Cargar >>>" clicked instead of the line typed.
        bool carga = false;
    };
    const Caso casos[] = {
        {"depot 2 typed over 1", 121, 121, "IdDeposito", "2", "2", hoy},
        {"another date typed", 122, 122, "Fecha", "15/11/2026", "1", noviembre},
        {"another new number typed", 123, 125, "IdInventario", "125", "1", hoy},
        {"another new number typed over a date accepted", 171, 172, "IdInventario", "172", "1", noviembre, "15/11/2026"},
        {"another new number typed over a date accepted, then Cargar >>>", 175, 176, "IdInventario", "176", "1", noviembre,
         "15/11/2026", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_NO_FATAL_FAILURE(entraNueva(c.prepara));
        if (c.fechaAceptada) {
            ASSERT_NO_FATAL_FAILURE(tecleaEn("Fecha", c.fechaAceptada));
            tecla(Qt::Key_Return);
            ASSERT_EQ(w_->planilla().Fecha.trimmed(), QString::fromLatin1(c.fechaAceptada));
        }
        ASSERT_NO_FATAL_FAILURE(tecleaEn(c.campo, c.valor));
        ui_->clear();
        ASSERT_EQ(texto("Fecha"), c.dia.toString(QStringLiteral("dd/MM/yyyy")));
        if (c.carga) {
            // A stock range wide enough for every article: the load then
            // reads each line's stock.
            ASSERT_NO_FATAL_FAILURE(tecleaEn("StockDesde", "-99999999"));
            ASSERT_NO_FATAL_FAILURE(tecleaEn("StockHasta", "99999999"));
            ui_->clear();
            ui_->answer(ui::OK);
            QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton);
            EXPECT_TRUE(ui_->allAnswered());
            ui_->clear();
        } else
            ASSERT_NO_FATAL_FAILURE(lineaNueva(codigo));
        EXPECT_EQ(textos(), "");
        EXPECT_EQ(cabecera(c.guarda, "IDDEPOSITO"), QString::fromLatin1(c.deposito));
        EXPECT_EQ(fecha(c.guarda), c.dia);
        const QString delArticulo = QStringLiteral(" AND IDARTICULO = '%1'").arg(idArticulo);
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(c.guarda) + delArticulo), 1);
        if (!c.carga) {
            EXPECT_EQ(lineas(c.guarda), 1);
            EXPECT_DOUBLE_EQ(deLinea(c.guarda, "CONTEO1"), 7);
        }
        EXPECT_NEAR(bd_.valor(QStringLiteral("SELECT STOCK FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(c.guarda) + delArticulo)
                        .toDouble(),
                    stockDe(codigo, unidad, c.deposito, c.dia), 0.0001);
        EXPECT_EQ(bloqueo(c.guarda), propio());
        if (c.prepara != c.guarda) {
            EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(c.prepara)), 0);
            EXPECT_EQ(lineas(c.prepara), 0);
            EXPECT_EQ(bloqueo(c.prepara), QString());
        }
        EXPECT_EQ(texto("IdInventario"), QString::number(c.guarda));
        EXPECT_EQ(texto("IdDeposito"), QString::fromLatin1(c.deposito));
        EXPECT_EQ(texto("Fecha"), c.dia.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_TRUE(cerrada("IdInventario") && cerrada("IdDeposito"));
        tecla(Qt::Key_Escape);
        ui_->clear();
    }
}

// The same with a value that cannot be taken: a depot that does not exist
// refuses the line with its word and the focus goes to its box; a stored
// sheet's number opens that sheet with a word. Nothing of the new sheet is
// stored, and the stored sheet keeps its header and lines.
TEST_P(VentanaTecleado, ANewSheetsFirstLineIsRefusedWithTheWordOfAHeaderBoxRefused) {
    ASSERT_NO_FATAL_FAILURE(grillaEnUso(130));
    planilla(160, {10, 4});
    const QString guardada = hoja(160);
    const QString codigo = articulo(4).trimmed();
    struct Caso {
        const char* nombre;
        int nueva;
        const char* campo;
        const char* valor;
        std::string dicho;
    };
    const Caso casos[] = {
        {"a depot that does not exist", 131, "IdDeposito", "77", "El depósito ingresado no existe!!!"},
        {"a stored sheet's number", 132, "IdInventario", "160", abiertaPorNumero(160)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_NO_FATAL_FAILURE(entraNueva(c.nueva));
        ASSERT_NO_FATAL_FAILURE(tecleaEn(c.campo, c.valor));
        ui_->clear();
        ui_->answer(ui::OK);
        clicCelda(1, Articulo);
        escribe(codigo.toLatin1().constData());
        tecla(Qt::Key_Return);
        EXPECT_EQ(textos(), c.dicho);
        EXPECT_TRUE(caja()->isHidden());
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(c.nueva)), 0);
        EXPECT_EQ(lineas(c.nueva), 0);
        EXPECT_EQ(hoja(160), guardada);
        EXPECT_EQ(texto(c.campo), QString::fromLatin1(c.valor));
        if (c.nueva == 131)
            EXPECT_EQ(QApplication::focusWidget(), w_->campo(QStringLiteral("IdDeposito"))->editor());
        else
            EXPECT_TRUE(cerrada("IdInventario") && w_->planilla().ModoModificacion);
        tecla(Qt::Key_Escape);
        ui_->clear();
    }
}

// Another workstation holds 103 and 104 is stored. With no sheet shown,
// 103 and Enter is refused and 104 only proposed; observations typed then,
// and the depot box clicked or Esc: they stay in the box, no sheet's header
// or setting takes them, and the clerk is told once (Esc leaves the window
// open that once).
TEST_P(VentanaTecleado, ObservationsTypedWithNoSheetReachNoSheet) {
    planilla(103, {5});
    retenidaPorOtro(103);
    deOtroDeposito(104);
    const QString cuatro = guardado(104);
    const QString ajuste = app::Cfg(QStringLiteral("PLNV104"));
    const std::string sin =
        (QString::fromUtf8(counts::kMensajeSinPlanilla) + QString::fromUtf8("\r\nNo se grabaron las observaciones."))
            .toStdString();
    struct Caso {
        const char* nombre;
        std::function<void()> orden;
    };
    const Caso casos[] = {
        {"the depot box clicked", [&] { QTest::mouseClick(w_->campo(QStringLiteral("IdDeposito"))->editor(), Qt::LeftButton); }},
        {"Esc", [&] { tecla(Qt::Key_Escape); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui_->answer(ui::OK);
        ASSERT_NO_FATAL_FAILURE(tecleaEn("IdInventario", "103"));
        tecla(Qt::Key_Return);
        EXPECT_EQ(textos(), bloqueada());
        ASSERT_EQ(texto("IdInventario"), QStringLiteral("104"));
        ASSERT_FALSE(w_->planilla().preparaPlanilla());
        ASSERT_NO_FATAL_FAILURE(tecleaEn("obs", "Nota sin planilla"));
        ui_->answer(ui::OK);
        c.orden();
        EXPECT_TRUE(ui_->allAnswered());
        EXPECT_EQ(textos(), sin);
        EXPECT_TRUE(w_->isVisible());
        EXPECT_EQ(texto("obs"), QStringLiteral("Nota sin planilla"));
        EXPECT_EQ(guardado(104), cuatro);
        EXPECT_EQ(app::Cfg(QStringLiteral("PLNV104")), ajuste);
    }
}

// The date picker (a right click on "Fecha") writes a date only when one is
// picked. Closed without choosing, the sheet keeps its date and its lines'
// stock, though a date was picked earlier in the window, on this sheet or
// on another.
TEST_P(VentanaTecleado, TheDatePickerClosedWithoutChoosingChangesNothing) {
    const auto picker = [&](std::optional<QDate> elegida) {
        ui_->answerModal(QStringLiteral("frmPideFecha"), [elegida](ui::ModalWindow& w) {
            if (!elegida)
                return 0;
            dynamic_cast<vexalon2::VentanaFecha&>(w).setFecha(*elegida);
            return vexalon2::VentanaFecha::Aceptada;
        });
        QTest::mouseClick(w_->campo(QStringLiteral("Fecha"))->editor(), Qt::RightButton);
        EXPECT_TRUE(ui_->allAnswered());
    };
    ASSERT_NO_FATAL_FAILURE(abre(90, {10, 4}));
    picker(QDate(2026, 11, 20));
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(fecha(90), QDate(2026, 11, 20));
    EXPECT_EQ(texto("Fecha"), QStringLiteral("20/11/2026"));
    const QString elegida = hoja(90);

    picker(std::nullopt);
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(hoja(90), elegida);
    EXPECT_EQ(texto("Fecha"), QStringLiteral("20/11/2026"));

    tecla(Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(abre(91, {10, 4}));
    const QString otra = hoja(91);
    picker(std::nullopt);
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(hoja(91), otra);
    EXPECT_EQ(texto("Fecha"), QStringLiteral("01/12/2026"));

    // The picker opens on the sheet's own date, not on the one picked for
    // the other sheet: accepted as it opened, the sheet keeps its date.
    QDate abierta;
    ui_->answerModal(QStringLiteral("frmPideFecha"), [&abierta](ui::ModalWindow& w) {
        abierta = dynamic_cast<vexalon2::VentanaFecha&>(w).fecha();
        return vexalon2::VentanaFecha::Aceptada;
    });
    QTest::mouseClick(w_->campo(QStringLiteral("Fecha"))->editor(), Qt::RightButton);
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_EQ(abierta, QDate(2026, 12, 1));
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(hoja(91), otra);
    EXPECT_EQ(texto("Fecha"), QStringLiteral("01/12/2026"));
}

// Right after start-up, a new sheet prepared as the program's first (its
// number, date and depot accepted): a click on the grid's first row opens
// its article cell, and what is typed next is the sheet's first line, not
// text for the observations.
TEST_P(VentanaTecleado, TheGridTakesAClickAndAFirstLineFromStartUp) {
    ASSERT_NO_FATAL_FAILURE(entraNueva(125));
    const QString codigo = articulo(2).trimmed();
    clicCelda(1, Articulo);
    EXPECT_EQ(grilla().Row(), 1);
    escribe(codigo.toLatin1().constData());
    tecla(Qt::Key_Return);
    escribe("4");
    tecla(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(lineas(125), 1);
    EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = 125")).toDouble(), 4);
    EXPECT_EQ(texto("obs"), QString());
}

// A click on a closed header box makes the window drop the keys typed
// next. A reset of the window by a command given in code (neither a click
// nor a key) ends that: the number then typed into the open number box,
// with Enter, opens its sheet.
TEST_P(VentanaTecleado, AResetEndsTheKeysDroppedForAClosedBox) {
    ASSERT_NO_FATAL_FAILURE(abre(95, {10}));
    planilla(96, {4});
    clicCelda(1, Conteo1);
    QTest::mouseClick(w_->campo(QStringLiteral("IdInventario"))->editor(), Qt::LeftButton);
    w_->UtilQv1_click(QStringLiteral("CANCELAR"));
    ASSERT_FALSE(w_->planilla().muestraPlanilla());
    ASSERT_EQ(QApplication::focusWidget(), w_->campo(QStringLiteral("IdInventario"))->editor());
    escribe("96");
    tecla(Qt::Key_Return);
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(texto("IdInventario"), QStringLiteral("96"));
    EXPECT_TRUE(w_->planilla().ModoModificacion);
    EXPECT_EQ(bloqueo(96), propio());
}

// An import that stores nothing into a new sheet (refused, cancelled or
// failed) stores nothing of it, the header included; one that stored
// counts has its header stored.
TEST_P(VentanaTecleado, AnImportThatStoredNothingLeavesANewSheetUnstored) {
    counts::FinImportacion fin = counts::FinImportacion::SinConteos;
    counts::intercambio().importar = [&fin](counts::Planilla&, counts::PestanaInterfaces&) { return fin; };
    struct Quita {
        ~Quita() { counts::intercambio().importar = {}; }
    } quita;
    ASSERT_NO_FATAL_FAILURE(entraNueva(126));
    QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = 126")), 0);
    EXPECT_TRUE(w_->planilla().esNueva());

    fin = counts::FinImportacion::ConConteos;
    QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
    EXPECT_EQ(textos(), "");
    EXPECT_EQ(cabecera(126, "IDDEPOSITO"), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaTecleado, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace ventanatecleadotest
