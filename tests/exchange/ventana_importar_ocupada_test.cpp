// "Importar" in the count-sheet window with the exchange wired in, on both
// engines, through real keys and clicks: the clerk's hands on the window
// while the import writes change nothing, and a sheet another workstation
// took over is told once, before the file dialog.
#include "counts/papel_toma_ocupada.h"
#include "counts/ventana_fixture.h"
#include "exchange/conexion.h"
#include "support/papeles.h"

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

INSTANTIATE_TEST_SUITE_P(Engines, VentanaImportarOcupada, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace
