// A line's stock that the database does not give: the clerk answers the
// read's error box. Abort ends the work that asked for the stock (a
// consolidation, a new date, a typed line) with nothing stored and says so;
// Retry reads again and the work goes on. Both engines, read back from the
// database.
#include "lectura_fallida.h"
#include "planilla_fixture.h"
#include "planillas_guardadas.h"

#include "app/fechas.h"
#include "counts/cierre.h"
#include "lookup/clscons3.h"
#include "support/corte_sesion.h"

namespace {

using planillatest::cod25;

// Each test stores sheets and movements, makes the stock read fail, and compares the database
// before and after the work. On Abort the stored data must be unchanged; on Retry the same work
// must finish with the right stock.
class LecturaFallida : public planillatest::PlanillaEnMotores {
protected:
    void SetUp() override {
        PlanillaEnMotores::SetUp();
        // The return leaves SetUp only, so each test asks listo() again before it touches the
        // sheet.
        if (!listo())
            return;
        p_->Equipo = QStringLiteral("CAJA1");
        hoy_ = app::FechaServidor().date();
    }
    void TearDown() override {
        // The list window is installed globally, so it is taken out here even when a test ended
        // early on a failed ASSERT.
        lookup::instalaVentanaLista({});
        PlanillaEnMotores::TearDown();
    }
    // The program's own connection: the refusal is set up and lifted on the database the program
    // reads from.
    QSqlDatabase programa() const { return p_->base().gCnn.database(); }
    void fallaLecturaDe(const char* articulo) {
        lecturafallida::fallaLecturaDe(programa(), bd_.sqlite(), cod25(QString::fromLatin1(articulo)));
    }
    // The stored sheets as one text, so a single comparison before and after shows whether
    // anything was written.
    QString guardadas() const { return planillatest::planillasGuardadas(bd_.texto(bd_.base), QString()); }
    double de(const QString& consulta) const { return numero(consulta); }
    // The messages shown: the read's error box first, then what the work says.
    QString tras(const std::vector<ui::Shown>& m) const {
        // The result is empty both with no box at all and with the read's box alone. The second is
        // what a successful Retry leaves: the error was shown and the work had nothing to add.
        if (m.empty())
            return {};
        lecturafallida::esCajaDeError(m[0]);
        QStringList resto;
        for (size_t i = 1; i < m.size(); ++i)
            resto << m[i].text;
        return resto.join(QLatin1Char('|'));
    }
    QDate hoy_;
};

TEST_P(LecturaFallida, AConsolidationEndsWithNothingStoredOnAbortAndReadsAgainOnRetry) {
    ASSERT_TRUE(listo());
    cabecera(21, QStringLiteral("   1"), QStringLiteral("2024-01-31"));
    linea(21, QStringLiteral("102"), 5, 5);
    cabecera(22, QStringLiteral("   1"), QStringLiteral("2024-01-31"));
    linea(22, QStringLiteral("101"), 0, 2);
    movimiento(QStringLiteral("102"), QStringLiteral("   1"), QStringLiteral("2024-01-10"), 5);
    // Stands in for the clerk's choice in the list window: the date goes back as the returned
    // value and the depot as the only ticked one.
    lookup::instalaVentanaLista([](lookup::DatosVentanaLista& v) {
        v.ValorDevuelto = vb::Value(QStringLiteral("31/01/2024"));
        v.Valores = lookup::Coleccion(QList<vb::Value>{vb::Value(QStringLiteral("   1"))});
    });
    // Only article 102 is refused; the line of 101 on sheet 22 can still be read, so the message
    // has to name the right article.
    ASSERT_NO_FATAL_FAILURE(fallaLecturaDe("102"));
    counts::OpcionesConsolidado o;
    // Fixed to the sheets' own date, so the stock comes from the current balance view, which is
    // where the refusal sits.
    o.hoy = [] { return QDate(2024, 1, 31); };   // the stock now

    const QString antes = guardadas();
    // Queued in the order the boxes open: the input box left blank, Abort at the read, OK on the
    // closing message.
    ui_->answerInput(QString()).answer(ui::Abort).answer(ui::OK);
    EXPECT_FALSE(counts::CierreConsolidado(*p_, o));
    EXPECT_EQ(tras(mensajes()).toStdString(),
              "No se pudo hacer el cierre consolidado; no se grabó ningún cambio.\r\nNo se pudo leer el stock del artículo "
              "102.");
    EXPECT_EQ(guardadas().toStdString(), antes.toStdString());

    // The refusal is lifted while the error box is open. Lifting it before the call would let the
    // first read through, and Retry would never be tried.
    ui_->answerInput(QString()).answerWith(lecturafallida::reintentaTrasArreglo(programa()));
    ASSERT_TRUE(counts::CierreConsolidado(*p_, o));
    EXPECT_EQ(tras(mensajes()), QString());
    const qint64 nueva = p_->IdInventario.toLongLong();
    const QString l102 = QStringLiteral(" FROM PL_CONTARIOS WHERE IDINVENTARIO = %1 AND IDARTICULO = %2")
                             .arg(nueva)
                             .arg(planillatest::q(cod25(QStringLiteral("102"))));
    // The only movement of 102 is 5 units and sheet 21 counted 5, so the merged line holds stock 5
    // and a difference of 5 - 5 = 0.
    EXPECT_EQ(de(QStringLiteral("SELECT STOCK") + l102), 5);
    EXPECT_EQ(de(QStringLiteral("SELECT DIFERENCIA") + l102), 0);
    EXPECT_TRUE(ui_->allAnswered());
}

// The link lost at a merged line's stock read, inside the consolidation's
// unit: it is undone with the rest, and the clerk is told that the link
// was lost, once, as at the consolidation's other statements.
TEST_P(LecturaFallida, AConsolidationWhoseLinkIsLostAtAStockReadSaysSoAndStoresNothing) {
    ASSERT_TRUE(listo());
    if (bd_.sqlite())
        GTEST_SKIP() << "the embedded engine has no server session to end";
    cabecera(21, QStringLiteral("   1"), QStringLiteral("2024-01-31"));
    linea(21, QStringLiteral("102"), 5, 5);
    movimiento(QStringLiteral("102"), QStringLiteral("   1"), QStringLiteral("2024-01-10"), 5);
    lookup::instalaVentanaLista([](lookup::DatosVentanaLista& v) {
        v.ValorDevuelto = vb::Value(QStringLiteral("31/01/2024"));
        v.Valores = lookup::Coleccion(QList<vb::Value>{vb::Value(QStringLiteral("   1"))});
    });
    counts::OpcionesConsolidado o;
    o.hoy = [] { return QDate(2024, 1, 31); };   // the stock now
    const QString antes = guardadas();
    // The session's id is taken before the work starts, since it is this session that has to be
    // ended in the middle of it. A zero would leave nothing to cut.
    const qint64 sesion = testsupport::sesionServidor(p_->base().gCnn);
    ASSERT_NE(sesion, 0);

    ui_->answerInput(QString()).answer(ui::OK);
    {
        // The second lambda picks the statement to cut at: one that names the balance view, in any
        // letter case. The inner block ends the cutter's life before the messages and the database
        // are checked.
        testsupport::CorteDeSesion corte(1, sesion, [this](const QString& s) { return valor(s).text(); },
                                         [](const QString& s) {
                                             return s.contains(QLatin1String("STK_SALDOS_UNIDADES"), Qt::CaseInsensitive);
                                         });
        EXPECT_FALSE(counts::CierreConsolidado(*p_, o));
        // Without a cut the remaining checks would say nothing about a lost link, so the test
        // stops here if none took place.
        ASSERT_TRUE(corte.cortada());
    }
    const std::vector<ui::Shown> m = mensajes();
    // One box only: a lost link must not open the Abort, Retry, Ignore box as well, and both
    // sentences come in the same message.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text.toStdString(),
              "Se perdió la conexión con el servidor mientras se grababa (ya se volvió a conectar): vuelva a intentarlo."
              "\r\nNo se pudo hacer el cierre consolidado; no se grabó ningún cambio.");
    EXPECT_EQ(guardadas().toStdString(), antes.toStdString());
    EXPECT_TRUE(ui_->allAnswered());
}

