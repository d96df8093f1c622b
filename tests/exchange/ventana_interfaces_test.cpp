// The count-sheet window's interfaces tab wired to the exchange: saving the
// personalised layout (checked, its refusals shown), the saved layout shown
// when the sheet is opened again, the personalised export of a new sheet
// showing the tab, and the collector filter built from the load filters.
#include "app/settings.h"
#include "counts/frmfiltroscarga.h"
#include "counts/ventana_fixture.h"
#include "exchange/conexion.h"
#include "exchange/diseno_personalizado.h"
#include "platform/vb/convert.h"
#include "platform/vb/locale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using counts::Interfaz;

class VentanaDisenoIntercambio : public ventanatest::VentanaPlanilla {
protected:
    void SetUp() override {
        exchange::conectaPlanilla();
        ventanatest::VentanaPlanilla::SetUp();
    }
    void abrePersonalizada(int n) {
        planilla(n, {10, 4});
        teclea("IdInventario", QString::number(n));
        w_->opcionColector(Interfaz::Personalizada)->setChecked(true);
        w_->SSTab1()->setCurrentIndex(1);
    }
    QString guardado(int n) const {
        return bd_.valor(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'PLNV%1EI'").arg(n)).text();
    }
};

TEST_F(VentanaDisenoIntercambio, TheSavedLayoutIsStoredAndShownWhenTheSheetOpensAgain) {
    abrePersonalizada(7);
    w_->chkCampos(0)->click();   // starts the choice over
    w_->chkCampos(5)->click();
    w_->chkCampos(1)->click();
    w_->OptTipoDatos(0)->click();
    w_->OptSeparadores(1)->click();
    w_->CmbCalificador()->setCurrentIndex(0);
    ui_->answer(ui::OK);
    w_->cmdGrabaCfg()->click();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("La configuración de Exportación - Importación se guardó correctamente."));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al Usuario"));
    const auto anchos = exchange::AnchosPorDefecto(db::gBaseDatos());
    ASSERT_TRUE(anchos);
    QString esperado = QStringLiteral("001200000011000000") + QStringLiteral("10") + QStringLiteral("010") + QStringLiteral("0") +
                       QStringLiteral("0");
    for (const QString& a : *anchos)
        esperado += QLatin1Char('|') + a;
    EXPECT_EQ(guardado(7), esperado);
    EXPECT_EQ(w_->SSTab1()->currentIndex(), 0);
    EXPECT_TRUE(w_->planilla().ModoModificacion);

    // Left and opened again: the saved layout, in its restored captions.
    w_->Form_KeyDown(27);
    EXPECT_FALSE(w_->chkCampos(1)->isChecked());
    ui_->clear();
    teclea("IdInventario", QStringLiteral("7"));
    EXPECT_TRUE(w_->chkCampos(1)->isChecked() && w_->chkCampos(5)->isChecked());
    EXPECT_FALSE(w_->chkCampos(0)->isChecked());
    EXPECT_EQ(w_->chkCampos(1)->text(), QStringLiteral("IdArticulo | Posición 2"));
    EXPECT_EQ(w_->chkCampos(5)->text(), QStringLiteral("Conteo 1 | Posición 1"));
    EXPECT_TRUE(w_->OptTipoDatos(0)->isChecked());
    EXPECT_TRUE(w_->OptSeparadores(1)->isChecked());
    EXPECT_EQ(w_->CmbCalificador()->currentIndex(), 0);
    EXPECT_EQ(counts::EscribeDisenoInterfaz(w_->planilla().diseno), esperado);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(VentanaDisenoIntercambio, ALayoutWithoutArticleOrCountIsRefusedAndNothingIsStored) {
    abrePersonalizada(8);
    w_->chkCampos(0)->click();
    w_->chkCampos(5)->click();
    ui_->answer(ui::OK);
    w_->cmdGrabaCfg()->click();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text,
              QStringLiteral("La Interface de Exportación - Importación requiere el Campo Artículo Obligatoriamente.\r\n"
                             "Acción Denegada!!!\r\nVerifíquelo y vuelva a intentarlo."));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_TRUE(guardado(8).isEmpty());
    EXPECT_EQ(w_->SSTab1()->currentIndex(), 1);

    ui_->clear();
    w_->chkCampos(5)->click();   // unticking starts over: Artículo alone
    w_->chkCampos(1)->click();
    ui_->answer(ui::OK);
    w_->cmdGrabaCfg()->click();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages()[0].text.startsWith(
        QStringLiteral("La Interface de Exportación - Importación requiere al menos un de los dos campos de Conteo")));
    EXPECT_TRUE(guardado(8).isEmpty());
}

TEST_F(VentanaDisenoIntercambio, ANewSheetsPersonalisedExportShowsTheInterfacesTab) {
    w_->UtilQv1_click(QStringLiteral("NUEVO"));
    teclea("IdInventario", texto("IdInventario"));
    teclea("IdDeposito", QStringLiteral("1"));
    ASSERT_TRUE(w_->planilla().ModoAlta);
    w_->opcionColector(Interfaz::Personalizada)->setChecked(true);
    ui_->answer(ui::OK);
    w_->cmdExportar()->click();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("Debe establecer la configuración de la Exportación.\r\n"
                                                      "Realice la configuración e intentelo nuevamente."));
    EXPECT_EQ(w_->SSTab1()->currentIndex(), 1);
    EXPECT_TRUE(w_->FrmPerson()->isVisibleTo(w_.get()));
}

TEST_F(VentanaDisenoIntercambio, ApplyFiltersBuildsTheCollectorFilterFromTheLoadFilters) {
    planilla(9, {1});
    teclea("IdInventario", QStringLiteral("9"));
    w_->opcionColector(Interfaz::Symbol)->setChecked(true);
    w_->SSTab1()->setCurrentIndex(1);
    ui_->answerModal(QStringLiteral("FrmFiltrosCarga"), [](ui::ModalWindow& v) {
        auto& f = static_cast<counts::FrmFiltrosCarga&>(v);
        f.txtFields(counts::FrmFiltrosCarga::Familias)->setText(QStringLiteral("F2"));
        f.txtFields(counts::FrmFiltrosCarga::Rubros)->setText(QStringLiteral("R9"));
        f.cmdAceptar_Click();
        return int(QDialog::Accepted);
    });
    w_->cmdAplicarFiltros()->click();
    EXPECT_EQ(w_->txtWhere()->Text(), QStringLiteral(" WHERE IDFAMILIA IN ('F2')  AND \r\nLTRIM(IDRUBRO) IN ('R9') \r\n"
                                                     " AND SUSPENDIDO=0 AND NOT CODIGOBARRA IS NULL AND CODIGOBARRA<>''"));
    // Accepted with nothing chosen: the default clause alone.
    ui_->answerModal(QStringLiteral("FrmFiltrosCarga"), [](ui::ModalWindow& v) {
        static_cast<counts::FrmFiltrosCarga&>(v).cmdAceptar_Click();
        return int(QDialog::Accepted);
    });
    w_->cmdAplicarFiltros()->click();
    EXPECT_EQ(w_->txtWhere()->Text(), QStringLiteral(" WHERE SUSPENDIDO=0 AND NOT CODIGOBARRA IS NULL AND CODIGOBARRA<>''"));
    EXPECT_EQ(w_->pestanaInterfaces().txtWhere, w_->txtWhere()->Text());
}

// A left click at a point of a widget, as the mouse gives it.
void clic(QWidget* w, QPoint punto = QPoint(-1, -1)) {
    if (punto == QPoint(-1, -1))
        punto = w->rect().center();
    const QPointF local(punto), global(w->mapToGlobal(punto));
    QMouseEvent baja(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent sube(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &baja);
    QApplication::sendEvent(w, &sube);
}

// The Unitech basic reader chosen in the window, and a count file of 3 of
// the article `codigo` for it.
QString archivoUnitech(counts::Frm_Pl_Contarios& w, const settingstest::BaseDePrueba& bd, const QString& codigo) {
    w.opcionColector(Interfaz::UnitechBasico)->setChecked(true);
    const QString barra =
        bd.valor(QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS WHERE IDARTICULO = '%1'").arg(codigo)).text().trimmed();
    EXPECT_FALSE(barra.isEmpty());
    QDir().mkpath(bd.carpeta() + QStringLiteral("/colector"));
    const QString archivo = bd.carpeta() + QStringLiteral("/colector/INVENT");
    QFile f(archivo);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("3+" + barra + "\r\n").toLatin1());
    return archivo;
}

class VentanaImportacion : public VentanaDisenoIntercambio {
protected:
    // Sheet 7 of depot 1 open in the window, the Unitech basic reader chosen,
    // and a count file of its first article.
    QString abreConArchivo() {
        planilla(7, {10, 4});
        teclea("IdInventario", QStringLiteral("7"));
        return archivoUnitech(*w_, bd_, articulo(0));
    }
    // Where the command bar shows an item, in its pixels.
    QPoint puntoDe(const char* tag) const {
        const cmdbar::UtilQv* barra = w_->UtilQv1();
        const int slot = barra->FindItem(QString::fromLatin1(tag));
        for (int y = 0; y < barra->height(); ++y)
            for (int x = 0; x < barra->width(); ++x)
                if (barra->slotEn(QPoint(x, y)) == slot)
                    return QPoint(x, y);
        ADD_FAILURE() << "sin " << tag;
        return {};
    }
    double conteo1De(int n) const {
        return bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = %1 AND IDARTICULO = '%2'")
                             .arg(n)
                             .arg(articulo(0)))
            .toDouble();
    }
};

// While an import writes into the sheet, the bar's items that clear, delete
// or leave it are disabled, a click on "BORRAR" does nothing, and the
// command reached any other way is refused; the window does not close (its
// close request is dropped while the import runs).
TEST_F(VentanaImportacion, DuringAnImportTheSheetCannotBeDeletedClearedOrLeft) {
    const QString archivo = abreConArchivo();
    ASSERT_TRUE(item("BORRAR"));
    const QPoint borrar = puntoDe("BORRAR");
    bool visto = false;
    ui_->onProcessEvents = [&] {
        if (visto)
            return;
        visto = true;
        EXPECT_FALSE(item("BORRAR") || item("NUEVO") || item("CANCELAR") || item("CERRAR"));
        EXPECT_FALSE(w_->cmdImportar()->isEnabled());
        clic(w_->UtilQv1(), borrar);
        w_->UtilQv1_click(QStringLiteral("BORRAR"));
        EXPECT_FALSE(w_->close());
    };
    const QString enCurso = QStringLiteral("Hay una importación en curso: espere a que termine para modificar la planilla.");
    ui_->answerFile(archivo).answer(ui::OK).answer(ui::OK);
    clic(w_->cmdImportar());
    ui_->onProcessEvents = nullptr;

    ASSERT_TRUE(visto);
    const auto m = ui_->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, enCurso);
    EXPECT_TRUE(m[1].text.startsWith(QStringLiteral("Proceso finalizado")));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = 7")).toDouble(), 1);
    EXPECT_EQ(conteo1De(7), 3);
    EXPECT_TRUE(w_->isVisible());
    EXPECT_TRUE(item("BORRAR") && w_->cmdImportar()->isEnabled());
}

