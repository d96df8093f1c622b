// The count-sheet window's exchange commands through the clerk's keys and
// clicks, on both engines, every line, setting row and file read back: a
// collector line for an article the sheet lacks takes the stock a typed line
// takes; a sheet written with a layout reads back with every count as it was
// (or the export is refused, naming the article, and writes nothing); the
// layout is saved only for a sheet this workstation may write; "Costo"
// writes the load files at cost, and a filter dialog closed without
// accepting keeps the filter there was.
#include "counts/frmfiltroscarga.h"
#include "platform/vb/codec.h"
#include "ventana_intercambio_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

namespace ventanaintercambiotest {

using counts::Interfaz;

class VentanaIntercambio : public ventanaintercambio::VentanaConIntercambio {
protected:
    // The interface chosen by a click on its option, on the interfaces tab.
    void eligeInterfaz(Interfaz i) {
        ASSERT_NO_FATAL_FAILURE(pestana(1));
        QRadioButton* o = w_->opcionColector(i);
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(8, o->height() / 2));
        ASSERT_TRUE(o->isChecked());
    }
    QString ruta(const char* nombre) const { return bd_.carpeta() + QLatin1Char('/') + QString::fromLatin1(nombre); }
    static QStringList lineasArchivo(const QString& ruta) {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return vb::splitLines(vb::fromCp1252(f.readAll()));
    }
    double linea(int n, const QString& articulo, const char* campo) const {
        return bd_.valor(QStringLiteral("SELECT %1 FROM PL_CONTARIOS WHERE IDINVENTARIO = %2 AND IDARTICULO = '%3'")
                             .arg(QString::fromLatin1(campo))
                             .arg(n)
                             .arg(articulo))
            .toDouble();
    }
    // The book stock of depot 1 at the sheets' date, as the stock rows hold it.
    double stockLibros(const QString& articulo) const {
        const vb::Value v = bd_.valor(QStringLiteral("SELECT SUM(CANTIDADUD) FROM V_MV_STOCK WHERE IDARTICULO = '%1' AND "
                                                     "IDDEPOSITO = '   1' AND FECHA <= {d '2026-12-01'} AND ANULADO = 0")
                                          .arg(articulo));
        return v.isNull() ? 0 : v.toDouble();
    }
};

// Sheet 20 opened with its number (its stock range boxes empty) holds three
// articles; a collector file counts 3 of a fourth, which has book stock in
// the depot: its new line takes that stock (at the sheet's date) and its
// difference is the count minus it, so the close posts what was counted.
TEST_P(VentanaIntercambio, AnImportedLineTakesTheStockOfTheSheetsDepotAtItsDate) {
    ASSERT_NO_FATAL_FAILURE(abre(20, {10, 4, 7}));
    QString nuevo;
    double libros = 0;
    for (int i = 3; i < 40 && libros <= 0; ++i) {
        nuevo = articulo(i);
        libros = stockLibros(nuevo);
    }
    ASSERT_GT(libros, 0) << "no article with stock in depot 1";
    EXPECT_TRUE(texto("StockDesde").trimmed().isEmpty());
    const QString barra =
        bd_.valor(QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS WHERE IDARTICULO = '%1'").arg(nuevo)).text().trimmed();
    ASSERT_NO_FATAL_FAILURE(eligeInterfaz(Interfaz::UnitechBasico));
    const QString archivo = ruta("INVENT");
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("3+" + barra + "\r\n").toLatin1());
    f.close();
    ui_->answerFile(archivo).answer(ui::OK);
    QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
    EXPECT_TRUE(ui_->allAnswered());
    ui_->clear();

    EXPECT_DOUBLE_EQ(linea(20, nuevo, "STOCK"), libros);
    EXPECT_DOUBLE_EQ(linea(20, nuevo, "CONTEO1"), 3);
    EXPECT_DOUBLE_EQ(linea(20, nuevo, "DIFERENCIA"), 3 - libros);
    // The grid shows the line as stored.
    const ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    bool vista = false;
    for (int r = 1; r < g.Rows(); ++r) {
        if (g.TextMatrix(r, counts::col::Articulo).trimmed() != nuevo.trimmed())
            continue;
        vista = true;
        EXPECT_DOUBLE_EQ(vexalon2::gUtiles().TextoANumero(g.TextMatrix(r, counts::col::Stock)).toDouble(), libros);
    }
    EXPECT_TRUE(vista);
    // The lines the sheet held keep their stock.
    EXPECT_DOUBLE_EQ(linea(20, articulo(0), "STOCK"), 10);
}

// The sheet's layout as a clerk sets it on the tab: the default widths
// cannot carry a count of 12345.678, so the export is refused naming the
// article and writes nothing; with the count's width typed as 12 and the
// layout saved, the file is written, and imported back into the same sheet
// it leaves every count as it was.
TEST_P(VentanaIntercambio, ASheetExportedWithItsLayoutReadsBackAsItWas) {
    ASSERT_NO_FATAL_FAILURE(abre(30, {10, 4, 7}));
    bd_.exec(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 12345.678, CONTEO2 = 0 WHERE IDINVENTARIO = 30 AND "
                            "IDARTICULO = '%1'")
                 .arg(articulo(0)));
    bd_.exec(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 2.5, CONTEO2 = -1.25 WHERE IDINVENTARIO = 30 AND "
                            "IDARTICULO = '%1'")
                 .arg(articulo(1)));
    std::vector<std::pair<double, double>> antes;
    for (int i = 0; i < 3; ++i)
        antes.emplace_back(linea(30, articulo(i), "CONTEO1"), linea(30, articulo(i), "CONTEO2"));
    ASSERT_NO_FATAL_FAILURE(eligeInterfaz(Interfaz::Personalizada));
    const QString archivo = ruta("Planilla30.txt");

    ui_->answerFile(archivo).answer(ui::OK);
    QTest::mouseClick(w_->cmdExportar(), Qt::LeftButton);
    auto m = ui_->messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].text.contains(QStringLiteral("\r\nArtículo %1: Conteo 1 \"%2\" no cabe en el ancho 8")
                                       .arg(articulo(0).trimmed(), vb::Value(12345.678).text())))
        << m[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(archivo));
    ui_->clear();

    ASSERT_NO_FATAL_FAILURE(tecleaEn("conteo1M", "12"));
    ASSERT_NO_FATAL_FAILURE(tecleaEn("Conteo2M", "12"));
    ASSERT_NO_FATAL_FAILURE(tecleaEn("DiferenciaM", "12"));
    ui_->answer(ui::OK);
    QTest::mouseClick(w_->cmdGrabaCfg(), Qt::LeftButton);
    ASSERT_EQ(textos(), "La configuración de Exportación - Importación se guardó correctamente.");
    ui_->answerFile(archivo).answer(ui::OK);
    QTest::mouseClick(w_->cmdExportar(), Qt::LeftButton);
    ASSERT_EQ(textos(), "Exportación Finalizada!!!");
    EXPECT_EQ(lineasArchivo(archivo).value(0), QStringLiteral("30"));

    bd_.exec(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 1, CONTEO2 = 1 WHERE IDINVENTARIO = 30"));
    ui_->answerFile(archivo).answer(ui::OK);
    QTest::mouseClick(w_->cmdImportar(), Qt::LeftButton);
    EXPECT_EQ(textos(), "Importación Finalizada!!!");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(linea(30, articulo(i), "CONTEO1"), antes[size_t(i)].first);
        EXPECT_DOUBLE_EQ(linea(30, articulo(i), "CONTEO2"), antes[size_t(i)].second);
    }
}