TEST_P(LecturaFallida, ANewDateKeepsTheSheetAsItWasOnAbortAndIsStoredOnRetry) {
    ASSERT_TRUE(listo());
    cabecera(12, QStringLiteral("   1"), QStringLiteral("2024-01-31"));
    const qint64 id = linea(12, QStringLiteral("102"), 5, 5);
    // The stored line has stock 5 and count 5. This movement of 7 makes the recalculated stock
    // differ, so a stored new date must give stock 7 and difference 5 - 7 = -2.
    movimiento(QStringLiteral("102"), QStringLiteral("   1"), QStringLiteral("2024-01-10"), 7);
    p_->IdInventario = QStringLiteral("12");
    p_->AsignarDatos();
    // The sheet is loaded without any box before the refusal is set up, so the boxes seen later
    // come from the change of date.
    ASSERT_TRUE(mensajes().empty());
    ASSERT_NO_FATAL_FAILURE(fallaLecturaDe("102"));
    counts::CampoTexto fecha;
    fecha.DataField = QStringLiteral("Fecha");
    fecha.Text = hoy_.toString(QStringLiteral("dd/MM/yyyy"));   // the stock now
    // Queries the database on each call, so it shows the stored date and not the one the sheet
    // holds in memory.
    const auto fechaGuardada = [&] {
        return valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")).toDate().date();
    };
    const QString linea = QStringLiteral(" FROM PL_CONTARIOS WHERE ID = %1").arg(id);

    ui_->answer(ui::Abort).answer(ui::OK);
    p_->CampoValida(fecha);
    EXPECT_TRUE(p_->ErrorValidacion);
    EXPECT_EQ(tras(mensajes()).toStdString(),
              "No se pudo leer el stock del artículo 102.\r\nNo se cambió la fecha; no se grabó ningún cambio.");
    EXPECT_EQ(fechaGuardada(), QDate(2024, 1, 31));
    EXPECT_EQ(de(QStringLiteral("SELECT STOCK") + linea), 5);
    EXPECT_EQ(de(QStringLiteral("SELECT DIFERENCIA") + linea), 0);

    // The date, accepted again, is recalculated again.
    ui_->answerWith(lecturafallida::reintentaTrasArreglo(programa()));
    p_->CampoValida(fecha);
    EXPECT_FALSE(p_->ErrorValidacion);
    EXPECT_EQ(tras(mensajes()), QString());
    EXPECT_EQ(fechaGuardada(), hoy_);
    EXPECT_EQ(de(QStringLiteral("SELECT STOCK") + linea), 7);
    EXPECT_EQ(de(QStringLiteral("SELECT DIFERENCIA") + linea), -2);
}