// The import's counts are shown by reading the sheet again: the grid stays
// on the line the clerk was on, and the banner keeps naming it, also while
// a closing asks next.
TEST_F(VentanaImportacion, AfterAnImportTheGridStaysOnTheClerksLine) {
    const QString archivo = abreConArchivo();
    const ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    clicCelda(2, counts::col::Stock);
    const QString linea = g.TextMatrix(2, counts::col::Descripcion);
    ASSERT_EQ(w_->lblInfo()->text(), linea);
    ui_->answerFile(archivo).answer(ui::OK);
    clic(w_->cmdImportar());
    ASSERT_TRUE(ui_->allAnswered());
    EXPECT_EQ(conteo1De(7), 3);
    EXPECT_EQ(vb::locale().toDouble(g.TextMatrix(1, counts::col::Conteo1)), 3) << "the counts are shown";
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), counts::col::Stock);
    EXPECT_EQ(w_->lblInfo()->text(), linea);

    QString cartel;
    ui_->answerWith([&] {
        cartel = w_->lblInfo()->text();
        return int(ui::No);
    });
    clic(w_->cmdCerrar());
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_EQ(cartel, linea);
}

// The import button stores a stored sheet's header after a cancelled file
// dialog or a refused or failed collector import, as after an import that
// stored counts; a new sheet the personalised import refuses stays unstored.
TEST_F(VentanaImportacion, AStoredHeaderIsKeptAfterACancelledRefusedOrFailedImport) {
    const QString archivo = abreConArchivo();
    const QString procesado = bd_.carpeta() + QStringLiteral("/colector/INVENT_Procesado3.txt");
    QFile::copy(archivo, procesado);
    const QString malo = bd_.carpeta() + QStringLiteral("/colector/MALO");
    {
        QFile f(malo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x+1\r\n");
    }
    const struct {
        const char* caso;
        QString ruta;
        bool aviso;
    } casos[] = {{"cancelado", QString(), false}, {"procesado", procesado, true}, {"lineas malas", malo, true}};
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString obs = QStringLiteral("Obs %1").arg(++n);
        w_->campo(QStringLiteral("obs"))->setText(obs);
        ui_->clear();
        ui_->answerFile(c.ruta);
        if (c.aviso)
            ui_->answer(ui::OK);
        clic(w_->cmdImportar());
        EXPECT_TRUE(ui_->allAnswered());
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = 7")).text(), obs);
    }

    // A new sheet refused by the personalised import is not stored.
    w_->Form_KeyDown(27);
    w_->UtilQv1_click(QStringLiteral("NUEVO"));
    const QString nueva = texto("IdInventario");
    teclea("IdInventario", nueva);
    teclea("IdDeposito", QStringLiteral("1"));
    ASSERT_TRUE(w_->planilla().ModoAlta);
    w_->opcionColector(Interfaz::Personalizada)->setChecked(true);
    ui_->clear();
    ui_->answer(ui::OK);
    clic(w_->cmdImportar());
    EXPECT_EQ(ui_->messages().at(0).text, QStringLiteral("Debe establecer la configuración de la Importación.\r\n"
                                                         "Realice la configuración e intentelo nuevamente."));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(nueva)).toDouble(), 0);
}

// A sheet merged by another workstation after this window opened it: the
// import is refused naming the merge, and the header stays merged.
TEST_F(VentanaImportacion, AnImportIntoASheetMergedElsewhereIsRefusedAndTheHeaderStaysMerged) {
    const QString archivo = abreConArchivo();
    bd_.exec(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = 1, CONSOLIDADO = 34 WHERE IDINVENTARIO = 7"));
    ui_->answerFile(archivo).answer(ui::OK);
    clic(w_->cmdImportar());
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("La planilla 7 fue consolidada en la planilla 34: ya no admite "
                                                      "conteos.\r\nNo se importó nada: el archivo quedó como estaba."));
    EXPECT_NE(bd_.valor(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 7")).toDouble(), 0);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT CONSOLIDADO FROM PL_CONTARIOScab WHERE IDINVENTARIO = 7")).toDouble(), 34);
    EXPECT_EQ(conteo1De(7), 0);
    EXPECT_TRUE(QFile::exists(archivo));
}

