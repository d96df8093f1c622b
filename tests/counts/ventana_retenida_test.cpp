// The count-sheet window while another workstation holds the sheet's header
// (on the embedded engine, the whole database) past the lock wait: a count
// or a date the clerk types is refused once, and what the window then shows
// is what is stored, with nothing left to write: leaving the cell, or the
// next command, writes nothing the clerk did not type again. Both engines,
// through the clerk's own keys and clicks.
#include "counts/ventana_fixture.h"
#include "counts/espera_bloqueo.h"

#include "platform/vb/convert.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace ventanaretenidatest {

using counts::col::Conteo1;

class VentanaRetenida : public ventanatest::VentanaActiva {
protected:
    void SetUp() override {
        ventanatest::VentanaActiva::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        esperatest::esperaDeBloqueo(2000);
        ASSERT_TRUE(bd_.abre());
    }
    void TearDown() override {
        ado::setStatementObserver({});
        if (otra_.State() == ado::adStateOpen) {
            if (otra_.TransactionDepth() > 0)
                otra_.RollbackTrans();
            otra_.Close();
        }
        ventanatest::VentanaActiva::TearDown();
    }
    // Another workstation's transaction holds the header of sheet `n`.
    void retiene(int n) {
        otra_.Open(bd_.texto(bd_.base));
        otra_.BeginTrans();
        otra_.Execute(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = FINALIZADA WHERE IDINVENTARIO = %1").arg(n));
    }
    void suelta() {
        otra_.RollbackTrans();
        otra_.Close();
    }
    QString ocupada(int n) const { return esperatest::textoOcupada(GetParam(), n); }
    QStringList textos() {
        QStringList t;
        for (const ui::Shown& m : ui_->messages())
            t << m.text;
        ui_->clear();
        return t;
    }

    ado::Connection otra_;
};

// 150 typed and Enter while the header is held: one box, the edit box
// closed, the cell showing the stored count; the other workstation then
// ends and the clerk clicks another cell: no second write of any value.
TEST_P(VentanaRetenida, ARefusedCountIsNotWrittenAgainWhenTheClerkLeavesTheCell) {
    ASSERT_NO_FATAL_FAILURE(abre(80, {10, 4}));
    ui_->clear();
    QStringList escritas;
    ado::setStatementObserver([&escritas](const QString& sql) {
        if (sql.contains(QLatin1String("UPDATE PL_CONTARIOS SET"), Qt::CaseInsensitive))
            escritas << sql;
    });
    retiene(80);
    ui_->answer(ui::OK);
    clicCelda(1, Conteo1);
    escribe("150");
    tecla(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(),
              (ocupada(80) + QStringLiteral("\r\nNo se grabó el conteo.")).toStdString());
    EXPECT_FALSE(caja()->isVisible()) << "the box holds " << caja()->text().toStdString();
    EXPECT_EQ(vb::Value(w_->QvDbGrid()->MsFlexGrid()->TextMatrix(1, Conteo1)).toDouble(), 0);
    EXPECT_EQ(escritas.size(), 1);

    suelta();
    clicCelda(2, Conteo1);
    QCoreApplication::processEvents();
    EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(), "");
    EXPECT_EQ(escritas.size(), 1) << escritas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conteo1(1), 0);
    EXPECT_EQ(conteo1(2), 0);
}

// A new date typed and Enter while the header is held: one box, and the box
// shows the stored date again; once the other workstation ends, "Leer
// Stock" (which accepts the date box before it reads) keeps the stored date.
TEST_P(VentanaRetenida, ARefusedDateShowsTheStoredDateAndNoLaterCommandStoresIt) {
    ASSERT_NO_FATAL_FAILURE(abre(81, {10, 4}));
    ui_->clear();
    retiene(81);
    ui_->answer(ui::OK);
    tecleaEn("Fecha", "15/11/2026");
    tecla(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_EQ(textos().join(QLatin1Char('|')).toStdString(),
              (ocupada(81) + QStringLiteral("\r\nNo se grabó ningún cambio.")).toStdString());
    EXPECT_EQ(texto("Fecha").toStdString(), "01/12/2026");

    suelta();
    const auto avisoPrevio = ui_->onUnexpected;
    ui_->onUnexpected = [](const QString&) {};
    QTest::mouseClick(w_->CmdLeerStock(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ui_->onUnexpected = avisoPrevio;
    ui_->clear();
    EXPECT_EQ(vb::CDate(bd_.valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 81"))).date(),
              QDate(2026, 12, 1));
    EXPECT_EQ(texto("Fecha").toStdString(), "01/12/2026");
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaRetenida, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace ventanaretenidatest
