// The library's dialogs through the scripted UI: the error dialog, the file
// dialog and the date picker.
#include "platform/ado/errors.h"
#include "platform/companion/dialogoarchivo.h"
#include "platform/companion/utiles.h"
#include "platform/companion/ventanas.h"
#include "platform/core/steps.h"

#include "support/scripted_ui.h"

#include <gtest/gtest.h>

using vexalon2::DialogoArchivo;
using vexalon2::Utiles;

namespace {

// The script is loaded before the calls and used up in order, one answer per dialog, so the three
// calls get Retry, Ignore and Abort and must hand them back as the core's answer constants. The
// errors differ on purpose: the first carries a routine and a source, the other two carry neither.
TEST(MuestraError, ShowsNumberDescriptionRoutineAndSourceAndReturnsTheAnswer) {
    testsupport::ScriptedUi ui;
    ui->answer(ui::Retry).answer(ui::Ignore).answer(ui::Abort);
    Utiles u;
    // The blanks around the description are there to be trimmed: the text expected below has a
    // single space after "(3021)" and none before the line break.
    const core::VbError conRutina(3021, QStringLiteral("  No hay registro actual.  "), QStringLiteral("ADODB.Recordset"));
    EXPECT_EQ(u.MuestraError(conRutina, QStringLiteral("AbrirRecordset")), core::AnswerRetry);
    EXPECT_EQ(u.MuestraError(core::VbError(13, QStringLiteral("No coinciden los tipos"))), core::AnswerIgnore);
    EXPECT_EQ(u.MuestraError(core::VbError(-2147467259, QStringLiteral("Error no especificado"))), core::AnswerAbort);

    const auto m = ui->messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].title, QStringLiteral("Aviso al operador"));
    // The "Rutina" and "Origen" lines are added when there is something to put in them. The second
    // and third messages have neither, so they are a single line with no trailing break.
    EXPECT_EQ(m[0].text, QStringLiteral("Ha ocurrido el Siguiente Error (3021) No hay registro actual.\n"
                                        "Rutina: AbrirRecordset\n"
                                        "Origen: ADODB.Recordset"));
    EXPECT_EQ(m[0].buttons, ui::Buttons::AbortRetryIgnore);
    EXPECT_EQ(m[0].icon, ui::Icon::Critical);
    EXPECT_EQ(m[0].defaultButton, 0);
    EXPECT_EQ(m[1].text, QStringLiteral("Ha ocurrido el Siguiente Error (13) No coinciden los tipos"));
    EXPECT_EQ(m[2].text, QStringLiteral("Ha ocurrido el Siguiente Error (-2147467259) Error no especificado"));
}

// However a result code reaches the error (written in hexadecimal, read back
// unsigned from a provider, or already negative), it is the same 32-bit
// signed number: shown so, and equal to the program's constants.
TEST(MuestraError, ResultCodesAreSigned32BitNumbers) {
    // Where long has 64 bits, the cast of 0x80004005 leaves a positive 2147500037. Subtracting
    // 4294967296 (2 to the 32nd) gives -2147467259, the value that number() has to return for the
    // five entries, whichever way they were written.
    const struct {
        const char* origen;
        core::VbError error;
    } casos[] = {
        {"constante", core::VbError(core::err::E_FAIL, QStringLiteral("x"))},
        {"proveedor", core::VbError(ado::hr::Fail, QStringLiteral("x"))},
        {"sin signo", core::VbError(static_cast<long>(0x80004005UL), QStringLiteral("x"))},
        {"negativo", core::VbError(-2147467259L, QStringLiteral("x"))},
        {"entrada de Errors", core::VbError(ado::Error(static_cast<long>(0x80004005UL), 0, {}, {}).Number(), QStringLiteral("x"))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.origen);
        // A new script for each case keeps messages().at(0) pointing at the dialog of this case
        // and not at an earlier one.
        testsupport::ScriptedUi ui;
        ui->answer(ui::Abort);
        EXPECT_EQ(c.error.number(), -2147467259L);
        EXPECT_EQ(c.error.number(), core::err::E_FAIL);
        EXPECT_EQ(c.error.number(), ado::hr::Fail);
        Utiles().MuestraError(c.error);
        EXPECT_EQ(ui->messages().at(0).text, QStringLiteral("Ha ocurrido el Siguiente Error (-2147467259) x"));
    }
}

// With number 0 there is no error to tell, so the call returns 0 without a dialog, and no answer
// has been queued for it yet. In the second call the two fives are unrelated: the first is the
// error number, the other the message box style, which sets both buttons and icon. Style 5 means
// Retry and Cancel with no icon, so the usual critical icon goes too.
TEST(MuestraError, ErrorZeroShowsNothingAndAStyleReplacesTheButtons) {
    testsupport::ScriptedUi ui;
    Utiles u;
    EXPECT_EQ(u.MuestraError(core::VbError(0, QStringLiteral("nada"))), 0);
    EXPECT_TRUE(ui->shown().empty());
    ui->answer(ui::Cancel);
    EXPECT_EQ(u.MuestraError(core::VbError(5, QStringLiteral("x")), 5, QStringLiteral("Conexion Base Remota")), ui::Cancel);
    EXPECT_EQ(ui->messages().at(0).buttons, ui::Buttons::RetryCancel);
    EXPECT_EQ(ui->messages().at(0).icon, ui::Icon::None);
}

// MuestraError serves as the error handler of runSteps, so its answer decides what runs next. The
// first step throws on both attempts: Retry runs it again, Ignore moves on to the second step, and
// the run still ends as Completed.
TEST(MuestraError, DrivesTheStepRunner) {
    testsupport::ScriptedUi ui;
    ui->answer(ui::Retry).answer(ui::Ignore);
    Utiles u;
    int intentos = 0;
    bool siguiente = false;
    const auto resultado = core::runSteps(
        {[&] {
             // Counted before the throw, so that the failed attempts are included: one, then a
             // second after Retry.
             ++intentos;
             throw core::VbError(11, QStringLiteral("División por cero"));
         },
         [&] { siguiente = true; }},
        [&](const core::VbError& e) { return u.MuestraError(e, QStringLiteral("Paso")); });
    EXPECT_EQ(resultado, core::StepsOutcome::Completed);
    EXPECT_EQ(intentos, 2);
    EXPECT_TRUE(siguiente);
}

// NombreArchivo works both ways. Before the call it proposes a file, whose path is split into the
// starting folder "/tmp/export" and the name "Planilla42.txt"; afterwards it holds the chosen
// path. CancelaConError is set here to show that it has no effect when a file is chosen.
TEST(DialogoArchivo, PassesItsPropertiesAndGivesTheChosenFile) {
    testsupport::ScriptedUi ui;
    ui->answerFile(QStringLiteral("/tmp/fotos/1001.jpg"));
    DialogoArchivo d;
    d.FiltroArchivos = QStringLiteral("Archivos de Imagenes|*.Bmp;*.Wmf;*.Jpg;*.Gif;*.ico");
    d.TituloDialogo = QStringLiteral("Buscar Archivos");
    d.IndiceFiltro = 1;
    d.CancelaConError = true;
    d.NombreArchivo = QStringLiteral("/tmp/export/Planilla42.txt");
    d.MuestraAbrir();
    EXPECT_EQ(d.NombreArchivo, QStringLiteral("/tmp/fotos/1001.jpg"));
    EXPECT_FALSE(d.Cancelado);
    const ui::Shown& s = ui->shown().at(0);
    EXPECT_EQ(s.kind, ui::Shown::OpenFile);
    EXPECT_EQ(s.file.title, QStringLiteral("Buscar Archivos"));
    EXPECT_EQ(s.file.filter, QStringLiteral("Archivos de Imagenes|*.Bmp;*.Wmf;*.Jpg;*.Gif;*.ico"));
    EXPECT_EQ(s.file.filterIndex, 1);
    EXPECT_EQ(s.file.folder, QStringLiteral("/tmp/export"));
    EXPECT_EQ(s.file.fileName, QStringLiteral("Planilla42.txt"));
}

// An empty file name is how the script plays a cancel. Both outcomes clear NombreArchivo and set
// Cancelado; CancelaConError decides just whether an error is thrown as well, so a caller that
// catches it can still read the two fields.
TEST(DialogoArchivo, CancelRaisesTheCancelErrorOnlyWhenAskedTo) {
    testsupport::ScriptedUi ui;
    ui->answerFile(QString()).answerFile(QString());
    DialogoArchivo d;
    d.NombreArchivo = QStringLiteral("Planilla1.txt");
    d.CancelaConError = true;
    try {
        d.MuestraGuardar();
        // FAIL leaves the test at once, so the checks after the catch are reached when the error
        // was really thrown.
        FAIL() << "sin error al cancelar";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), DialogoArchivo::ErrorCancelado);
    }
    EXPECT_EQ(d.NombreArchivo, QString());
    EXPECT_TRUE(d.Cancelado);
    EXPECT_EQ(ui->shown().at(0).kind, ui::Shown::SaveFile);

    d.CancelaConError = false;
    EXPECT_NO_THROW(d.MuestraGuardar());
    EXPECT_TRUE(d.Cancelado);
    EXPECT_EQ(d.NombreArchivo, QString());
}

// Each queued function plays the user in one date window, and its return value is the window's
// result. The first picks a date and accepts; the second picks one and closes with 0, so its date
// must be dropped.
TEST(PideFecha, GivesTheChosenDateInShortFormOrLeavesTheTextOnCancel) {
    testsupport::ScriptedUi ui;
    QDate vista;
    ui->answerModal(QStringLiteral("frmPideFecha"), [&](ui::ModalWindow& w) {
        // The cast to a reference throws if the window is of another type, so a wrong window
        // cannot pass unnoticed.
        auto& v = dynamic_cast<vexalon2::VentanaFecha&>(w);
        vista = v.fecha();
        v.setFecha(QDate(2024, 6, 5));
        return vexalon2::VentanaFecha::Aceptada;
    });
    ui->answerModal(QStringLiteral("frmPideFecha"), [](ui::ModalWindow& w) {
        // A date is set on purpose before closing: the text staying at 05/06/2024 shows that the
        // result counts, not what the window holds.
        dynamic_cast<vexalon2::VentanaFecha&>(w).setFecha(QDate(2030, 1, 1));
        return 0;
    });
    Utiles u;
    // Day comes first: 15/03/2024 can be read just one way, and the chosen 5 June comes back as
    // 05/06/2024, with zeros filled in.
    QString fecha = QStringLiteral("15/03/2024");
    EXPECT_TRUE(u.PideFecha(fecha));
    EXPECT_EQ(vista, QDate(2024, 3, 15));   // starts from the date given
    EXPECT_EQ(fecha, QStringLiteral("05/06/2024"));
    EXPECT_FALSE(u.PideFecha(fecha)) << "closed without choosing";
    EXPECT_EQ(fecha, QStringLiteral("05/06/2024"));
}

} // namespace
