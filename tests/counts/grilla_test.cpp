// The sheet grid's layout, its floating edit box and the moves between cells.
#include "counts/planilla.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace {

using namespace counts;

class GrillaPlanilla : public ::testing::Test {
protected:
    void SetUp() override {
        p_.InicializaGrids();
        grilla_.setRows(4);
        grilla_.setTextMatrix(1, col::Articulo, QStringLiteral("101"));
        grilla_.setTextMatrix(1, col::Conteo1, QStringLiteral("0"));
        grilla_.setTextMatrix(2, col::Articulo, QStringLiteral("102"));
        grilla_.setTextMatrix(2, col::Conteo1, QStringLiteral("3"));
    }
    void en(int r, int c) {
        grilla_.setRow(r);
        grilla_.setCol(c);
    }
    testsupport::ScriptedUi ui_;
    ctl::FlexGrid grilla_;
    Planilla p_{grilla_};
};

TEST_F(GrillaPlanilla, LayoutHasTwelveColumnsWithTitlesAndAHiddenId) {
    Planilla otra(grilla_);
    bool ajuste = false;
    otra.inicializaGrillaAjuste = [&] { ajuste = true; };
    otra.TxtEdit.Visible = true;
    otra.InicializaGrids();
    EXPECT_EQ(grilla_.Rows(), 2);
    EXPECT_EQ(grilla_.Cols(), 12);
    EXPECT_TRUE(grilla_.TextMatrix(0, 0).isEmpty());
    const char* titulos[] = {"IdArticulo", "Descripcion", "Unidad", "Stock", "Conteo 1", "Conteo 2",
                             "Diferencia", "ID", "C.Barra", "Familia", "Costo"};
    for (int c = 1; c <= 11; ++c)
        EXPECT_EQ(grilla_.TextMatrix(0, c), QString::fromLatin1(titulos[c - 1]));
    EXPECT_EQ(grilla_.ColWidth(col::Id), 0);
    EXPECT_GT(grilla_.ColWidth(col::Descripcion), 3 * grilla_.ColWidth(col::Articulo));
    EXPECT_EQ(grilla_.ColAlignment(col::Articulo), 1);
    EXPECT_EQ(grilla_.ColAlignment(col::Descripcion), 2);
    EXPECT_TRUE(ajuste);
    EXPECT_FALSE(otra.TxtEdit.Visible);
}

TEST_F(GrillaPlanilla, EditBoxPropertiesFollowTheColumn) {
    p_.TextPropiedades(p_.TxtEdit, 1);
    EXPECT_EQ(p_.TxtEdit.DataField, QStringLiteral("IdArticulo"));
    EXPECT_EQ(p_.TxtEdit.Tag, QStringLiteral("V_MA_Articulos"));
    p_.TextPropiedades(p_.TxtEdit, 5);
    EXPECT_EQ(p_.TxtEdit.DataField, QStringLiteral("Conteo1"));
    EXPECT_TRUE(p_.TxtEdit.Tag.isEmpty());
    p_.TextPropiedades(p_.TxtEdit, 3);
    EXPECT_TRUE(p_.TxtEdit.DataField.isEmpty());
    CampoTexto cabecera;
    cabecera.DataField = QStringLiteral("Fecha");
    cabecera.MaxLength = 10;
    p_.TextPropiedades(cabecera, 5);
    EXPECT_EQ(cabecera.DataField, QStringLiteral("Fecha"));
    EXPECT_EQ(cabecera.MaxLength, 25);
    // F5 on a count column: no lookup.
    en(1, 5);
    p_.txtEditKeyDown(116);
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_F(GrillaPlanilla, TypingOpensTheBoxOrMovesPastCellsThatAreNotEdited) {
    en(3, 5);   // a row without article
    p_.MsflexGridEdt('7');
    EXPECT_EQ(grilla_.Col(), 6);
    p_.MsflexGridEdt('7');
    EXPECT_EQ(grilla_.Col(), 7);
    p_.MsflexGridEdt('7');
    EXPECT_EQ(grilla_.Col(), 8);
    p_.MsflexGridEdt('7');
    EXPECT_EQ(grilla_.Col(), 8);
    EXPECT_FALSE(p_.TxtEdit.Visible);
    en(1, 1);   // an article already there
    p_.MsflexGridEdt('9');
    EXPECT_EQ(grilla_.Col(), 5);
    EXPECT_FALSE(p_.TxtEdit.Visible);
    p_.MsflexGridEdt('9');
    EXPECT_TRUE(p_.TxtEdit.Visible);
    EXPECT_EQ(p_.TxtEdit.Text, QStringLiteral("9"));
    EXPECT_EQ(p_.TxtEdit.SelStart, 1);
    EXPECT_EQ(p_.TxtEdit.DataField, QStringLiteral("Conteo1"));
    en(2, 5);   // a double click keeps the cell's text, caret at its end
    p_.MsflexGridEdt(32);
    EXPECT_EQ(p_.TxtEdit.Text, QStringLiteral("3"));
    EXPECT_EQ(p_.TxtEdit.SelStart, 1);
}

TEST_F(GrillaPlanilla, MovesAfterEnterUpAndDown) {
    en(3, 5);   // the last row: one row more, and its article column
    p_.EditKeyCode(13);
    EXPECT_EQ(grilla_.Rows(), 5);
    EXPECT_EQ(grilla_.Row(), 4);
    EXPECT_EQ(grilla_.Col(), 1);
    en(1, 6);   // the next row has an article: its first count
    p_.EditKeyCode(13);
    EXPECT_EQ(grilla_.Row(), 2);
    EXPECT_EQ(grilla_.Col(), 5);
    en(1, 1);   // a first count of 0 stays on the row
    p_.EditKeyCode(13);
    EXPECT_EQ(grilla_.Row(), 1);
    EXPECT_EQ(grilla_.Col(), 5);
    en(2, 1);   // a first count of 3 moves on
    p_.EditKeyCode(13);
    EXPECT_EQ(grilla_.Row(), 3);
    en(1, 0);
    p_.EditKeyCode(38);
    EXPECT_EQ(grilla_.Row(), 1);
    en(2, 5);
    p_.EditKeyCode(40);
    EXPECT_EQ(grilla_.Row(), 3);
    EXPECT_EQ(grilla_.Col(), 0);
    en(grilla_.Rows() - 1, 5);
    p_.EditKeyCode(40);
    EXPECT_EQ(grilla_.Row(), grilla_.Rows() - 1);
    // Enter on the last column goes to the next row instead of past the grid.
    en(1, 11);
    p_.EditKeyCode(13);
    EXPECT_EQ(grilla_.Row(), 2);
}

TEST_F(GrillaPlanilla, DecimalSeparatorTypedOnce) {
    en(1, 5);
    p_.TxtEdit.Text = QStringLiteral("12");
    EXPECT_EQ(p_.txtEditKeyPress('.'), int(','));
    p_.TxtEdit.Text = QStringLiteral("12,5");
    EXPECT_EQ(p_.txtEditKeyPress(','), 0);
    EXPECT_EQ(p_.txtEditKeyPress('.'), 0);
    EXPECT_EQ(p_.txtEditKeyPress('-'), int('-'));
    EXPECT_EQ(p_.txtEditKeyPress(13), 0);
    // An empty box on a row without a line stores nothing and does not move.
    en(3, 1);
    p_.TxtEdit.Text.clear();
    p_.txtEditKeyDown(13);
    EXPECT_EQ(grilla_.Row(), 3);
    EXPECT_EQ(grilla_.Col(), 1);
}

} // namespace
