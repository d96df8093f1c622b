// An article code or product barcode typed or scanned into a new line of the
// count sheet, with the site's scale template set: the line is the article
// that has that text, with no count read from it; a real scale barcode of a
// weighed article still brings its article and weight. Both engines, through
// the grid with the clerk's keys; every line of the sheet read back.
#include "counts/ventana_fixture.h"
#include "lookup/existearticulo.h"

#include <QLineEdit>

#include <map>
#include <string>

namespace codigotecleadotest {

using counts::col::Articulo;
using counts::col::Conteo1;
using counts::col::Stock;

class CodigoTecleado : public ventanatest::VentanaActiva {
protected:
    void TearDown() override {
        lookup::gTipoEAN.clear();
        lookup::gDecimalesEAN.clear();
        ventanatest::VentanaActiva::TearDown();
    }
    void articulo(const char* codigo, const char* descripcion, const char* barra = "") {
        const auto cc = [](const char* c) {
            return QStringLiteral("'") + QString::fromLatin1(c).rightJustified(25, QLatin1Char(' ')) + QStringLiteral("'");
        };
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, CODIGOBARRA) "
                                "VALUES (%1, '%2', 'UN', %3)")
                     .arg(cc(codigo), QString::fromLatin1(descripcion), *barra ? cc(barra) : QStringLiteral("NULL")));
    }
    // The site's scale template, read as the window reads it when it loads.
    void conPlantilla(const char* plantilla) {
        bd_.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE IN ('TIPOEAN', 'DECIMALESEAN')"));
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'TIPOEAN', '%1'), "
                                "('DATOS', 'DECIMALESEAN', '2')")
                     .arg(QString::fromLatin1(plantilla)));
        w_ = std::make_unique<counts::Frm_Pl_Contarios>();
        w_->CargaVentana();
        w_->show();
        activa();
        ASSERT_EQ(lookup::gTipoEAN, QString::fromLatin1(plantilla));
    }
    // Every line of sheet `n`: article (trimmed) and its first count.
    std::map<std::string, double> lineas(int n) const {
        std::map<std::string, double> r;
        const int total = bd_.valor(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(n)).toInt();
        QString ultimo;
        for (int i = 0; i < total; ++i) {
            ultimo = bd_.valor(QStringLiteral("SELECT MIN(IDARTICULO) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1 AND "
                                              "IDARTICULO > '%2'")
                                   .arg(n)
                                   .arg(ultimo))
                         .text();
            r[ultimo.trimmed().toStdString()] =
                bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = %1 AND IDARTICULO = '%2'")
                              .arg(n)
                              .arg(ultimo))
                    .toDouble();
        }
        return r;
    }
};

TEST_P(CodigoTecleado, TheArticleThatHasTheTextTypedTakesTheLine) {
    articulo("123456789012", "Pieza larga");
    articulo("12345", "Otro 12345");
    articulo("9104", "Galletas", "036000291452");
    articulo("03600", "Otro 03600");
    articulo("54321", "Queso pesado");
    struct Caso {
        const char* plantilla;
        const char* tecleado;
        const char* articulo;     // the line's article
        const char* conteoLeido;  // Conteo 1 the typed text brought
        const char* conteo;       // what the clerk then types ("" keeps it)
        double guardado;          // Conteo 1 stored
    };
    const Caso casos[] = {
        {"0CCCCCPPPPPP", "123456789012", "123456789012", "0", "2", 2},
        {"2CCCCCTTTTTT0", "036000291452", "9104", "0", "3", 3},
        // A weighed article's label: its article, and the weight in grams
        // since it is kept in units.
        {"0CCCCCPPPPPP", "0543210015007", "54321", "1500", "", 1500},
    };
    int n = 70;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.plantilla) + " " + c.tecleado);
        conPlantilla(c.plantilla);
        abre(++n, {4, 6});
        const std::map<std::string, double> antes = lineas(n);
        ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
        clicCelda(2, Stock);
        tecla(Qt::Key_Insert);
        ASSERT_EQ(g.Row(), 3);
        clicCelda(3, Articulo);
        escribe(c.tecleado);
        tecla(Qt::Key_Return);
        EXPECT_TRUE(ui_->messages().empty()) << ui_->messages().front().text.toStdString();
        EXPECT_EQ(g.TextMatrix(3, Articulo).trimmed(), QString::fromLatin1(c.articulo));
        EXPECT_EQ(g.TextMatrix(3, Conteo1).trimmed(), QString::fromLatin1(c.conteoLeido));
        escribe(c.conteo);
        tecla(Qt::Key_Return);
        std::map<std::string, double> esperadas = antes;
        esperadas[c.articulo] = c.guardado;
        EXPECT_EQ(lineas(n), esperadas);
        EXPECT_TRUE(ui_->messages().empty()) << ui_->messages().front().text.toStdString();
        w_->UtilQv1_click(QStringLiteral("CANCELAR"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CodigoTecleado, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace codigotecleadotest
