// Opening a sheet and validating the header and grid fields.
#include "planilla_fixture.h"

#include "app/fechas.h"
#include "db/dbdll.h"
#include "platform/vb/convert.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

using counts::CampoTexto;
using planillatest::cod25;

// Only the field name and its text are set, and the text goes in exactly as given, blanks
// included. The name in DataField decides which check CampoValida applies, so one helper serves
// the number, date, depot and other fields.
CampoTexto cabeceraCampo(const char* dataField, const QString& texto) {
    CampoTexto c;
    c.DataField = QString::fromLatin1(dataField);
    c.Text = texto;
    return c;
}

// Each test puts a text through CampoValida and then looks at three places: the ErrorValidacion
// flag, the messages told, and what the sheet or the grid holds afterwards. A test that expects a
// message queues its answer before the call.
class ValidacionPlanilla : public planillatest::PlanillaEnMotores {
protected:
    void valida(CampoTexto& c) { p_->CampoValida(c); }
    void esperaMensaje(const QString& texto) {
        // Reading the messages also empties the list, so each check sees only what was told since
        // the last one. Take them once into a variable, because a second call would find nothing.
        const auto m = mensajes();
        // A failed ASSERT leaves this helper only, not the test that called it. It is needed here
        // because m[0] must not be read from an empty list.
        ASSERT_EQ(m.size(), 1u) << texto.toStdString();
        EXPECT_EQ(m[0].text, texto);
        EXPECT_EQ(m[0].title, QStringLiteral("Aviso al operador..."));
        EXPECT_EQ(m[0].icon, ui::Icon::Critical);
    }
};