TEST_P(LecturaFallida, ATypedLineIsNotStoredOnAbortAndIsStoredWithItsStockOnRetry) {
    ASSERT_TRUE(listo());
    cabecera(12, QStringLiteral("   1"), hoy_.toString(Qt::ISODate));
    linea(12, QStringLiteral("101"), 0, 1);
    movimiento(QStringLiteral("102"), QStringLiteral("   1"), hoy_.addDays(-1).toString(Qt::ISODate), 5);
    p_->IdInventario = QStringLiteral("12");
    p_->AsignarDatos();
    ASSERT_TRUE(mensajes().empty());
    ASSERT_NO_FATAL_FAILURE(fallaLecturaDe("102"));
    const int r = grilla_.Rows();
    // Rows count from 0, so the old row count is the index of the row just added: with 3 rows, the
    // new one is row 3.
    grilla_.setRows(r + 1);
    // Types the article as the clerk would, with the edit box open over the new row and Enter (13)
    // to accept. Both attempts use the same row.
    const auto teclea102 = [&] {
        grilla_.setRow(r);
        grilla_.setCol(counts::col::Articulo);
        p_->TxtEdit.Text = QStringLiteral("102");
        p_->TxtEdit.Visible = true;
        p_->txtEditKeyDown(13);
    };
    const QString l102 = QStringLiteral(" FROM PL_CONTARIOS WHERE IDINVENTARIO = 12 AND IDARTICULO = %1")
                             .arg(planillatest::q(cod25(QStringLiteral("102"))));

    ui_->answer(ui::Abort).answer(ui::OK);
    teclea102();
    EXPECT_TRUE(p_->ErrorValidacion);
    EXPECT_EQ(tras(mensajes()).toStdString(),
              "No se pudo leer el stock del artículo 102.\r\nNo se agregó el renglón; no se grabó ningún cambio.");
    EXPECT_EQ(de(QStringLiteral("SELECT COUNT(*)") + l102), 0);
    // The refused article must not stay in the grid, which would show a line the database does not
    // have; the typed text stays in the box instead.
    EXPECT_TRUE(grilla_.TextMatrix(r, counts::col::Articulo).trimmed().isEmpty());
    EXPECT_EQ(p_->TxtEdit.Text, QStringLiteral("102"));   // to accept again

    ui_->answerWith(lecturafallida::reintentaTrasArreglo(programa()));
    teclea102();
    EXPECT_FALSE(p_->ErrorValidacion);
    EXPECT_EQ(tras(mensajes()), QString());
    // Exactly one line: the aborted attempt must not have left another behind.
    EXPECT_EQ(de(QStringLiteral("SELECT COUNT(*)") + l102), 1);
    EXPECT_EQ(de(QStringLiteral("SELECT STOCK") + l102), 5);
}

PLANILLA_ON_ENGINES(LecturaFallida);

} // namespace