// The layout of a sheet another workstation deleted, or closed, meanwhile:
// one message, no settings row (a later sheet of that number would open with
// it), and a closed sheet shown read-only.
TEST_P(VentanaIntercambio, TheLayoutIsSavedOnlyForASheetThisWorkstationMayWrite) {
    struct Caso {
        const char* nombre;
        int n;
        const char* cambio;
        const char* motivo;
    };
    const Caso casos[] = {
        {"deleted", 75, "DELETE FROM PL_CONTARIOS WHERE IDINVENTARIO = 75; DELETE FROM PL_CONTARIOScab WHERE IDINVENTARIO = 75",
         "La planilla 75 ya no existe: otra estación la borró."},
        {"closed", 76, "UPDATE PL_CONTARIOScab SET FINALIZADA = 1 WHERE IDINVENTARIO = 76", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_NO_FATAL_FAILURE(abre(c.n, {10}));
        ASSERT_NO_FATAL_FAILURE(eligeInterfaz(Interfaz::Personalizada));
        for (const QString& s : QString::fromLatin1(c.cambio).split(QStringLiteral("; ")))
            bd_.exec(s);
        ui_->answer(ui::OK);
        QTest::mouseClick(w_->cmdGrabaCfg(), Qt::LeftButton);
        const auto m = ui_->messages();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_TRUE(m[0].text.endsWith(QStringLiteral("\r\nNo se guardó la configuración de Exportación - Importación.")))
            << m[0].text.toStdString();
        if (c.motivo) {
            EXPECT_TRUE(m[0].text.startsWith(QString::fromUtf8(c.motivo))) << m[0].text.toStdString();
        }
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = 'PLNV%1EI'").arg(c.n)).toInt(), 0);
        if (!c.motivo) {
            EXPECT_TRUE(w_->planilla().PlanillaFinalizada);
        }
        ui_->clear();
        ASSERT_NO_FATAL_FAILURE(pestana(0));
        tecla(Qt::Key_Escape);
        ui_->clear();
    }
}

// "Costo" chosen in the price list writes every collector's load file at
// cost. A family filter accepted, then "Aplicar Filtros" again and
// "Cancelar": the filter stays, and the next export writes that family's
// articles only; accepted with nothing chosen, the default filter.
TEST_P(VentanaIntercambio, CostAndACancelledFilterDialogKeepWhatTheClerkChose) {
    ASSERT_NO_FATAL_FAILURE(abre(40, {10}));
    ASSERT_NO_FATAL_FAILURE(eligeInterfaz(Interfaz::PSion));
    QComboBox* lista = w_->dpdLista();
    ASSERT_EQ(lista->itemText(0), QStringLiteral("Costo"));
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Home);
    ASSERT_EQ(lista->currentText(), QStringLiteral("Costo"));

    const int todos = bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 0 AND NOT "
                                               "CODIGOBARRA IS NULL AND CODIGOBARRA <> ''"))
                          .toInt();
    ASSERT_GT(todos, 0);
    const QString psion = ruta("QV_PSion");
    ui_->answerFile(psion).answer(ui::OK);
    QTest::mouseClick(w_->cmdExportar(), Qt::LeftButton);
    EXPECT_EQ(textos(), (QStringLiteral("Proceso finalizado\r\nArchivo Generado en: ") + psion).toStdString());
    EXPECT_EQ(lineasArchivo(psion).size(), todos);
    // The other query-first writers too.
    for (const auto& [interfaz, nombre] : {std::pair{Interfaz::Symbol, "QV_Symbol"}, std::pair{Interfaz::Unitech, "QV_Unitech"}}) {
        ASSERT_NO_FATAL_FAILURE(eligeInterfaz(interfaz));
        ui_->answerFile(ruta(nombre)).answer(ui::OK);
        QTest::mouseClick(w_->cmdExportar(), Qt::LeftButton);
        EXPECT_EQ(textos(), (QStringLiteral("Proceso finalizado\r\nArchivo Generado en: ") + ruta(nombre)).toStdString());
        EXPECT_GE(lineasArchivo(ruta(nombre)).size(), todos);
    }

    // One family, accepted.
    const QString familia =
        bd_.valor(QStringLiteral("SELECT MIN(IDFAMILIA) FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 0")).text().trimmed();
    const int deFamilia = bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 0 AND NOT "
                                                   "CODIGOBARRA IS NULL AND CODIGOBARRA <> '' AND IDFAMILIA = '%1'")
                                        .arg(familia))
                              .toInt();
    ASSERT_GT(deFamilia, 0);
    ASSERT_LT(deFamilia, todos);
    ASSERT_NO_FATAL_FAILURE(eligeInterfaz(Interfaz::PSion));
    ui_->answerModal(QStringLiteral("FrmFiltrosCarga"), [&](ui::ModalWindow& v) {
        auto& f = static_cast<counts::FrmFiltrosCarga&>(v);
        f.txtFields(counts::FrmFiltrosCarga::Familias)->setText(familia);
        f.cmdAceptar_Click();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(w_->cmdAplicarFiltros(), Qt::LeftButton);
    const QString filtro = w_->txtWhere()->Text();
    EXPECT_TRUE(filtro.contains(familia)) << filtro.toStdString();
    // Again, and cancelled: the filter stays.
    ui_->answerModal(QStringLiteral("FrmFiltrosCarga"), [](ui::ModalWindow& v) {
        static_cast<counts::FrmFiltrosCarga&>(v).cmdCancelar_Click();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(w_->cmdAplicarFiltros(), Qt::LeftButton);
    EXPECT_EQ(w_->txtWhere()->Text(), filtro);
    ui_->answerFile(psion).answer(ui::OK);
    QTest::mouseClick(w_->cmdExportar(), Qt::LeftButton);
    ui_->clear();
    EXPECT_EQ(lineasArchivo(psion).size(), deFamilia);
    // Accepted with nothing chosen: the default filter alone.
    ui_->answerModal(QStringLiteral("FrmFiltrosCarga"), [](ui::ModalWindow& v) {
        static_cast<counts::FrmFiltrosCarga&>(v).cmdAceptar_Click();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(w_->cmdAplicarFiltros(), Qt::LeftButton);
    EXPECT_EQ(w_->txtWhere()->Text(), QStringLiteral(" WHERE SUSPENDIDO=0 AND NOT CODIGOBARRA IS NULL AND CODIGOBARRA<>''"));
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaIntercambio, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace ventanaintercambiotest
