// The serial, lot and size entry of incoming lines, its cell editor and its
// driver, driven without a display.
#include "documentos_fixture.h"

#include "documents/lotes_ventana.h"
#include "platform/controls/keys.h"

#include <QLabel>
#include <QPushButton>

namespace documentostest {

namespace {

using documents::CargaLotesSeries;
using documents::EditorCeldas;

// Types `valor` into the current cell as a user would and ends with `tecla`.
bool tecleaEntrada(EditorCeldas& e, const QString& valor, int tecla = ctl::key::Return) {
    // The first character goes to the grid, which opens the editor with it, and the rest is typed
    // into the editor. valor must not be empty, because at(0) needs a character.
    e.teclaEnGrilla(valor.at(0).unicode());
    e.escribe(valor.mid(1));
    return e.teclaEnEditor(tecla);
}

// Sets up the incoming side, where no stock is consulted: the grid gets one row per unit with the
// value in column 1, and accepting joins the rows into a list between bars, with "-" for a row
// left empty.
class EntradaLotes : public ConDocumentos {
protected:
    // Tests set earlier values and the size flag before calling this, because CargaDatos fills the
    // rows at once.
    void prepara(CargaLotesSeries& d, double cantidad, bool serie, bool lote) {
        d.Cantidad = cantidad;
        d.EsSerie = serie;
        d.EsLote = lote;
        d.Articulo = QStringLiteral("A1");
        d.CargaDatos();
    }
};

} // namespace

TEST_F(EntradaLotes, SerialsOnePerUnitCopiedDownFromTheFirstRow) {
    CargaLotesSeries d;
    prepara(d, 3, true, false);
    ctl::FlexGrid& g = d.MSFlexGrid1();
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("Número de Serie"));
    EXPECT_EQ(g.ColWidth(0), 0);
    EXPECT_EQ(d.caption(), QStringLiteral("Números de Serie (Deposito: )"));
    // CargaDatos leaves the cursor on the first value cell, so none is chosen before typing. Enter
    // there copies S1 into rows 2 and 3 and moves to row 2, where the next entries replace the
    // copies.
    ASSERT_TRUE(tecleaEntrada(d.TxtEdit(), QStringLiteral("S1")));
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("S1"));
    EXPECT_EQ(g.TextMatrix(3, 1), QStringLiteral("S1"));
    EXPECT_EQ(g.Row(), 2);
    tecleaEntrada(d.TxtEdit(), QStringLiteral("S2"));
    tecleaEntrada(d.TxtEdit(), QStringLiteral("S3"));
    ASSERT_TRUE(d.CmdAceptar_Click());
    EXPECT_EQ(d.Series, QStringLiteral("|S1|S2|S3|"));
    EXPECT_TRUE(d.Lotes.isEmpty());
}

// With both serial and lot set, the values go to Series and Lotes stays empty, whether or not it
// is a size article. Rows left empty still give one "-" each, so the list keeps its 3 items.
TEST_F(EntradaLotes, ListsByKindOfArticle) {
    struct Caso {
        bool serie, lote, talle;
        const char* escrito;   // typed in row 1, or "" for nothing
        const char* series;
        const char* lotes;
    } casos[] = {
        {false, true, false, "L7", "", "|L7|L7|L7|"},
        {true, false, false, "", "|-|-|-|", ""},
        {true, true, false, "X9", "|X9|X9|X9|", ""},
        {true, true, true, "T1", "|T1|T1|T1|", ""},   // a size article with both: serials only
    };
    for (const Caso& c : casos) {
        CargaLotesSeries d;
        d.EsTalle = c.talle;
        prepara(d, 3, c.serie, c.lote);
        if (*c.escrito)
            tecleaEntrada(d.TxtEdit(), QString::fromLatin1(c.escrito));
        ASSERT_TRUE(d.CmdAceptar_Click());
        EXPECT_EQ(d.Series, QString::fromLatin1(c.series)) << c.escrito;
        EXPECT_EQ(d.Lotes, QString::fromLatin1(c.lotes)) << c.escrito;
    }
}

// Four earlier serials meet two units: the rows take A and B, and the others find no row. For
// lots, a "-" read from the earlier list has to come out as "-" again.
TEST_F(EntradaLotes, EarlierValuesFillOneRowEachAndComeBackForLotsToo) {
    CargaLotesSeries d;
    d.SeriesAnteriores = QStringLiteral("|A|B|C|D|");
    prepara(d, 2, true, false);
    EXPECT_EQ(d.MSFlexGrid1().TextMatrix(1, 1), QStringLiteral("A"));
    EXPECT_EQ(d.MSFlexGrid1().TextMatrix(2, 1), QStringLiteral("B"));

    CargaLotesSeries l;
    l.LotesAnteriores = QStringLiteral("|L1|-|");
    prepara(l, 2, false, true);
    ASSERT_TRUE(l.CmdAceptar_Click());
    EXPECT_EQ(l.Lotes, QStringLiteral("|L1|-|"));
}

// With the setting on, which a lower-case value also does, a serial needs an asterisk and a
// quantity: S1 is refused and S1*2 passes. The refusal leaves Series empty.
TEST_F(EntradaLotes, SerialWithQuantitySettingRefusesAPlainSerial) {
    cfg(QStringLiteral("ART_FormatoSerieAsterisco"), QStringLiteral("si"));
    CargaLotesSeries d;
    prepara(d, 2, true, false);
    tecleaEntrada(d.TxtEdit(), QStringLiteral("S1"));
    ui_->answer(ui::OK);
    EXPECT_FALSE(d.CmdAceptar_Click());
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("Segun configuracion del sistema, debe informar NRODESERIE * "
                                                      "CANTIDAD \r\nVerifique la configuracion del sistema - Stock / Otros"));
    EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::None);
    EXPECT_TRUE(d.Series.isEmpty());
    d.MSFlexGrid1().setRow(1);
    tecleaEntrada(d.TxtEdit(), QStringLiteral("S1*2"));
    // Row 2 is written after row 1, because Enter in the first row can copy its value down.
    d.MSFlexGrid1().setTextMatrix(2, 1, QStringLiteral("S2*1"));
    ASSERT_TRUE(d.CmdAceptar_Click());
    EXPECT_EQ(d.Series, QStringLiteral("|S1*2|S2*1|"));
}

TEST_F(EntradaLotes, EditorKeysAndTheValueLeftOpen) {
    CargaLotesSeries d;
    prepara(d, 3, false, true);
    ctl::FlexGrid& g = d.MSFlexGrid1();
    EditorCeldas& e = d.TxtEdit();
    g.setRow(2);
    // Escape drops the typing; the apostrophe never reaches the cell.
    tecleaEntrada(e, QStringLiteral("ZZ"), ctl::key::Escape);
    EXPECT_FALSE(e.abierto());
    EXPECT_EQ(g.TextMatrix(2, 1), QString());
    // Up stores the value as Enter does, less the apostrophe, and then moves one row up.
    tecleaEntrada(e, QStringLiteral("L'2"), ctl::key::Up);
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("L2"));
    EXPECT_EQ(g.Row(), 1);
    // Row 1 takes L1 while row 2 keeps its own L2, which the editor shows further on.
    tecleaEntrada(e, QStringLiteral("L1"), ctl::key::Down);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);   // Down stays in the value column
    // Enter, Space or a control key opens on the cell's own text.
    e.teclaEnGrilla(ctl::key::Return);
    EXPECT_EQ(e.texto(), QStringLiteral("L2"));
    e.descarta();
    // Fill-down from row 2, then empty below row 1.
    d.Toolbar1_ButtonClick(1);
    EXPECT_EQ(g.TextMatrix(3, 1), QStringLiteral("L2"));
    g.setRow(1);
    // Button 2 works from the current row and empties only the rows below it, so L1 stays.
    d.Toolbar1_ButtonClick(2);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("L1"));
    EXPECT_EQ(g.TextMatrix(2, 1), QString());
    // A value still open when the user accepts is taken, not lost; the row
    // emptied stays empty.
    g.setRow(3);
    e.teclaEnGrilla('Q');
    // Accepting stores the open Q in row 3 before it builds the list, and the emptied row 2 gives
    // the "-".
    ASSERT_TRUE(d.CmdAceptar_Click());
    EXPECT_EQ(d.Lotes, QStringLiteral("|L1|-|Q|"));
}

TEST_F(EntradaLotes, LargeQuantitiesGetOneRowPerUnit) {
    // Any number of units gets its rows, without a message; only a count
    // beyond what the grid can hold leaves it as designed, with one row.
    CargaLotesSeries d;
    // With the heading, 25000 units need 25001 rows, and the copy from row 1 must reach the last
    // one.
    prepara(d, 25000, false, true);
    EXPECT_EQ(d.MSFlexGrid1().Rows(), 25001);
    ASSERT_TRUE(tecleaEntrada(d.TxtEdit(), QStringLiteral("L9")));
    EXPECT_EQ(d.MSFlexGrid1().TextMatrix(25000, 1), QStringLiteral("L9"));
    CargaLotesSeries enorme;
    prepara(enorme, 1e9, true, false);
    EXPECT_EQ(enorme.MSFlexGrid1().Rows(), 2);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(EntradaLotes, DriverShowsTheDialogAndReadsItBack) {
    documents::ClsCmnCptes cls;
    // Both outputs start with text, so finding them empty proves that a quantity of 0 clears them
    // without opening the dialog.
    QString series = QStringLiteral("x"), lotes = QStringLiteral("y");
    EXPECT_TRUE(cls.PideSerieLote(QStringLiteral("A1"), 0, QString(), QString(), series, lotes, true, false, false));
    EXPECT_TRUE(series.isEmpty());
    EXPECT_TRUE(lotes.isEmpty());
    EXPECT_TRUE(ui_->shown().empty());

    // The handler plays the user. It finds S7 from the earlier list in row 1 and adds S8 in row 2,
    // and the driver hands both back as serials. The cast to a reference throws if another kind of
    // window comes up.
    ui_->answerModal(QStringLiteral("FrmCargaLotesySeries"), [](ui::ModalWindow& w) {
        auto& v = dynamic_cast<documents::FrmCargaLotesySeries&>(w);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Números de Serie (Deposito: )"));
        EXPECT_EQ(v.lblArticulo()->text(), QStringLiteral("A1"));
        EXPECT_EQ(v.logica().MSFlexGrid1().TextMatrix(1, 1), QStringLiteral("S7"));
        v.logica().MSFlexGrid1().setTextMatrix(2, 1, QStringLiteral("S8"));
        v.CmdAceptar()->click();
        return 1;
    });
    EXPECT_TRUE(cls.PideSerieLote(QStringLiteral("A1"), 2, QStringLiteral("|S7|"), QString(), series, lotes, true,
                                  false, false));
    EXPECT_EQ(series, QStringLiteral("|S7|S8|"));
    EXPECT_TRUE(lotes.isEmpty());

    // Cancelled: both lists come back as the line had them.
    ui_->answerModal(QStringLiteral("FrmCargaLotesySeries"), [](ui::ModalWindow& w) {
        dynamic_cast<documents::FrmCargaLotesySeries&>(w).CmdCancelar()->click();
        return 0;
    });
    // The result is true after a cancel as well. The lots list returns unchanged even though the
    // dialog was opened for serials.
    EXPECT_TRUE(cls.PideSerieLote(QStringLiteral("A1"), 2, QStringLiteral("|S7|S8|"), QStringLiteral("|L|"), series,
                                  lotes, true, false, false));
    EXPECT_EQ(series, QStringLiteral("|S7|S8|"));
    EXPECT_EQ(lotes, QStringLiteral("|L|"));
}

} // namespace documentostest