TEST_P(ValidacionPlanilla, SheetNumberMessagesAndANewNumber) {
    ASSERT_TRUE(listo());
    CampoTexto n = cabeceraCampo("IdInventario", QStringLiteral("   "));
    ui_->answer(ui::OK);
    valida(n);
    EXPECT_TRUE(p_->ErrorValidacion);
    esperaMensaje(QString::fromUtf8("Debe informar el Número de Planilla"));
    // A refusal leaves the clerk's text as typed, even when it is nothing but blanks.
    EXPECT_EQ(n.Text, QStringLiteral("   "));

    // The text begins with a valid number, so a conversion that stopped at the first non-digit
    // would open sheet 12. The whole text has to be a number.
    n.Text = QStringLiteral("12'; DELETE PL_CONTARIOS");
    ui_->answer(ui::OK);
    valida(n);
    EXPECT_TRUE(p_->ErrorValidacion);
    esperaMensaje(QString::fromUtf8("El Número de Planilla debe ser un número entero positivo."));

    // Past eight digits the sheet's lock would not fit its column: refused
    // before anything is read or locked.
    for (const char* grande : {"100000000", " 2147483647 "}) {
        // The first value is one above the limit. The second is the largest signed 32-bit integer
        // with blanks around it: it is still a readable integer, so it must get the message about
        // the limit and not the one about whole numbers.
        n.Text = QString::fromLatin1(grande);
        ui_->answer(ui::OK);
        valida(n);
        EXPECT_TRUE(p_->ErrorValidacion) << grande;
        esperaMensaje(QString::fromUtf8("El Número de Planilla no puede ser mayor que 99.999.999."));
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE")), 0);
    }
    // The highest number allowed. No sheet is stored under it, so passing the check means starting
    // a new one.
    n.Text = QStringLiteral("99999999");
    valida(n);
    EXPECT_FALSE(p_->ErrorValidacion);
    EXPECT_TRUE(p_->ModoAlta);
    EXPECT_TRUE(mensajes().empty());

    p_->InicializaGrids();
    // A mark left in the grid beforehand, to show that entering a new number does not clear what
    // the grid holds.
    grilla_.setTextMatrix(1, 1, QStringLiteral("previo"));
    n.Text = QStringLiteral("40");
    valida(n);
    EXPECT_FALSE(p_->ErrorValidacion);
    EXPECT_TRUE(p_->ModoAlta);
    EXPECT_FALSE(p_->ModoModificacion);
    EXPECT_FALSE(p_->ModoBaja);
    // A new sheet is dated by the server's clock, not by the workstation's.
    EXPECT_EQ(p_->Fecha, app::FechaServidor().date().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(grilla_.TextMatrix(1, 1), QStringLiteral("previo"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE")), 0);
    EXPECT_TRUE(mensajes().empty());
}

TEST_P(ValidacionPlanilla, AnExistingSheetOpensUnderItsLockWithItsStoredStock) {
    ASSERT_TRUE(listo());
    // Equipo must be set before the sheet is opened, because the lock's owner, checked below as
    // CAJA1|CLARA, begins with it.
    p_->Equipo = QStringLiteral("CAJA1");
    cabecera(12, QStringLiteral("   1"), QStringLiteral("2024-01-31"));
    // The last two values are the stock and the count: 10 and 4 give a difference of -6, while 3
    // and 3 give 0.
    linea(12, QStringLiteral("101"), 10, 4);
    linea(12, QStringLiteral("102"), 3, 3);
    CampoTexto n = cabeceraCampo("IdInventario", QStringLiteral(" 12"));
    valida(n);
    ASSERT_FALSE(p_->ErrorValidacion);
    EXPECT_TRUE(p_->ModoModificacion);
    EXPECT_EQ(duenoDe(12), QStringLiteral("CAJA1|CLARA"));
    EXPECT_EQ(p_->Fecha, QStringLiteral("31/01/2024"));
    // The depot is stored padded to four characters and comes out here without its blanks.
    EXPECT_EQ(p_->IdDeposito, QStringLiteral("1"));
    EXPECT_EQ(p_->Obs, QStringLiteral("obs"));
    // The title row plus the two lines. The cells read below exist only if this holds, hence the
    // ASSERT.
    ASSERT_EQ(grilla_.Rows(), 3);
    EXPECT_EQ(grilla_.Cols(), 11);
    EXPECT_EQ(grilla_.TextMatrix(1, 1).trimmed(), QStringLiteral("101"));
    EXPECT_EQ(grilla_.TextMatrix(1, 4), QStringLiteral("10"));
    // The difference in the form a typed count gives it.
    EXPECT_EQ(grilla_.TextMatrix(1, 7), QStringLiteral("-6,00"));
    EXPECT_FALSE(grilla_.TextMatrix(2, 8).isEmpty());
    // Once a stored sheet is open its number and depot are fixed, while its date can still be
    // changed, which the rest of this test relies on.
    EXPECT_FALSE(p_->controles.numeroHabilitado);
    EXPECT_FALSE(p_->controles.depositoHabilitado);
    EXPECT_TRUE(p_->controles.fechaHabilitada);
    EXPECT_TRUE(p_->controles.borrarHabilitado);

    // Confirming the date the sheet already has keeps the stored stock (there
    // are no movements, so a recalculation would give 0).
    CampoTexto f = cabeceraCampo("Fecha", p_->Fecha);
    valida(f);
    EXPECT_FALSE(p_->ErrorValidacion);
    // Still 10 + 3, the stocks stored with the lines.
    EXPECT_EQ(numero(QStringLiteral("SELECT SUM(STOCK) FROM PL_CONTARIOS")), 13);
    // Another date recalculates every line and the header.
    movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-01-10"), 6);
    f.Text = QStringLiteral("15/01/2024");
    valida(f);
    EXPECT_FALSE(p_->ErrorValidacion);
    EXPECT_EQ(numero(QStringLiteral("SELECT SUM(STOCK) FROM PL_CONTARIOS")), 6);
    // The count of 4 is kept and only the stock changes: 4 - 6 = -2. The code is padded by cod25
    // to match the stored form.
    EXPECT_EQ(numero(QStringLiteral("SELECT DIFERENCIA FROM PL_CONTARIOS WHERE IDARTICULO = '%1'").arg(cod25(QStringLiteral("101")))), -2);
    EXPECT_EQ(grilla_.TextMatrix(1, 4), QStringLiteral("6"));
    EXPECT_EQ(grilla_.TextMatrix(2, 7), QStringLiteral("3,00"));
    EXPECT_EQ(vb::CDate(valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab"))).date(), QDate(2024, 1, 15));
    EXPECT_TRUE(mensajes().empty());
}

// A new date is accepted only once its stock recalculation was stored: after
// one that failed, the next try (a click on "Cargar >>>" or "Importar")
// recalculates again, and the header never gets the date over the lines'
// old stock.
TEST_P(ValidacionPlanilla, ADateWhoseRecalculationFailedIsRecalculatedAtTheNextTry) {
    ASSERT_TRUE(listo());
    const bool sqlite = GetParam() == sql::Engine::SQLite;
    cabecera(12, QStringLiteral("   1"), QStringLiteral("2024-01-31"));
    linea(12, QStringLiteral("101"), 10, 4);
    movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-01-10"), 6);
    p_->IdInventario = QStringLiteral("12");
    // The sheet is loaded straight from IdInventario, without going through the number's
    // validation.
    p_->AsignarDatos();
    ASSERT_FALSE(p_->ErrorValidacion);
    const auto nativo = [](const QString& s) {
        // The statement goes directly to the driver on the program's own connection. The lambda
        // must return nothing for ASSERT_TRUE to compile in it, and a failure there does not stop
        // the test.
        QSqlQuery q(db::gBaseDatos().gCnn.database());
        ASSERT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
    };
    // The database refuses the lines' new stock once.
    if (sqlite) {
        // The trigger fires only for updates that name STOCK, so other writes to the lines still
        // work. RAISE(ABORT) makes that update fail and undoes what it had done.
        nativo(QStringLiteral("CREATE TRIGGER rechaza BEFORE UPDATE OF STOCK ON PL_CONTARIOS BEGIN "
                              "SELECT RAISE(ABORT, 'stock rechazado'); END"));
    } else {
        // PostgreSQL triggers call a function, which has to exist before the trigger is created.
        nativo(QStringLiteral("CREATE FUNCTION rechaza() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'stock rechazado'; "
                              "END $$ LANGUAGE plpgsql"));
        nativo(QStringLiteral("CREATE TRIGGER rechaza BEFORE UPDATE OF STOCK ON PL_CONTARIOS FOR EACH ROW "
                              "EXECUTE FUNCTION rechaza()"));
    }
    CampoTexto fecha = cabeceraCampo("Fecha", QStringLiteral("15/01/2024"));
    CampoTexto deposito = cabeceraCampo("IdDeposito", QStringLiteral("1"));
    ui_->answer(ui::OK);
    // AceptaCabecera returns the address of the field that was refused, or null when both are
    // accepted. Here it must point at the date.
    EXPECT_EQ(p_->AceptaCabecera(fecha, deposito), &fecha);
    auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    // Only the beginning is compared, as the text after the line break is not fixed by this test.
    EXPECT_TRUE(m[0].text.startsWith(
        QStringLiteral("No se pudo recalcular el stock de la planilla; no se grabó ningún cambio.\r\n")))
        << m[0].text.toStdString();
    EXPECT_EQ(numero(QStringLiteral("SELECT STOCK FROM PL_CONTARIOS")), 10);

    // PostgreSQL wants the table's name when a trigger is dropped, and SQLite does not accept it.
    nativo(QStringLiteral("DROP TRIGGER rechaza") + (sqlite ? QString() : QStringLiteral(" ON PL_CONTARIOS")));
    p_->ErrorValidacion = false;
    // The box still holds the same date as in the failed try. Had that try recorded the date as
    // accepted, this one would see no change and leave the stock at 10.
    EXPECT_EQ(p_->AceptaCabecera(fecha, deposito), nullptr);
    // The load stores the header with the date the box holds.
    ASSERT_TRUE(p_->ActualizaEncabezado(QStringLiteral("V")));
    EXPECT_EQ(vb::CDate(valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab"))).date(), QDate(2024, 1, 15));
    EXPECT_EQ(numero(QStringLiteral("SELECT STOCK FROM PL_CONTARIOS")), 6);
    // The stored count of 4 less the recalculated stock of 6.
    EXPECT_EQ(numero(QStringLiteral("SELECT DIFERENCIA FROM PL_CONTARIOS")), -2);
    EXPECT_TRUE(mensajes().empty());
}

TEST_P(ValidacionPlanilla, ReadOnlyStatesOfClosedMergedAndConsolidationSheets) {
    ASSERT_TRUE(listo());
    // The last numbers of each header tell the four cases apart. With 1 the sheet is finalised,
    // with 0 it is open. The next one is the sheet it was merged into (40), or a negative mark: -1
    // on a consolidation sheet, and -2 on sheet 33, whose date is fixed but which can still
    // import.
    cabecera(30, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 1, -1, QStringLiteral("000100000001A"));
    cabecera(31, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 1, 40);
    cabecera(32, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 0, -1);
    cabecera(33, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 0, -2);
    p_->IdInventario = QStringLiteral("30");
    ui_->answer(ui::OK);
    p_->AsignarDatos();
    auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QString::fromUtf8("LA PLANILLA SELECCIONADA YA FUE CERRADA O CONSOLIDAD.\r\nAJP 000100000001A\r\n"
                                           "NO PODRÁ MODIFICAR SU CONTENIDO."));
    EXPECT_EQ(m[0].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_EQ(p_->controles.mensajeEstado, QStringLiteral("PLANILLA DE CIERRE CONSOLIDADO"));
    EXPECT_TRUE(p_->PlanillaFinalizada);
    EXPECT_FALSE(p_->controles.cerrarHabilitado || p_->controles.importarHabilitado || p_->controles.borrarHabilitado);
    EXPECT_FALSE(p_->controles.fechaHabilitada || p_->filtros.habilitados);

    p_->IdInventario = QStringLiteral("31");
    ui_->answer(ui::OK);
    p_->AsignarDatos();
    m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].text.contains(QStringLiteral("\r\nConsolidado:40\r\n")));
    EXPECT_EQ(p_->controles.mensajeEstado, QStringLiteral("Consolidado en la Planilla40"));

    // No answer is queued for this sheet or the next, since both open without telling anything.
    p_->IdInventario = QStringLiteral("32");
    p_->AsignarDatos();
    EXPECT_TRUE(mensajes().empty());
    EXPECT_TRUE(p_->controles.porConsolidado);
    // An open consolidation sheet can be closed but takes no imported counts, while sheet 33 below
    // does allow the import.
    EXPECT_TRUE(p_->controles.cerrarHabilitado);
    EXPECT_FALSE(p_->controles.importarHabilitado);

    p_->IdInventario = QStringLiteral("33");
    p_->AsignarDatos();
    EXPECT_TRUE(mensajes().empty());
    EXPECT_FALSE(p_->PlanillaFinalizada);
    EXPECT_FALSE(p_->controles.fechaHabilitada);
    EXPECT_TRUE(p_->controles.importarHabilitado);
    // A finalised sheet opens no cell.
    p_->IdInventario = QStringLiteral("30");
    ui_->answer(ui::OK);
    p_->AsignarDatos();
    // The notice about the finalised sheet was checked above, so here it is only taken off the
    // list.
    mensajes();
    grilla_.setRow(1);
    grilla_.setCol(1);
    // A current cell is set first, so that the box staying hidden is due to the state of the
    // sheet.
    p_->MsflexGridEdt(32);
    EXPECT_FALSE(p_->TxtEdit.Visible);
}

TEST_P(ValidacionPlanilla, DateAndDepotMessages) {
    ASSERT_TRUE(listo());
    // The name is in lower case here and capitalised in the other tests: the field is recognised
    // either way.
    CampoTexto f = cabeceraCampo("fecha", QString());
    ui_->answer(ui::OK);
    valida(f);
    esperaMensaje(QStringLiteral("Debe Ingresar una Fecha!!!"));
    // A day that does not exist, a word, and a time without a day. Each must be refused even
    // though the last could be converted to a date value.
    for (const char* mal : {"31/02/2024", "hoy", "12:30"}) {
        f.Text = QString::fromLatin1(mal);
        ui_->answer(ui::OK);
        valida(f);
        EXPECT_TRUE(p_->ErrorValidacion) << mal;
        esperaMensaje(QString::fromUtf8("Debe Ingresar un Formato de Fecha Válido!!!"));
    }
    CampoTexto d = cabeceraCampo("IdDeposito", QStringLiteral(" "));
    ui_->answer(ui::OK);
    valida(d);
    esperaMensaje(QString::fromUtf8("Debe ingresar un depósito!!!"));
    d.Text = QStringLiteral("9");
    ui_->answer(ui::OK);
    valida(d);
    esperaMensaje(QString::fromUtf8("El depósito ingresado no existe!!!"));
    // An unknown depot leaves dots where its name would stand.
    EXPECT_EQ(p_->controles.lblDep, QStringLiteral("..."));
    d.Text = QStringLiteral("1");
    valida(d);
    EXPECT_FALSE(p_->ErrorValidacion);
    EXPECT_EQ(p_->controles.lblDep, QStringLiteral("Central"));
    // The box keeps the depot as typed, although the headers store it padded.
    EXPECT_EQ(d.Text, QStringLiteral("1"));
    EXPECT_TRUE(p_->filtros.habilitados);
    EXPECT_TRUE(p_->controles.detalleOn);
    // Other fields are accepted untouched.
    CampoTexto o = cabeceraCampo("obs", QStringLiteral("x"));
    valida(o);
    EXPECT_FALSE(p_->ErrorValidacion);
    EXPECT_TRUE(mensajes().empty());
}

TEST_P(ValidacionPlanilla, ArticleCodesFillTheRowOrAreRefused) {
    ASSERT_TRUE(listo());
    cabecera(12, QStringLiteral("   1"), QStringLiteral("2024-01-31"));
    linea(12, QStringLiteral("102"), 3, 3);
    movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-01-20"), 10);
    // This movement is later than the sheet's date of 31 January, so the stock filled in below
    // must be 10 and not 60.
    movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-02-05"), 50);
    p_->IdInventario = QStringLiteral("12");
    // The sheet is not opened in this test, so the date and depot that the stock is calculated for
    // are set by hand.
    p_->Fecha = QStringLiteral("31/01/2024");
    p_->IdDeposito = QStringLiteral("1");
    p_->InicializaGrids();
    // One column fewer than the article needs: validation itself must add the twelfth, where 2,5
    // is then expected.
    grilla_.setCols(11);
    grilla_.setRow(1);
    grilla_.setCol(1);
    p_->TextPropiedades(p_->TxtEdit, 1);
    p_->TxtEdit.Text = QStringLiteral("101");
    valida(p_->TxtEdit);
    EXPECT_FALSE(p_->ErrorValidacion);
    EXPECT_EQ(grilla_.Cols(), 12);
    EXPECT_EQ(grilla_.TextMatrix(1, 1).trimmed(), QStringLiteral("101"));
    EXPECT_EQ(grilla_.TextMatrix(1, 2), QStringLiteral("Yerba 1kg Marca"));
    EXPECT_EQ(grilla_.TextMatrix(1, 3).trimmed(), QStringLiteral("UN"));
    EXPECT_EQ(grilla_.TextMatrix(1, 4), QStringLiteral("10"));
    EXPECT_EQ(grilla_.TextMatrix(1, 5), QStringLiteral("0"));
    // Nothing has been counted yet, so the difference is 0 - 10.
    EXPECT_EQ(planillatest::num(grilla_.TextMatrix(1, 7)), -10);
    EXPECT_EQ(grilla_.TextMatrix(1, 11), QStringLiteral("2,5"));

    // An article the sheet already has: refused with a word (the count the
    // clerk types next is not taken as a code), the box emptied, the row
    // not filled.
    grilla_.setRows(3);
    grilla_.setRow(2);
    p_->TxtEdit.Text = QStringLiteral("102");
    ui_->answer(ui::OK);
    valida(p_->TxtEdit);
    EXPECT_TRUE(p_->ErrorValidacion);
    EXPECT_TRUE(p_->TxtEdit.Text.isEmpty());
    EXPECT_TRUE(grilla_.TextMatrix(2, 2).isEmpty());
    const auto repetido = mensajes();
    ASSERT_EQ(repetido.size(), 1u);
    EXPECT_EQ(repetido[0].text, QString::fromUtf8(counts::kMensajeArticuloRepetido).arg(QStringLiteral("102")));

    p_->TxtEdit.Text = QStringLiteral("999");
    ui_->answer(ui::OK);
    valida(p_->TxtEdit);
    // Unlike a repeated article, an unknown code leaves the error flag down, though the box is
    // emptied as well. The flag alone therefore does not tell whether the row was filled.
    EXPECT_FALSE(p_->ErrorValidacion);
    EXPECT_TRUE(p_->TxtEdit.Text.isEmpty());
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("El código ingresado no existe."));
    EXPECT_EQ(m[0].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_EQ(m[0].icon, ui::Icon::Information);
}

TEST_P(ValidacionPlanilla, CountsAndTheirDifference) {
    ASSERT_TRUE(listo());
    p_->InicializaGrids();
    grilla_.setRow(1);
    // The values start at column 1, so the 8 lands in column 4, the stock.
    fila(1, {QStringLiteral("101"), QString(), QString(), QStringLiteral("8")});
    p_->TxtEdit.DataField = QStringLiteral("Conteo1");
    p_->TxtEdit.Text = QStringLiteral("5");
    valida(p_->TxtEdit);
    EXPECT_EQ(planillatest::num(grilla_.TextMatrix(1, 7)), -3);
    p_->TxtEdit.DataField = QStringLiteral("Conteo2");
    p_->TxtEdit.Text = QStringLiteral("9");
    valida(p_->TxtEdit);
    // The second count replaces the first in the difference: 9 - 8 = 1, and the earlier 5 no
    // longer matters.
    EXPECT_EQ(planillatest::num(grilla_.TextMatrix(1, 7)), 1);
    // A count the cell cannot hold, or that is not a number, is refused
    // with a message; the typed text stays to be mended.
    for (const QString& malo : {QStringLiteral("1234567890123"), QStringLiteral("12a")}) {
        p_->TxtEdit.Text = malo;
        ui_->answer(ui::OK);
        valida(p_->TxtEdit);
        EXPECT_TRUE(p_->ErrorValidacion);
        EXPECT_EQ(p_->TxtEdit.Text, malo);
        // The cell keeps the last count accepted, whatever the box holds.
        EXPECT_EQ(grilla_.TextMatrix(1, 6), QStringLiteral("9"));
        const auto m = mensajes();
        ASSERT_EQ(m.size(), 1u);
        // The first text has 13 characters, one over the limit, and gets the message about length.
        // The second is short enough and fails for its letter.
        EXPECT_EQ(m[0].text, malo.size() > 12 ? QString::fromUtf8(counts::kMensajeConteoLargo)
                                              : QString::fromUtf8(counts::kMensajeConteoNoNumero));
    }
    // Exactly twelve digits, the longest count a cell takes.
    p_->TxtEdit.Text = QStringLiteral("123456789012");
    valida(p_->TxtEdit);
    EXPECT_EQ(grilla_.TextMatrix(1, 6), QStringLiteral("123456789012"));
}

// Parameterised tests run only once they are instantiated. The engine given here is what GetParam
// returns in the tests above.
PLANILLA_ON_ENGINES(ValidacionPlanilla);

} // namespace
