// The count-sheet window with the exchange wired in, on both engines,
// through the clerk's keys and clicks: a new sheet whose layout was saved
// is still new, held by this workstation when it is loaded or imported
// into; opening a sheet shows its own layout or the defaults, never a width
// typed for another; shared depots whose save was refused never reach the
// stock. Every sheet, line and lock involved read back.
#include "counts/base_grupo.h"
#include "exchange/diseno_personalizado.h"
#include "schema/schema.h"
#include "ventana_intercambio_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include <functional>

namespace ventanaplanillanuevatest {

class VentanaPlanillaNueva : public ventanaintercambio::VentanaConIntercambio {
protected:
    // "Personalizada" chosen and its tab shown.
    void personalizada() {
        w_->opcionColector(counts::Interfaz::Personalizada)->setChecked(true);
        ASSERT_NO_FATAL_FAILURE(pestana(1));
    }
    // "<<< Guardar Configuración >>>" clicked: the layout is saved.
    void guardaDiseno() {
        ui_->answer(ui::OK);
        QTest::mouseClick(w_->cmdGrabaCfg(), Qt::LeftButton);
        ASSERT_EQ(textos(), "La configuración de Exportación - Importación se guardó correctamente.");
    }
    QString bloqueo(int n) const {
        return bd_.valor(QStringLiteral("SELECT USUARIO FROM V_MV_CTROL_CPTE WHERE TC = 'INVE' AND NUMERO = '%1'")
                             .arg(counts::numeroBloqueo(n)))
            .text();
    }
    static std::array<QString, 8> anchosVista() {
        const auto a = counts::AnchosPorDefecto(db::gBaseDatos());
        return a ? *a : std::array<QString, 8>{};
    }
};

// A new sheet's layout saved (which leaves its new-sheet mode), then
// "Cargar >>>" or a collector import: the header is stored with the lines
// or counts, under a lock that names this workstation, and the import is
// not refused for a sheet that was never stored.
TEST_P(VentanaPlanillaNueva, ALayoutSavedOnANewSheetLeavesItNewHeldAndImportedInto) {
    const QString barra = bd_.valor(QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS WHERE IDARTICULO = '%1'")
                                        .arg(articulo(0)))
                              .text()
                              .trimmed();
    ASSERT_FALSE(barra.isEmpty());
    struct Caso {
        const char* nombre;
        std::function<void()> orden;
        int lineasMinimas;
        double conteo;
    };
    const QString ruta = bd_.carpeta() + QStringLiteral("/INVENT");
    const Caso casos[] = {
        {"Cargar >>>",
         [&] {
             ASSERT_NO_FATAL_FAILURE(tecleaEn("StockDesde", "0"));
             ASSERT_NO_FATAL_FAILURE(tecleaEn("StockHasta", "0"));
             ui_->answer(ui::OK);
             QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton);
         },
         4, 0},
        {"Importar",
         [&] {
             w_->opcionColector(counts::Interfaz::UnitechBasico)->setChecked(true);
             QFile f(ruta);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(("3+" + barra + "\r\n").toLatin1());
             f.close();
             ui_->answerFile(ruta).answer(ui::OK);
             QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
         },
         1, 3},
    };
    int n = 190;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ++n;
        ASSERT_NO_FATAL_FAILURE(entraNueva(n));
        ASSERT_NO_FATAL_FAILURE(personalizada());
        w_->chkCampos(1)->click();
        w_->chkCampos(5)->click();
        ASSERT_NO_FATAL_FAILURE(guardaDiseno());
        ASSERT_FALSE(w_->planilla().ModoAlta);
        c.orden();
        EXPECT_TRUE(ui_->allAnswered());
        for (const ui::Shown& m : ui_->messages())
            EXPECT_FALSE(m.text.contains(QStringLiteral("ya no existe"))) << m.text.toStdString();
        ui_->clear();
        EXPECT_EQ(cabecera(n, "IDDEPOSITO"), QStringLiteral("1"));
        EXPECT_GE(lineas(n), c.lineasMinimas);
        EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT SUM(CONTEO1) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(n))
                             .toDouble(),
                         c.conteo);
        EXPECT_EQ(bloqueo(n), w_->planilla().duenoBloqueo());
        EXPECT_FALSE(w_->campo(QStringLiteral("IdInventario"))->editor()->isEnabled());
        tecla(Qt::Key_Escape);
    }
}

