// Where the import's file dialog starts when the clerk presses "Importar":
// his home folder the first time, then the last folder he chose a count file
// in, kept per application user.
#include "counts/ventana_fixture.h"
#include "exchange/conexion.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class CarpetaDeImportacion : public ventanatest::VentanaPlanilla {
protected:
    void SetUp() override {
        exchange::conectaPlanilla();
        ventanatest::VentanaPlanilla::SetUp();
    }
    // Presses "Importar", answers its file dialog with `archivo` ("" cancels)
    // and gives the folder the dialog started in.
    QString importa(const QString& archivo) {
        ui_->clear();
        ui_->answerFile(archivo);
        if (!archivo.isEmpty())
            ui_->answer(ui::OK);   // the import's final message
        QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
        EXPECT_TRUE(ui_->allAnswered());
        for (const ui::Shown& s : ui_->shown())
            if (s.kind == ui::Shown::OpenFile)
                return s.file.folder;
        return QStringLiteral("<sin diálogo>");
    }
};

TEST_F(CarpetaDeImportacion, StartsAtHomeThenInTheLastFolderOfEachUser) {
    planilla(7, {10, 4});
    teclea("IdInventario", QStringLiteral("7"));
    w_->opcionColector(counts::Interfaz::UnitechBasico)->setChecked(true);
    const QString colector = bd_.carpeta() + QStringLiteral("/colector");
    QDir().mkpath(colector);
    const QString archivo = colector + QStringLiteral("/INVENT");
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString barra =
            bd_.valor(QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS WHERE IDARTICULO = '%1'").arg(articulo(0)))
                .text()
                .trimmed();
        f.write(("3+" + barra + "\r\n").toLatin1());
    }
    const QString home = QDir::homePath();
    ASSERT_NE(QDir::currentPath(), home);

    EXPECT_EQ(importa(QString()), home);   // a cancelled dialog keeps nothing
    EXPECT_EQ(importa(archivo), home);
    EXPECT_EQ(importa(QString()), colector);

    // Another clerk at this workstation starts at home; the first
    // finds his folder again, whatever the case he logs in with. The first
    // leaves the sheet free for the other (it is written under its lock).
    w_->planilla().LiberaBloqueos();
    app::gUsuarioLogeado = QStringLiteral("ADMIN");
    EXPECT_EQ(importa(QString()), home);
    app::gUsuarioLogeado = QStringLiteral("deposito");
    EXPECT_EQ(importa(QString()), colector);

    // A folder that is gone: home again.
    ASSERT_TRUE(QDir(colector).removeRecursively());
    EXPECT_EQ(importa(QString()), home);
}

} // namespace
