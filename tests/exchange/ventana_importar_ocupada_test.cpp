// "Importar" in the count-sheet window with the exchange wired in, on both
// engines, through real keys and clicks: the clerk's hands on the window
// while the import writes change nothing, and a sheet another workstation
// took over is told once, before the file dialog.
#include "counts/papel_consolida_dia.h"
#include "counts/espera_bloqueo.h"
#include "counts/papel_toma_ocupada.h"
#include "counts/ventana_fixture.h"
#include "exchange/conexion.h"
#include "support/papeles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QThread>
#include <QToolButton>

#include <cstdio>

namespace {


class VentanaImportarOcupada : public ventanatest::VentanaEnMotores {
protected:
    void SetUp() override {
        exchange::conectaPlanilla();
        ventanatest::VentanaEnMotores::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        activa();
    }
    void TearDown() override {
        ui_->onProcessEvents = nullptr;
        ventanatest::VentanaEnMotores::TearDown();
    }
    // The Unitech basic reader chosen, and a count file of 3 of the first
    // article for it.
    QString archivo() {
        w_->opcionColector(counts::Interfaz::UnitechBasico)->setChecked(true);
        const QString barra = bd_.valor(QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS WHERE IDARTICULO = '%1'")
                                            .arg(articulo(0)))
                                  .text()
                                  .trimmed();
        EXPECT_FALSE(barra.isEmpty());
        QDir().mkpath(bd_.carpeta() + QStringLiteral("/colector"));
        const QString ruta = bd_.carpeta() + QStringLiteral("/colector/INVENT");
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("3+" + barra + "\r\n").toLatin1());
        return ruta;
    }
    double cifra(const QString& sql) const {
        const vb::Value v = bd_.valor(sql);
        return v.isNull() ? 0.0 : v.toDouble();
    }
    QString mensajes() {
        QStringList m;
        for (const ui::Shown& s : ui_->messages())
            m << s.text;
        return m.join(QStringLiteral(" | "));
    }
};

// A count typed and Delete pressed at the import's first turn of the
// message loop: the import stores its file's count alone, every line stays.
TEST_P(VentanaImportarOcupada, HandsOnTheWindowDuringAnImportChangeNothing) {
    abre(7, {10, 4, 6});
    const QString ruta = archivo();
    bool actuo = false;
    ui_->onProcessEvents = [&] {
        if (actuo)
            return;
        actuo = true;
        clicCelda(2, counts::col::Conteo1);
        escribe("77");
        tecla(Qt::Key_Return);
        clicCelda(3, counts::col::Stock);
        tecla(Qt::Key_Delete);
    };
    ui_->answerFile(ruta).answer(ui::OK);
    QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
    ui_->onProcessEvents = nullptr;
    ASSERT_TRUE(actuo);
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_TRUE(mensajes().startsWith(QStringLiteral("Proceso finalizado"))) << mensajes().toStdString();
    const QString lineas = QStringLiteral(" FROM PL_CONTARIOS WHERE IDINVENTARIO = 7");
    EXPECT_EQ(cifra(QStringLiteral("SELECT COUNT(*)") + lineas), 3);
    EXPECT_EQ(cifra(QStringLiteral("SELECT SUM(CONTEO1)") + lineas), 3);
    EXPECT_EQ(cifra(QStringLiteral("SELECT CONTEO1") + lineas + QStringLiteral(" AND IDARTICULO = '%1'").arg(articulo(0))), 3);
    EXPECT_FALSE(QFile::exists(ruta));
}

// "Importar" on a sheet another workstation took over: one message naming
// the holder, no file dialog, nothing stored, the file left where it was.
TEST_P(VentanaImportarOcupada, ASheetAnotherWorkstationTookIsToldOnceBeforeTheFileDialog) {
    abre(8, {10, 4});
    const QString ruta = archivo();
    QProcessEnvironment e;
    bd_.paraOtroProceso(e);
    e.insert(QStringLiteral("PAPEL_EQUIPO"), QStringLiteral("CAJA2"));
    e.insert(QStringLiteral("PAPEL_PLANILLA"), QStringLiteral("8"));
    testsupport::OtraEstacion otra("toma_ocupada", e);
    ASSERT_EQ(otra.espera(QStringLiteral("TOMADO")), QStringLiteral("TOMADO")) << otra.errores().toStdString();
    ui_->clear();
    ui_->answer(ui::OK);
    QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(mensajes().toStdString(), "El usuario: CAJA2|CLARA tomó la planilla 8 en otra estación de trabajo y la está "
                                        "modificando: en esta estación ya no puede modificarse.");
    for (const ui::Shown& s : ui_->shown())
        EXPECT_NE(s.kind, ui::Shown::OpenFile);
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_FALSE(w_->cmdImportar()->isEnabled());
    EXPECT_EQ(cifra(QStringLiteral("SELECT SUM(CONTEO1) FROM PL_CONTARIOS WHERE IDINVENTARIO = 8")), 0);
    EXPECT_TRUE(QFile::exists(ruta));
}

// Another workstation holds the sheet's header (on the embedded engine, the
// whole database) past the lock wait when the clerk clicks "Importar": one
// wait, one message in the words every write uses for it and the import's
// own last line, no header saved after it (which would wait again), nothing
// stored, the file where it was; once the other workstation is done the
// same import goes through.
TEST_P(VentanaImportarOcupada, AnImportMetByAHeldSheetWaitsOnceSaysWhyOnceAndGoesThroughAfterwards) {
    esperatest::esperaDeBloqueo(2000);
    ASSERT_TRUE(bd_.abre());
    abre(9, {10, 4});
    const QString ruta = archivo();
    const QString cabecera = QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = 9");
    const QString obs = bd_.valor(cabecera).text();
    ado::Connection otra;
    otra.Open(bd_.texto(bd_.base));
    otra.BeginTrans();
    otra.Execute(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = FINALIZADA WHERE IDINVENTARIO = 9"));
    // Typed and not stored: a header saved after the import would store it.
    w_->campo(QStringLiteral("obs"))->setText(QStringLiteral("Cambiada"));
    ui_->clear();
    ui_->answerFile(ruta).answer(ui::OK);
    QElapsedTimer reloj;
    reloj.start();
    QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
    QCoreApplication::processEvents();
    const qint64 espera = reloj.elapsed();
    otra.RollbackTrans();
    otra.Close();

    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_EQ(mensajes().toStdString(),
              (esperatest::textoOcupada(GetParam(), 9) + QStringLiteral("\r\nNo se importó nada: el archivo quedó como estaba.")).toStdString());
    EXPECT_LT(espera, 3500) << "waited more than once";
    EXPECT_EQ(cifra(QStringLiteral("SELECT SUM(CONTEO1) FROM PL_CONTARIOS WHERE IDINVENTARIO = 9")), 0);
    EXPECT_EQ(bd_.valor(cabecera).text(), obs);
    EXPECT_TRUE(QFile::exists(ruta));
    EXPECT_TRUE(w_->cmdImportar()->isEnabled()) << "the sheet is still this workstation's and open";

    ui_->clear();
    ui_->answerFile(ruta).answer(ui::OK);
    QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(mensajes().startsWith(QStringLiteral("Proceso finalizado"))) << mensajes().toStdString();
    EXPECT_EQ(cifra(QStringLiteral("SELECT SUM(CONTEO1) FROM PL_CONTARIOS WHERE IDINVENTARIO = 9")), 3);
    EXPECT_FALSE(QFile::exists(ruta));
}

// "Importar" on a sheet another workstation merged into a consolidation:
// refused with one message, and the window is read-only at once (no second
// refusal needed). The refusal goes no further than its command: once the
// merge is undone elsewhere and the sheet opened again, a later command that
// fails for its own reason leaves it as stored, open.
TEST_P(VentanaImportarOcupada, ARefusedImportLeavesTheWindowReadOnlyAndNothingForALaterCommand) {
    abre(70, {12345, 12345});
    const QString ruta = archivo();
    QString errores;
    const QString dicho = consolidadiatest::consolidaEnOtraEstacion(bd_, QStringLiteral("01/12/2026"),
                                                                   QStringLiteral("   1"), &errores);
    const int m = dicho.section(QLatin1Char(' '), 1, 1).toInt();
    ASSERT_GT(m, 70) << dicho.toStdString() << errores.toStdString();
    ui_->clear();
    ui_->answerFile(ruta).answer(ui::OK);
    QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_EQ(mensajes().toStdString(), QStringLiteral("La planilla 70 fue consolidada en la planilla %1: ya no admite "
                                                       "conteos.\r\nNo se importó nada: el archivo quedó como estaba.")
                                            .arg(m)
                                            .toStdString());
    EXPECT_TRUE(QFile::exists(ruta));
    for (const char* campo : {"IdInventario", "Fecha", "IdDeposito"})
        EXPECT_FALSE(w_->campo(QString::fromLatin1(campo))->isEnabled()) << campo;
    EXPECT_FALSE(w_->cmdImportar()->isEnabled());
    EXPECT_FALSE(w_->cmdCerrar()->isEnabled());
    EXPECT_FALSE(w_->cmdFiltrar()->isEnabled());
    EXPECT_FALSE(w_->CmdLeerStock()->isEnabled());
    ui_->clear();
    clicCelda(1, counts::col::Conteo1);
    escribe("8");
    EXPECT_FALSE(w_->QvDbGrid()->TxtEdit()->isVisible());

    // The consolidation sheet deleted elsewhere frees sheet 70 again, with
    // no lines left; the clerk opens it anew and clicks "Leer Stock", which
    // finds nothing to read.
    bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS WHERE IDINVENTARIO IN (70, %1)").arg(m));
    bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(m));
    bd_.exec(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = 0, CONSOLIDADO = 0 WHERE IDINVENTARIO = 70"));
    w_->Inicializa();
    QWidget* numero = w_->campo(QStringLiteral("IdInventario"))->editor();
    numero->setFocus();
    QTest::keyClick(numero, Qt::Key_A, Qt::ControlModifier);
    escribe("70");
    tecla(Qt::Key_Return);
    ASSERT_TRUE(w_->planilla().ModoModificacion);
    ASSERT_TRUE(w_->cmdCerrar()->isEnabled());
    ui_->clear();
    const auto avisoPrevio = ui_->onUnexpected;
    ui_->onUnexpected = [](const QString&) {};
    QTest::mouseClick(w_->CmdLeerStock(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ui_->onUnexpected = avisoPrevio;
    EXPECT_FALSE(w_->planilla().PlanillaFinalizada);
    EXPECT_TRUE(w_->cmdCerrar()->isEnabled());
    EXPECT_TRUE(w_->cmdImportar()->isEnabled());
    EXPECT_TRUE(w_->campo(QStringLiteral("Fecha"))->isEnabled());
    EXPECT_FALSE(w_->planilla().controles.mensajeEstado.contains(QStringLiteral("Consolidado")))
        << w_->planilla().controles.mensajeEstado.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaImportarOcupada, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace
