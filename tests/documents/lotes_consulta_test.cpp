// The stock lots and serials offered for an outgoing line, the query mode's
// checks and acceptance, and the outgoing driver, on SQLite and PostgreSQL.
#include "lotes_fixture.h"

#include "documents/lotes_ventana.h"
#include "platform/controls/keys.h"

#include <QPushButton>

namespace documentostest {

namespace {

using documents::CargaLotesSeries;

// Drives the outgoing side of the lot and serial dialog, from the stock rows it offers to the
// lists it hands back. The grid holds lot, serial, stock and chosen quantity in columns 0 to 3,
// and CmdAceptar_Click turns its rows into two lists that pair up by position. In this mode Lotes
// carries the items, each made of lot, this mark and serial, while Series carries the quantities.
// PideSerieLote_Salidas runs the same steps after deducting what other grid lines have taken.
// Replies to messages and dialogs are queued in ui_ before the call that needs them.
const QString kMarcaConsulta = QString(QChar(0xFF));

class ConsultaLotes : public LotesEnMotores {
protected:
    void SetUp() override {
        LotesEnMotores::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it is checked
        // again before writing to a database that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        cfg(QStringLiteral("DepositoDefault"), QStringLiteral("1"));
        // A1 by lots: L1 5 and L2 4 in depot 1 (L3 elsewhere, L0 used up).
        stock(QStringLiteral("A1"), QStringLiteral("   1"), QStringLiteral("L1"), QString(), 5);
        stock(QStringLiteral("A1"), QStringLiteral("   1"), QStringLiteral("L2"), QString(), 4);
        stock(QStringLiteral("A1"), QStringLiteral("   2"), QStringLiteral("L3"), QString(), 9);
        stock(QStringLiteral("A1"), QStringLiteral("   1"), QStringLiteral("L0"), QString(), 0);
        // S1 by serials.
        for (const char* s : {"N1", "N2", "N3"})
            stock(QStringLiteral("S1"), QStringLiteral("   1"), QString(), QString::fromLatin1(s), 1);
    }
    void stock(const QString& art, const QString& dep, const QString& lote, const QString& serie, double cant) {
        movimiento(art, dep, QString(), lote, serie, cant);
    }
    // The query dialog of an article of depot 1, filled.
    void consulta(CargaLotesSeries& d, const QString& art, double cantidad, bool lote = true, bool serie = false) {
        // The fields have to be set before CargaDatos, which builds the rows and the proposal from
        // them. Tests that need earlier lists or other lines' lists set those before calling this
        // helper.
        d.EsConsultaDeSerieLote = true;
        d.Deposito = QStringLiteral("   1");
        d.Articulo = art;
        d.Cantidad = cantidad;
        d.EsLote = lote;
        d.EsSerie = serie;
        d.CargaDatos();
    }
};

} // namespace

// Stock is handed out in row order until the request is covered: 7 takes the 5 of L1 and then 2 of
// the 4 in L2. The closing row has no lot and a quantity of 0.
TEST_P(ConsultaLotes, StockRowsAndTheProposal) {
    CargaLotesSeries d;
    consulta(d, QStringLiteral("A1"), 7);
    ctl::FlexGrid& g = d.MSFlexGrid1();
    EXPECT_EQ(g.TextMatrix(0, 0), QStringLiteral("LOTE"));
    EXPECT_EQ(g.TextMatrix(0, 3), QStringLiteral("CANT. "));
    EXPECT_EQ(columna(g, 0), (QStringList{"L1", "L2", ""}));
    EXPECT_EQ(columna(g, 2), (QStringList{"5", "4", ""}));
    EXPECT_EQ(columna(g, 3), (QStringList{"5", "2", "0"}));
    ASSERT_TRUE(d.CmdAceptar_Click());   // unseen: the sum equals the request
    // The closing row is listed too, as a bare mark with quantity 0, which keeps the two lists the
    // same length.
    EXPECT_EQ(d.Lotes, "|L1" + kMarcaConsulta + "|L2" + kMarcaConsulta + "|" + kMarcaConsulta + "|");
    EXPECT_EQ(d.Series, QStringLiteral("|5|2|0|"));
    EXPECT_TRUE(ui_->shown().empty());
}

// The stock is 5 + 4 = 9 against a request of 12. With MostrarForm off, accepting fails with one
// message and leaves lists and quantity alone. With it on, the user is asked whether to lower the
// request.
TEST_P(ConsultaLotes, TooLittleStockUnseenIsRefusedAndShownIsAsked) {
    CargaLotesSeries d;
    consulta(d, QStringLiteral("A1"), 12);
    EXPECT_EQ(columna(d.MSFlexGrid1(), 3), (QStringList{"5", "4", "0"}));
    ui_->answer(ui::OK);
    EXPECT_FALSE(d.CmdAceptar_Click());
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("El Stock es Menor a la cantidad solicitada "));
    EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Information);
    EXPECT_TRUE(d.Lotes.isEmpty());   // nothing built
    EXPECT_EQ(d.Cantidad, 12);

    d.MostrarForm = true;
    // No answers the question and OK the reminder that follows, so the messages so far have
    // indexes 0 to 2.
    ui_->answer(ui::No).answer(ui::OK);
    EXPECT_FALSE(d.CmdAceptar_Click());
    EXPECT_EQ(ui_->messages()[2].text, QStringLiteral("Debe Ajustar la suma de las cantidades a :12"));
    // Yes makes the sum the new request, so Cantidad is also an output: it drops from 12 to 9.
    ui_->answer(ui::Yes);
    ASSERT_TRUE(d.CmdAceptar_Click());
    EXPECT_EQ(ui_->messages()[3].text,
              QStringLiteral("La suma de las cantidades Informadas, Es Menor a la solicitada en el Formulario de "
                             "Carga de Datos\r\n¿Desea Ajustar la Cantidad Solicitada en el Formulario?"));
    EXPECT_EQ(d.Cantidad, 9);
}

TEST_P(ConsultaLotes, OtherLinesLowerTheStockButNotTheLineItself) {
    // Row 1 is another line that took 3 of L1; row 2 is the line itself.
    ctl::FlexGrid doc;
    doc.setCols(120);
    doc.setRows(3);
    doc.setTextMatrix(1, 0, QStringLiteral("a1"));
    doc.setTextMatrix(1, 24, "|L1" + kMarcaConsulta + "|");
    doc.setTextMatrix(1, 25, QStringLiteral("|3|"));
    doc.setTextMatrix(2, 0, QStringLiteral("A1"));
    doc.setTextMatrix(2, 24, "|L2" + kMarcaConsulta + "|");
    doc.setTextMatrix(2, 25, QStringLiteral("|4|"));
    QString items, cants;
    documents::ClsCmnCptes cls;
    cls.CuentaLotesEnGrilla(doc, QStringLiteral("A1"), items, cants);
    // The count ignores the case of the article code and includes both rows, so the edited line's
    // own share has to be left out separately.
    EXPECT_EQ(items, "|L1" + kMarcaConsulta + "|L2" + kMarcaConsulta + "|");
    EXPECT_EQ(cants, QStringLiteral("|3|4|"));

    double cantidad = 6;
    QString deposito, nuevos, nuevas;
    // Row 2 is the edited line, so only the 3 of row 1 are deducted: L1 offers 5 - 3 = 2 and L2
    // its full 4, which covers the 6 exactly.
    ASSERT_TRUE(cls.PideSerieLote_Salidas(doc, QStringLiteral("A1"), QStringLiteral("Tornillo"), cantidad, QString(),
                                          QString(), nuevos, nuevas, true, false, false, deposito, false, 2));
    EXPECT_EQ(deposito, QStringLiteral("1"));   // the default depot, written back
    EXPECT_EQ(nuevos, "|L1" + kMarcaConsulta + "|L2" + kMarcaConsulta + "|" + kMarcaConsulta + "|");
    EXPECT_EQ(nuevas, QStringLiteral("|2|4|0|"));
    EXPECT_TRUE(ui_->shown().empty());

    // Shown, with the line's earlier lists: the row holding them is the line
    // itself and does not lower the stock. Cancelling gives them back.
    ui_->answerModal(QStringLiteral("FrmCargaLotesySeries"), [](ui::ModalWindow& w) {
        auto& v = dynamic_cast<documents::FrmCargaLotesySeries&>(w);
        ctl::FlexGrid& g = v.logica().MSFlexGrid1();
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Números de Lote (Deposito:    1)"));
        EXPECT_EQ(columna(g, 2), (QStringList{"2", "4", ""}));
        EXPECT_EQ(columna(g, 3), (QStringList{"0", "4", "0"}));   // the earlier choice, no proposal
        v.CmdCancelar()->click();
        return 0;
    });
    cantidad = 7;
    ASSERT_TRUE(cls.PideSerieLote_Salidas(doc, QStringLiteral("A1"), QStringLiteral("Tornillo"), cantidad,
                                          "|L2" + kMarcaConsulta + "|", QStringLiteral("|4|"), nuevos, nuevas, true, false, false,
                                          deposito, true, 2));
    EXPECT_EQ(nuevos, "|L2" + kMarcaConsulta + "|");
    EXPECT_EQ(nuevas, QStringLiteral("|4|"));
    EXPECT_EQ(cantidad, 7);

    // Request 7 unseen: 2 + 4 leaves 1 uncovered; the message, the earlier lists.
    ui_->answer(ui::OK);
    // The call returns true here too, so its result does not reveal the refusal. The lists come
    // back empty because the earlier ones passed in are empty.
    ASSERT_TRUE(cls.PideSerieLote_Salidas(doc, QStringLiteral("A1"), QString(), cantidad, QString(), QString(),
                                          nuevos, nuevas, true, false, false, deposito, false, 2));
    EXPECT_TRUE(nuevos.isEmpty());
    EXPECT_TRUE(nuevas.isEmpty());
    EXPECT_EQ(ui_->messages().back().text, QStringLiteral("El Stock es Menor a la cantidad solicitada "));

    // A quantity of 0: nothing shown, nothing changed.
    cantidad = 0;
    // At quantity 0 the outputs keep the text they had, unlike PideSerieLote, which empties both
    // lists.
    nuevos = QStringLiteral("igual");
    ASSERT_TRUE(cls.PideSerieLote_Salidas(doc, QStringLiteral("A1"), QString(), cantidad, QString(), QString(),
                                          nuevos, nuevas, true, false, false, deposito, true));
    EXPECT_EQ(nuevos, QStringLiteral("igual"));
}

// Two lines holding the very same choice: the edited line is the one its row
// number names, and a line not in the grid leaves both counting.
TEST_P(ConsultaLotes, IdenticalLinesAreToldApartByTheirRow) {
    // Both lines hold 2 of the 5 in L1. Naming row 1 or 2 leaves the other one counting, 5 - 2 =
    // 3. With -1, or 7 in a grid of three rows, both count and 5 - 4 = 1 is left. Comparing lists
    // could not settle which line is edited, since they are equal.
    ctl::FlexGrid doc;
    doc.setCols(120);
    doc.setRows(3);
    for (int f = 1; f <= 2; ++f) {
        doc.setTextMatrix(f, 0, QStringLiteral("A1"));
        doc.setTextMatrix(f, 24, "|L1" + kMarcaConsulta + "|");
        doc.setTextMatrix(f, 25, QStringLiteral("|2|"));
    }
    documents::ClsCmnCptes cls;
    QString deposito, nuevos, nuevas;
    struct Caso {
        qint32 fila;
        const char* stockL1;
    };
    for (const Caso& c : {Caso{2, "3"}, Caso{1, "3"}, Caso{-1, "1"}, Caso{7, "1"}}) {
        SCOPED_TRACE(c.fila);
        QStringList stock;
        ui_->answerModal(QStringLiteral("FrmCargaLotesySeries"), [&](ui::ModalWindow& w) {
            auto& v = dynamic_cast<documents::FrmCargaLotesySeries&>(w);
            stock = columna(v.logica().MSFlexGrid1(), 2);
            v.CmdCancelar()->click();
            return 0;
        });
        double cantidad = 2;
        ASSERT_TRUE(cls.PideSerieLote_Salidas(doc, QStringLiteral("A1"), QString(), cantidad,
                                              "|L1" + kMarcaConsulta + "|", QStringLiteral("|2|"), nuevos, nuevas, true,
                                              false, false, deposito, true, c.fila));
        ASSERT_FALSE(stock.isEmpty());
        EXPECT_EQ(stock[0], QLatin1String(c.stockL1));
    }
}

TEST_P(ConsultaLotes, EarlierChoiceNamingALotNoLongerInStock) {
    CargaLotesSeries d;
    // The earlier list ends with the item of its empty last row.
    d.Lotes = "|L9" + kMarcaConsulta + "|L2" + kMarcaConsulta + "|L9" + kMarcaConsulta + "|" + kMarcaConsulta + "|";
    // L9 comes twice with 3 each but gets one row with 3, not 6. The final 2 belongs to the bare
    // mark and lands in the empty row. L1 is not in the list and stays at 0, because an earlier
    // choice replaces the proposal for the 10 requested.
    d.Series = QStringLiteral("|3|1|3|2|");
    consulta(d, QStringLiteral("A1"), 10);
    ctl::FlexGrid& g = d.MSFlexGrid1();
    EXPECT_EQ(columna(g, 0), (QStringList{"L1", "L2", "L9", ""}));   // L9 once, then the empty row
    EXPECT_EQ(columna(g, 2), (QStringList{"5", "4", "0", ""}));
    EXPECT_EQ(columna(g, 3), (QStringList{"0", "1", "3", "2"}));
}

TEST_P(ConsultaLotes, NoStockLeavesTheHeaderOnly) {
    CargaLotesSeries d;
    consulta(d, QStringLiteral("ZZ"), 3);
    // Without stock even the empty closing row is missing, so code that walks the rows must cope
    // with a grid of just its heading.
    EXPECT_EQ(d.MSFlexGrid1().Rows(), 1);
    EXPECT_EQ(d.SumaFilas(-1), 0);
}

TEST_P(ConsultaLotes, QuantityChecks) {
    CargaLotesSeries d;
    consulta(d, QStringLiteral("A1"), 7);
    documents::EditorCeldas& e = d.TxtEdit();
    ctl::FlexGrid& g = d.MSFlexGrid1();
    g.setCol(2);
    e.teclaEnGrilla('1');
    EXPECT_FALSE(e.abierto());   // the stock column is not edited
    g.setCol(3);
    struct Caso {
        const char* valor;
        const char* mensaje;   // "" when it passes
    } casos[] = {
        {"1.5", "No Puede Informase Cantidades que no Sean Enteras"},
        {"-1", "La Cantidad no puede ser Menor a Cero"},
        {"6", "La Cantidad supera a la cantidad disponible en Stock"},
        {"5", ""},
    };
    for (const Caso& c : casos) {
        // An accepted value moves the cursor down, so the row is set for each case; the limit of 5
        // is that of L1 in row 1.
        g.setRow(1);
        ui_->clear();
        if (*c.mensaje)
            ui_->answer(ui::OK);
        e.teclaEnGrilla(c.valor[0]);
        e.escribe(QString::fromLatin1(c.valor + 1));
        EXPECT_EQ(e.teclaEnEditor(ctl::key::Return), !*c.mensaje) << c.valor;
        if (*c.mensaje) {
            ASSERT_EQ(ui_->messages().size(), 1u);
            EXPECT_EQ(ui_->messages()[0].text, QString::fromUtf8(c.mensaje));
            EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al Operador"));
            EXPECT_TRUE(e.abierto());   // the refused value stays in the editor
            // Closes the editor without storing, since the next case starts by sending its first
            // character to the grid.
            e.descarta();
        }
    }
    EXPECT_EQ(g.Row(), 2);   // Enter moved down the quantity column

    // A serial article has no stock limit here, and a large whole number passes.
    CargaLotesSeries s;
    consulta(s, QStringLiteral("S1"), 2, false, true);
    s.MSFlexGrid1().setRow(1);
    s.MSFlexGrid1().setCol(3);
    // The value becomes 40000, above 32767, so the whole-number check must not go through a 16-bit
    // integer.
    s.TxtEdit().teclaEnGrilla('4');
    s.TxtEdit().escribe(QStringLiteral("0000"));
    EXPECT_TRUE(s.TxtEdit().confirma());
    EXPECT_EQ(s.MSFlexGrid1().TextMatrix(1, 3), QStringLiteral("40000"));
}

// Items taken by other lines use the same format, with the serial after the mark. N1 has 1 in
// stock and 1 taken, so it stays listed with 0, and the request of 2 goes to N2 and N3.
TEST_P(ConsultaLotes, SerialsAreOfferedAndDeductedLikeLots) {
    CargaLotesSeries d;
    d.LotesExistentes = "|" + kMarcaConsulta + "N1|";
    d.SeriesExistentes = QStringLiteral("|1|");
    consulta(d, QStringLiteral("S1"), 2, false, true);
    ctl::FlexGrid& g = d.MSFlexGrid1();
    EXPECT_EQ(columna(g, 1), (QStringList{"N1", "N2", "N3", ""}));
    EXPECT_EQ(columna(g, 2), (QStringList{"0", "1", "1", ""}));
    EXPECT_EQ(columna(g, 3), (QStringList{"0", "1", "1", "0"}));
    ASSERT_TRUE(d.CmdAceptar_Click());
    EXPECT_EQ(d.Lotes, "|" + kMarcaConsulta + "N1|" + kMarcaConsulta + "N2|" + kMarcaConsulta + "N3|" + kMarcaConsulta + "|");

    // Chosen again: the earlier serials match their rows, none is added twice.
    CargaLotesSeries otra;
    // The lists of other lines are not set this time, yet N1 keeps its earlier 0 instead of being
    // proposed.
    otra.Lotes = d.Lotes;
    otra.Series = d.Series;
    consulta(otra, QStringLiteral("S1"), 2, false, true);
    EXPECT_EQ(columna(otra.MSFlexGrid1(), 1), (QStringList{"N1", "N2", "N3", ""}));
    EXPECT_EQ(columna(otra.MSFlexGrid1(), 3), (QStringList{"0", "1", "1", "0"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsultaLotes, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace documentostest