// The window on both engines, driven by real keys and clicks, with the
// exchange wired in.
class VentanaCabecera : public ventanatest::VentanaEnMotores {
protected:
    void SetUp() override {
        exchange::conectaPlanilla();
        ventanatest::VentanaEnMotores::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        activa();
    }
    QWidget* editor(const char* campo) const { return w_->campo(QString::fromLatin1(campo))->editor(); }
    // Sheet `n` of depot 1 opened by typing its number and Enter.
    void abre(int n, std::initializer_list<double> stocks) {
        planilla(n, stocks);
        editor("IdInventario")->setFocus();
        tecla(Qt::Key_A, Qt::ControlModifier);
        escribe(QByteArray::number(n).constData());
        tecla(Qt::Key_Return);
        ASSERT_TRUE(w_->planilla().ModoModificacion);
    }
    // A header box clicked and its text replaced by what is typed, no Enter.
    void tecleaSinEnter(const char* campo, const char* texto) {
        QTest::mouseClick(editor(campo), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), editor(campo));
        tecla(Qt::Key_A, Qt::ControlModifier);
        escribe(texto);
    }
    QString archivoDe(int n) { return archivoUnitech(*w_, bd_, articulo(n)); }
    QDate fechaCabecera(int n) const {
        return vb::CDate(bd_.valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(n))).date();
    }
    double cifra(const QString& sql) const {
        const vb::Value v = bd_.valor(sql);
        return v.isNull() ? 0.0 : v.toDouble();
    }
    // A revaluation button of the interfaces tab clicked, its question and
    // its closing message answered.
    void revaloriza(const char* boton) {
        w_->SSTab1()->setCurrentIndex(1);
        ui_->answer(ui::Yes).answer(ui::OK);
        QTest::mouseClick(w_->findChild<QPushButton*>(QString::fromLatin1(boton)), Qt::LeftButton);
        w_->SSTab1()->setCurrentIndex(0);
    }
};

