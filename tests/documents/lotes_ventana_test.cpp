// The dialogs' windows over their logic, offscreen: a value left by a click
// elsewhere or open at F2 is checked, a decimal-comma stock is read whole,
// and a driver that meets an error changes none of its outputs.
#include "lotes_fixture.h"

#include "documents/lotes_ventana.h"
#include "platform/controls/flexgridview.h"
#include "platform/core/vberror.h"
#include "platform/vb/locale.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace documentostest {

namespace {

// Drives the lot picking window through real key events, row changes and button clicks, then reads
// the grid behind it. The fixture stores two lot balances, a helper fills in the request and loads
// the grid, and each test acts on the loaded window. Error and warning dialogs are met by answers
// queued beforehand, so an answer has to be registered before the action that raises its message.
// The last test goes through the driver instead and checks what its caller gets back.
const QString kMarcaVentana = QString(QChar(0xFF));

void pulsaTeclaLotes(QWidget* w, Qt::Key tecla, const QString& texto = {}) {
    // sendEvent delivers before it returns, so the caller can check the editor on the next line,
    // and the event can live on the stack.
    QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(w, &e);
}

class VentanaLotes : public LotesEnMotores {
protected:
    void SetUp() override {
        LotesEnMotores::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        movimiento(QStringLiteral("A1"), QStringLiteral("   1"), QString(), QStringLiteral("L1"), QString(), 2.5);
        movimiento(QStringLiteral("A1"), QStringLiteral("   1"), QString(), QStringLiteral("L2"), QString(), 4);
    }
    // The request is set before CargaDatos, which builds the grid from it. For 6 units the
    // proposal empties L1 first (2.5) and takes the remaining 3.5 from L2. Anything else the load
    // must see, such as the amounts used by other lines, has to be set before this call.
    void consulta(documents::FrmCargaLotesySeries& v, double cantidad) {
        documents::CargaLotesSeries& d = v.logica();
        d.EsConsultaDeSerieLote = true;
        d.EsLote = true;
        d.Deposito = QStringLiteral("   1");
        d.Articulo = QStringLiteral("A1");
        d.Cantidad = cantidad;
        v.CargaDatos();
    }
};

} // namespace

TEST_P(VentanaLotes, ValueLeftByAClickOrOpenAtF2IsChecked) {
    documents::FrmCargaLotesySeries v;
    consulta(v, 6);
    ctl::FlexGrid& g = v.logica().MSFlexGrid1();
    // The window must be shown, because isVisible on the editor is false while its parent window
    // is hidden.
    v.show();
    g.setRow(2);
    g.setCol(3);
    pulsaTeclaLotes(v.MSFlexGrid1(), Qt::Key_9, QStringLiteral("9"));
    ASSERT_TRUE(v.TxtEdit()->isVisible());
    EXPECT_EQ(v.TxtEdit()->text(), QStringLiteral("9"));
    // A click on another row: the value is refused and the grid stays on it.
    ui_->answer(ui::OK);
    // Moving the row is what triggers the check of the open value: 9 exceeds the 4 units of L2, so
    // the move is undone and the editor stays open.
    g.setRow(1);
    EXPECT_EQ(ui_->messages().back().text, QStringLiteral("La Cantidad supera a la cantidad disponible en Stock"));
    EXPECT_EQ(g.Row(), 2);
    EXPECT_TRUE(v.TxtEdit()->isVisible());
    EXPECT_EQ(g.TextMatrix(2, 3), documents::textoNumero(3.5));   // the proposal, untouched
    // Accepting with the value still open: refused again, nothing accepted.
    ui_->answer(ui::OK);
    v.CmdAceptar()->click();
    EXPECT_FALSE(v.logica().aceptado());
    // Corrected to 3 and left by a click: taken.
    v.TxtEdit()->setText(QStringLiteral("3"));
    g.setRow(1);
    EXPECT_EQ(g.TextMatrix(2, 3), QStringLiteral("3"));
    EXPECT_FALSE(v.TxtEdit()->isVisible());
    v.hide();
}

TEST_P(VentanaLotes, DecimalCommaStockIsReadWhole) {
    vb::setLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
    documents::FrmCargaLotesySeries v;
    consulta(v, 6);
    ctl::FlexGrid& g = v.logica().MSFlexGrid1();
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("2,5"));
    EXPECT_EQ(g.TextMatrix(1, 3), QStringLiteral("2,5"));
    EXPECT_EQ(g.TextMatrix(2, 3), QStringLiteral("3,5"));
    // Another line took 0,5 of L1: 2 left, read whole.
    documents::FrmCargaLotesySeries w;
    // The two lists run in parallel: the lot, closed by the marker character, and the amount
    // already taken from it. 2,5 less 0,5 leaves 2 in L1, so L2 has to supply 4 of the 6.
    w.logica().LotesExistentes = "|L1" + kMarcaVentana + "|";
    w.logica().SeriesExistentes = QStringLiteral("|0,5|");
    consulta(w, 6);
    EXPECT_EQ(w.logica().MSFlexGrid1().TextMatrix(1, 2), QStringLiteral("2"));
    EXPECT_EQ(w.logica().MSFlexGrid1().TextMatrix(2, 3), QStringLiteral("4"));
    // The locale outlives the test, so it must be restored for those that follow. The checks above
    // are non-fatal, so a failed one still reaches this line.
    vb::resetLocale();
}

TEST_P(VentanaLotes, DriverErrorLeavesTheOutputsAlone) {
    documents::ClsCmnCptes cls;
    ctl::FlexGrid doc;
    QString deposito = QStringLiteral("1"), items = QStringLiteral("antes"), cants = QStringLiteral("|1|");
    double cantidad = 6;
    ui_->answerModal(QStringLiteral("FrmCargaLotesySeries"), [](ui::ModalWindow& w) -> int {
        // Accepting first gives the dialog a finished choice before the error, so the test shows
        // that the driver does not copy that choice out once the modal call throws.
        dynamic_cast<documents::FrmCargaLotesySeries&>(w).logica().CmdAceptar_Click();
        throw core::VbError(3704, QStringLiteral("Se perdió la conexión"));
    });
    ui_->answer(ui::Abort);
    EXPECT_FALSE(cls.PideSerieLote_Salidas(doc, QStringLiteral("A1"), QString(), cantidad, QString(), QString(), items,
                                           cants, true, false, false, deposito, true));
    EXPECT_EQ(items, QStringLiteral("antes"));
    EXPECT_EQ(cants, QStringLiteral("|1|"));
    EXPECT_EQ(cantidad, 6);

    QString series = QStringLiteral("s"), lotes = QStringLiteral("l");
    // Here the error comes before anything is accepted, and the other driver must keep its two
    // output texts as well.
    ui_->answerModal(QStringLiteral("FrmCargaLotesySeries"), [](ui::ModalWindow&) -> int {
        throw core::VbError(3704, QStringLiteral("Se perdió la conexión"));
    });
    ui_->answer(ui::Abort);
    EXPECT_FALSE(cls.PideSerieLote(QStringLiteral("A1"), 2, QString(), QString(), series, lotes, true, false, false));
    EXPECT_EQ(series, QStringLiteral("s"));
    EXPECT_EQ(lotes, QStringLiteral("l"));
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaLotes, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace documentostest
