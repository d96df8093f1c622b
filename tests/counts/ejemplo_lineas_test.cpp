// The sample company's articles as a clerk meets them in a sheet: the loaded
// lines tell them apart by description alone, and a line typed in with
// Insert reads description, presentation and brand once each. Real key and
// mouse events, on both engines.
#include "counts/ventana_fixture.h"

#include <QSet>

namespace {

class LineasDelEjemplo : public ventanatest::VentanaEnMotores {
protected:
    void SetUp() override {
        VentanaEnMotores::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        activa();
    }
};

TEST_P(LineasDelEjemplo, LoadedLinesDifferAndAnInsertedLineReadsEachPartOnce) {
    // The six articles of the first product line, side by side.
    planilla(21, {1, 2, 3, 4, 5, 6});
    QWidget* numero = w_->campo(QStringLiteral("IdInventario"))->editor();
    numero->setFocus();
    QTest::keyClick(numero, Qt::Key_A, Qt::ControlModifier);
    escribe("21");
    tecla(Qt::Key_Return);
    ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    ASSERT_EQ(g.Rows(), 7);
    QSet<QString> vistas;
    for (int r = 1; r <= 6; ++r)
        vistas.insert(g.TextMatrix(r, counts::col::Descripcion).trimmed());
    EXPECT_EQ(vistas.size(), 6) << QStringList(vistas.values()).join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(vistas.contains(QString()));

    // Insert below the last line, article 8 and Enter.
    clicCelda(6, counts::col::Articulo);
    tecla(Qt::Key_Insert);
    ASSERT_EQ(g.Row(), 7);
    clicCelda(7, counts::col::Articulo);
    escribe("8");
    tecla(Qt::Key_Return);
    EXPECT_EQ(g.TextMatrix(7, counts::col::Articulo).trimmed(), QStringLiteral("8"));
    EXPECT_EQ(g.TextMatrix(7, counts::col::Descripcion), QStringLiteral("Fideos spaghetti x 500 g Sol de Mayo"));
    EXPECT_TRUE(ui_->messages().empty()) << ui_->messages().front().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, LineasDelEjemplo, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace
