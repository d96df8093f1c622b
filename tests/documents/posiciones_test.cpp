// The position and lot picking: balances by position and without one, the
// proposal, the earlier choice, the checks, the lists and the driver, on
// SQLite and PostgreSQL.
#include "lotes_fixture.h"

#include "documents/posiciones_ventana.h"
#include "platform/controls/keys.h"

#include <QLabel>
#include <QPushButton>

namespace documentostest {

namespace {

using documents::LoteYPosicion;

// Checks how a requested quantity is spread over positions and lots, first on the logic object and
// its grid, then through the driver and its window. The fixture stores the balances, and carga
// sets the request and loads the grid, whose column 3 holds the available amount and column 4 the
// chosen one. Earlier choices must be assigned before carga, since loading decides whether to
// restore or propose. Accepting turns column 4 into two parallel lists, positions with quantities
// and lots, which the driver returns to its caller.
class PosicionesLote : public LotesEnMotores {
protected:
    void SetUp() override {
        LotesEnMotores::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The entry order puts B2 before A1, the reverse of the lot order, so the expected rows
        // show which of the two wins.
        bd_.exec(QStringLiteral("INSERT INTO MA_POSICIONES (IDDEPOSITO, IDPOSICION, ORDENINGRESO) VALUES "
                                "('   1', 'A1', 2), ('   1', 'B2', 1), ('   1', 'C3', 3)"));
        // P1: L1 at A1, L2 at B2 (entered first, but lots order first), 10
        // without position, nothing left at C3.
        mov(QStringLiteral("P1"), QStringLiteral("A1"), QStringLiteral("L1"), 5);
        mov(QStringLiteral("P1"), QStringLiteral("B2"), QStringLiteral("L2"), 4);
        mov(QStringLiteral("P1"), QString(), QString(), 10);
        mov(QStringLiteral("P1"), QStringLiteral("C3"), QStringLiteral("L3"), 0);
        // P2 is kept in boxes of 12 units and in units.
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD) VALUES ('P2', 'Caja', 'CJ')"));
        // One box is 12 units. The requests are made in units, so the movements written in boxes
        // have to be converted before they can be added up.
        bd_.exec(QStringLiteral("INSERT INTO S_TA_EQUIV (IDARTICULO, IDUNIDAD, IDUNIDAD_EQUIV, COEFICIENTE) "
                                "VALUES ('P2', 'CJ', 'UN', 12)"));
        mov(QStringLiteral("P2"), QStringLiteral("A1"), QStringLiteral("L1"), 1, QStringLiteral("CJ"));
        mov(QStringLiteral("P2"), QString(), QStringLiteral("L1"), 2, QStringLiteral("CJ"));
        // Second lot without a position. Together with the 2 boxes of L1 it makes a single row: 2
        // * 12 + 6 = 30.
        mov(QStringLiteral("P2"), QString(), QStringLiteral("L2"), 6);
    }
    void mov(const QString& art, const QString& pos, const QString& lote, double cant,
             const QString& unidad = QStringLiteral("UN")) {
        movimiento(art, QStringLiteral("   1"), pos, lote, QString(), cant, unidad);
    }
    // The depot is given as "1" although the movements store it padded with blanks, so loading
    // also has to match both forms.
    void carga(LoteYPosicion& d, const QString& art, double cantidad, bool lote = true) {
        d.Deposito = QStringLiteral("1");
        d.IUNIDAD = QStringLiteral("UN");
        d.Articulo = art;
        d.Cantidad1 = cantidad;
        d.EsPosicion = true;
        d.EsLote = lote;
        d.CargaDatos();
    }
};

} // namespace

TEST_P(PosicionesLote, BalancesAndTheProposal) {
    LoteYPosicion d;
    carga(d, QStringLiteral("P1"), 7);
    ctl::FlexGrid& g = d.MSFlexGrid1();
    EXPECT_EQ(d.caption(), QStringLiteral("Posiciones y Lotes (Deposito: 1)"));
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("LOTE"));
    EXPECT_EQ(columna(g, 0), (QStringList{"A1", "B2", "DEPOSITO 1"}));
    EXPECT_EQ(columna(g, 1), (QStringList{"L1", "L2", ""}));
    // C3 has a balance of zero and gets no row. Stock without a position comes last, under the
    // depot's name.
    EXPECT_EQ(columna(g, 3), (QStringList{"5", "4", "10"}));
    // 7 is covered in row order: all 5 of L1, then 2 of the 4 of L2. Nothing is left for the stock
    // without position.
    EXPECT_EQ(columna(g, 4), (QStringList{"5", "2", "0"}));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 4);
    ASSERT_TRUE(d.CmdAceptar_Click());
    // Item n of one list goes with item n of the other. The row with quantity 0 is left out of
    // both.
    EXPECT_EQ(d.Posiciones, QStringLiteral("|A1*5|B2*2|"));
    EXPECT_EQ(d.Lotes, QStringLiteral("|L1|L2|"));
    // The sum equals the request, so accepting asks nothing.
    EXPECT_TRUE(ui_->shown().empty());

    // Positions only: no lot header, the lot column hidden.
    LoteYPosicion p;
    carga(p, QStringLiteral("P1"), 3, false);
    EXPECT_EQ(p.MSFlexGrid1().TextMatrix(0, 1), QString());
    EXPECT_EQ(p.MSFlexGrid1().ColWidth(1), 0);
    // Without lots an unused position stays blank, while the row without position shows 0.
    EXPECT_EQ(columna(p.MSFlexGrid1(), 4), (QStringList{"3", "", "0"}));
}

TEST_P(PosicionesLote, BalancesInTheLineUnitNoPositionSummed) {
    LoteYPosicion d;
    carga(d, QStringLiteral("P2"), 40);
    ctl::FlexGrid& g = d.MSFlexGrid1();
    EXPECT_EQ(columna(g, 0), (QStringList{"A1", "DEPOSITO 1"}));
    EXPECT_EQ(columna(g, 3), (QStringList{"12", "30"}));
    // A1 gives its 12 units and the row without position the remaining 28 of the 40.
    EXPECT_EQ(columna(g, 4), (QStringList{"12", "28"}));
}

TEST_P(PosicionesLote, EarlierChoiceRestoredNotProposed) {
    LoteYPosicion d;
    d.EsConsultaDePosicionLote = true;
    // An item that starts with "*" means stock without position, and its lot is the empty item
    // between two bars. Z9 has no row in the grid, so its unit is dropped.
    d.PosicionesAnteriores = QStringLiteral("|A1*3|*2|Z9*1|");
    d.LotesAnteriores = QStringLiteral("|L1||L9|");
    carga(d, QStringLiteral("P1"), 7);
    // The restored amounts add up to 5 of the 7 requested, and the difference is not proposed.
    EXPECT_EQ(columna(d.MSFlexGrid1(), 4), (QStringList{"3", "0", "2"}));

    // An item without "*" is an error of the earlier list: reported, and
    // nothing is restored.
    LoteYPosicion m;
    m.EsConsultaDePosicionLote = true;
    m.PosicionesAnteriores = QStringLiteral("|A1|");
    // Loading reports the error itself, so the answer must be waiting before carga is called.
    ui_->answer(ui::Abort);
    carga(m, QStringLiteral("P1"), 7);
    EXPECT_EQ(columna(m.MSFlexGrid1(), 4), (QStringList{"0", "0", "0"}));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text,
              QStringLiteral("Ha ocurrido el Siguiente Error (5) La posición \"A1\" no indica su cantidad "
                             "(posición*cantidad)"));
}

TEST_P(PosicionesLote, QuantityChecksAndAcceptance) {
    LoteYPosicion d;
    carga(d, QStringLiteral("P1"), 7);
    ctl::FlexGrid& g = d.MSFlexGrid1();
    documents::EditorCeldas& e = d.TxtEdit();
    g.setRow(1);
    g.setCol(3);
    e.teclaEnGrilla('9');
    EXPECT_FALSE(e.abierto());   // only the quantity column is typed in
    g.setCol(4);
    // Row 1 has 5 available, so 6 is one too many. The first character opens the editor, as typing
    // on the grid would, and the rest is added to it.
    for (const auto& [valor, mensaje] : {std::pair{"6", "No hay disponible para esa posicion"},
                                         std::pair{"-1", "La Cantidad no puede ser Menor a Cero"}}) {
        // Clears the earlier messages so that the count of one holds on each pass.
        ui_->clear();
        ui_->answer(ui::OK);
        e.teclaEnGrilla(valor[0]);
        e.escribe(QString::fromLatin1(valor + 1));
        EXPECT_FALSE(e.teclaEnEditor(ctl::key::Return));
        ASSERT_EQ(ui_->messages().size(), 1u);
        EXPECT_EQ(ui_->messages()[0].text, QString::fromLatin1(mensaje));
        // A refused value leaves the editor open, so it is discarded before the next one is typed.
        e.descarta();
    }
    // "00" is still a quantity; 4 + 2 + 00 is below 7: shown, Yes lowers the request.
    e.teclaEnGrilla('4');
    ASSERT_TRUE(e.teclaEnEditor(ctl::key::Return));
    // Accepting a value moves the cursor down one row.
    EXPECT_EQ(g.Row(), 2);
    g.setRow(3);
    e.teclaEnGrilla('0');
    // No Return follows: the value is still being edited when the dialog is accepted, and
    // accepting has to take it in.
    e.escribe(QStringLiteral("0"));
    ui_->clear();
    ui_->answer(ui::OK);
    EXPECT_FALSE(d.CmdAceptar_Click());   // unseen: refused
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("La suma de cantidades informadas es Menor a la cantidad solicitada "));
    // From here the dialog counts as shown, so the smaller sum becomes a question that the user
    // can agree to.
    d.MostrarForm = true;
    ui_->answer(ui::Yes);
    ASSERT_TRUE(d.CmdAceptar_Click());
    // 4 + 2 + 00 makes 6, which replaces the 7 requested.
    EXPECT_EQ(d.Cantidad1, 6);
    // A plain "0" would be left out, but "00" is kept as typed, with an empty position and an
    // empty lot.
    EXPECT_EQ(d.Posiciones, QStringLiteral("|A1*4|B2*2|*00|"));
    EXPECT_EQ(d.Lotes, QStringLiteral("|L1|L2||"));

    // Toolbar: copy down, zero below, propose again.
    g.setRow(1);
    g.setCol(4);
    d.Toolbar1_ButtonClick(1);
    EXPECT_EQ(columna(g, 4), (QStringList{"4", "4", "4"}));
    d.Toolbar1_ButtonClick(2);
    EXPECT_EQ(columna(g, 4), (QStringList{"4", "0", "0"}));
    d.Toolbar1_ButtonClick(3);
    // The new proposal uses the lowered request of 6: 5 from A1 and 1 from B2.
    EXPECT_EQ(columna(g, 4), (QStringList{"5", "1", "0"}));
    EXPECT_EQ(g.Row(), 3);
}

TEST_P(PosicionesLote, Driver) {
    documents::ClsCmnCptes cls;
    double cantidad = 0;
    QString pos = QStringLiteral("x"), lotes = QStringLiteral("y");
    ASSERT_TRUE(cls.PidePosicionLote(QStringLiteral("P1"), QStringLiteral("UN"), cantidad, QStringLiteral("1"),
                                     QString(), QString(), pos, lotes, true, true));
    // A quantity of zero succeeds without opening the dialog and empties both outputs.
    EXPECT_TRUE(pos.isEmpty() && lotes.isEmpty());
    EXPECT_TRUE(ui_->shown().empty());

    // A larger sum, agreed to: the sum comes back as the quantity.
    ui_->answerModal(QStringLiteral("FrmLoteyPosicion"), [this](ui::ModalWindow& w) {
        auto& v = dynamic_cast<documents::FrmLoteyPosicion&>(w);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Posiciones (Deposito: 1)"));
        EXPECT_EQ(v.lblArticulo()->text(), QStringLiteral("P1"));
        ctl::FlexGrid& g = v.logica().MSFlexGrid1();
        EXPECT_EQ(columna(g, 4), (QStringList{"3", "", "2"}));   // restored
        // Written straight into the grid, past the editor. The sum becomes 3 + 4 + 2 = 9 against a
        // request of 5, hence the question answered with Yes.
        g.setTextMatrix(2, 4, QStringLiteral("4"));
        ui_->answer(ui::Yes);
        v.CmdAceptar()->click();
        return 1;
    });
    cantidad = 5;
    ASSERT_TRUE(cls.PidePosicionLote(QStringLiteral("P1"), QStringLiteral("UN"), cantidad, QStringLiteral("1"),
                                     QStringLiteral("|A1*3|*2|"), QStringLiteral("|L1||"), pos, lotes, true, false));
    EXPECT_EQ(cantidad, 9);
    EXPECT_EQ(pos, QStringLiteral("|A1*3|B2*4|*2|"));
    EXPECT_TRUE(lotes.isEmpty());   // positions only

    // Cancelled: the lists the line had, the quantity unchanged.
    ui_->answerModal(QStringLiteral("FrmLoteyPosicion"), [](ui::ModalWindow& w) {
        dynamic_cast<documents::FrmLoteyPosicion&>(w).CmdCancelar()->click();
        return 0;
    });
    ASSERT_TRUE(cls.PidePosicionLote(QStringLiteral("P1"), QStringLiteral("UN"), cantidad, QStringLiteral("1"),
                                     QStringLiteral("|A1*5|*4|"), QStringLiteral("|L1||"), pos, lotes, true, true));
    // The outputs still held the previous choice, so this shows that cancelling writes the earlier
    // lists back and still returns true.
    EXPECT_EQ(pos, QStringLiteral("|A1*5|*4|"));
    EXPECT_EQ(lotes, QStringLiteral("|L1||"));
    EXPECT_EQ(cantidad, 9);
}

INSTANTIATE_TEST_SUITE_P(Engines, PosicionesLote, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace documentostest