// 99 typed as the article's width on a new sheet's tab and never saved,
// then a stored sheet without a layout opened with its number and Enter:
// its tab shows the default width, and its layout save stores that.
TEST_P(VentanaPlanillaNueva, OpeningASheetShowsItsOwnLayoutOrTheDefaults) {
    planilla(200, {10});
    const QString porDefecto = anchosVista()[1];
    ASSERT_FALSE(porDefecto.isEmpty());
    ASSERT_NE(porDefecto, QStringLiteral("99"));
    ASSERT_NO_FATAL_FAILURE(entraNueva(210));
    ASSERT_NO_FATAL_FAILURE(personalizada());
    ASSERT_NO_FATAL_FAILURE(tecleaEn("IdArticuloM", "99"));
    ASSERT_NO_FATAL_FAILURE(tecleaEn("IdInventario", "200"));
    tecla(Qt::Key_Return);
    ASSERT_TRUE(w_->planilla().ModoModificacion);
    EXPECT_EQ(texto("IdArticuloM"), porDefecto);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(w_->chkCampos(i)->isChecked()) << i;
    ASSERT_NO_FATAL_FAILURE(pestana(1));
    ASSERT_NO_FATAL_FAILURE(guardaDiseno());
    const QStringList guardado =
        bd_.valor(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'PLNV200EI'")).text().split(QLatin1Char('|'));
    ASSERT_EQ(guardado.size(), 9);
    EXPECT_EQ(guardado[2], porDefecto);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = 'PLNV210EI'")).toInt(), 0);
}

// "Depósito Local" 1 and "Depósito Compartido" 9 typed and their save
// refused: the boxes show what is saved again, and no command copies them
// into the sheet. On the embedded engine, with a group company whose depot
// 9 holds 100 of an article of a shared supplier, a line of that article
// added afterwards takes the local stock alone.
TEST_P(VentanaPlanillaNueva, SharedDepotsWhoseSaveWasRefusedNeverReachTheStock) {
    const QString compartido = articulo(1);
    const bool grupo = GetParam() == sql::Engine::SQLite;
    if (grupo) {
        ASSERT_NO_FATAL_FAILURE(
            basegrupo::creaBaseGrupo(bd_.texto(QStringLiteral("grupo")), compartido, "2026-11-01", 100));
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'GRP_BASE', 'grupo')"));
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'GRP_SERVER', 'local')"));
        bd_.exec(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, PROVEEDORCOMPARTIDO) VALUES ('PCOMP', 1)"));
        bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTAPROVEEDOR = 'PCOMP' WHERE IDARTICULO = '%1'").arg(compartido));
        w_->planilla().ConectaServidorGrupo();
        ASSERT_TRUE(w_->planilla().servidorGrupo().gOpenFlag);
    }
    ASSERT_NO_FATAL_FAILURE(abre(220, {10}));
    // A clerk who is no administrator.
    struct Clerk {
        bool antes = db::gBaseDatos().gEsAdmin;
        ~Clerk() { db::gBaseDatos().gEsAdmin = antes; }
    } clerk;
    db::gBaseDatos().gEsAdmin = false;
    const QString local1 = w_->txtDepComp1()->text(), local2 = w_->txtDepComp2()->text();
    ASSERT_NO_FATAL_FAILURE(pestana(1));
    for (const auto& [caja, valor] : {std::pair{w_->txtDepComp1(), "1"}, std::pair{w_->txtDepComp2(), "9"}}) {
        QTest::mouseClick(caja, Qt::LeftButton);
        caja->selectAll();
        escribe(valor);
    }
    ui_->answer(ui::OK);
    QTest::mouseClick(w_->findChild<QPushButton*>(QStringLiteral("cmdGuardaDep")), Qt::LeftButton);
    EXPECT_EQ(textos(), "Sólo un administrador puede grabar la configuración de depósitos compartidos.");
    EXPECT_EQ(w_->txtDepComp1()->text(), local1);
    EXPECT_EQ(w_->txtDepComp2()->text(), local2);

    // A command, then a line of the shared article.
    ASSERT_NO_FATAL_FAILURE(pestana(0));
    QTest::mouseClick(w_->cmdFiltrar(), Qt::LeftButton);
    EXPECT_EQ(w_->planilla().txtDepComp1, local1);
    EXPECT_EQ(w_->planilla().txtDepComp2, local2);
    clicCelda(1, counts::col::Stock);
    tecla(Qt::Key_Insert);
    clicCelda(2, counts::col::Articulo);
    escribe(compartido.trimmed().toLatin1().constData());
    tecla(Qt::Key_Return);
    EXPECT_EQ(textos(), "");
    const vb::Value local = bd_.valor(QStringLiteral("SELECT SUM(CANTIDADUD) FROM V_MV_STOCK WHERE IDARTICULO = '%1' AND "
                                                     "IDDEPOSITO = '   1' AND FECHA <= {d '2026-12-01'} AND ANULADO = 0")
                                          .arg(compartido));
    const double propio = local.isNull() ? 0 : local.toDouble();
    EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT STOCK FROM PL_CONTARIOS WHERE IDINVENTARIO = 220 AND IDARTICULO = '%1'")
                                   .arg(compartido))
                         .toDouble(),
                     propio);
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaPlanillaNueva, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace ventanaplanillanuevatest