// A date typed without Enter reaches the header only accepted, with the
// stock that accepting it recalculates: the commands that store the header
// from the boxes, or work from the sheet's date, accept it first.
TEST_P(VentanaCabecera, ACommandAcceptsATypedDateWithItsStockBeforeStoringTheHeader) {
    const QDate nueva(2026, 11, 15);
    struct Caso {
        const char* nombre;
        std::function<void()> manos;
        double conteo;   // of the first article afterwards
    };
    int n = 40;
    const Caso casos[] = {
        {"Importar, dialog cancelled",
         [&] {
             ui_->answerFile(QString());
             QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
         },
         0},
        {"Importar, a file",
         [&] {
             const QString archivo = archivoDe(0);
             ui_->answerFile(archivo).answer(ui::OK);
             QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
         },
         3},
        {"Cargar >>>", [&] { QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton); }, 0},
        {"Leer Stock", [&] { QTest::mouseClick(w_->CmdLeerStock(), Qt::LeftButton); }, 0},
        {"Valorizar al costo segun fecha planilla",
         [&] { revaloriza("cmdValorizaXFecha"); },
         0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++n;
        abre(n, {12345, 12345});
        tecleaSinEnter("Fecha", "15/11/2026");
        ui_->clear();
        c.manos();
        EXPECT_TRUE(ui_->allAnswered());
        for (const ui::Shown& m : ui_->messages())
            EXPECT_NE(m.icon, ui::Icon::Critical) << m.text.toStdString();
        EXPECT_EQ(fechaCabecera(n), nueva);
        double esperado = 0;
        for (int i = 0; i < 2; ++i)
            esperado += cifra(counts::sqlStockAFecha(articulo(i), QStringLiteral("UN"), QStringLiteral("   1"), nueva));
        EXPECT_DOUBLE_EQ(cifra(QStringLiteral("SELECT SUM(STOCK) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(n)), esperado);
        EXPECT_DOUBLE_EQ(cifra(QStringLiteral("SELECT SUM(DIFERENCIA) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(n)),
                         c.conteo - esperado);
        EXPECT_EQ(w_->campo(QStringLiteral("Fecha"))->Text(), QStringLiteral("15/11/2026"));
        w_->UtilQv1_click(QStringLiteral("CANCELAR"));
    }
}

// A date or depot typed and refused stops the command with the message
// Enter gives, the focus back in its box; nothing reaches the header.
TEST_P(VentanaCabecera, ARefusedTypedDateOrDepotStopsTheCommand) {
    // `texto` typed into `campo` without Enter, then `boton` clicked.
    const auto rechaza = [&](const char* campo, const char* texto, QAbstractButton* boton, const char* mensaje) {
        tecleaSinEnter(campo, texto);
        ui_->clear();
        ui_->answer(ui::OK);
        QTest::mouseClick(boton, Qt::LeftButton);
        ASSERT_EQ(ui_->messages().size(), 1u);
        EXPECT_EQ(ui_->messages()[0].text, QString::fromUtf8(mensaje));
        EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al operador..."));
        EXPECT_EQ(QApplication::focusWidget(), editor(campo));
    };
    abre(50, {7});
    rechaza("Fecha", "31/02/2026", w_->cmdImportar(), "Debe Ingresar un Formato de Fecha Válido!!!");
    EXPECT_EQ(fechaCabecera(50), QDate(2026, 12, 1));
    w_->UtilQv1_click(QStringLiteral("CANCELAR"));

    // A new sheet whose depot was accepted, then changed without Enter.
    w_->UtilQv1_click(QStringLiteral("NUEVO"));
    const QString numero = texto("IdInventario");
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Return);
    editor("IdDeposito")->setFocus();
    escribe("1");
    tecla(Qt::Key_Return);
    ASSERT_TRUE(w_->planilla().ModoAlta);
    ASSERT_TRUE(w_->cmdFiltrar()->isEnabled());
    rechaza("IdDeposito", "99", w_->cmdFiltrar(), "El depósito ingresado no existe!!!");
    EXPECT_EQ(cifra(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(numero)), 0);
}

// The import reads the sheet again to show its counts: the grid comes back
// to the clerk's line, also when a line typed in with Insert above it went
// to the end, as the reload orders the lines; the present-cost revaluation
// reloads the same way.
TEST_P(VentanaCabecera, AfterAReloadTheGridIsBackOnTheClerksLine) {
    const ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    struct Caso {
        const char* nombre;
        std::function<void()> manos;
    };
    const Caso casos[] = {
        {"Importar",
         [&] {
             ui_->answerFile(archivoDe(0)).answer(ui::OK);
             QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
         }},
        {"Revalorizar Stock (toma el costo actual)",
         [&] { revaloriza("CmdRevaloriza"); }},
    };
    int n = 60;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        abre(++n, {1, 2, 3, 4});
        // Insert below the second line, the seventh article typed in.
        clicCelda(2, counts::col::Stock);
        tecla(Qt::Key_Insert);
        ASSERT_EQ(g.Row(), 3);
        clicCelda(3, counts::col::Articulo);
        escribe(articulo(6).trimmed().toLatin1().constData());
        tecla(Qt::Key_Return);
        ASSERT_FALSE(g.TextMatrix(3, counts::col::Id).isEmpty());
        // The clerk on the fourth article's line.
        clicCelda(5, counts::col::Conteo1);
        ASSERT_EQ(g.TextMatrix(5, counts::col::Articulo), articulo(3).trimmed());
        ui_->clear();
        c.manos();
        EXPECT_TRUE(ui_->allAnswered());
        EXPECT_EQ(g.TextMatrix(5, counts::col::Articulo), articulo(6).trimmed()) << "the reload took place";
        EXPECT_EQ(g.TextMatrix(g.Row(), counts::col::Articulo), articulo(3).trimmed());
        EXPECT_EQ(g.Col(), counts::col::Conteo1);
        EXPECT_EQ(w_->lblInfo()->text(), g.TextMatrix(g.Row(), counts::col::Descripcion));
        w_->UtilQv1_click(QStringLiteral("CANCELAR"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaCabecera, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace
