/*
 * Checks the two error dialogs, ManejoErrores and TratamientoErrores: each shows a VbError in a
 * box, returns the answer given and adds a line to a log. They differ in the title and in where
 * the log goes: the first finds its folder through the temp and tmp variables, the second takes a
 * path from its caller. A test queues its answers before it calls a dialog, then reads the
 * recorded messages and the file. Tests of the first dialog point the environment at a temporary
 * folder beforehand, which keeps the machine's own log out of it.
 */
#include "db/errordialogs.h"

#include "support/scripted_ui.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace db;
using core::VbError;

namespace {

// Reads Latin-1, the log's encoding, where ó is the single byte F3. A file that cannot be opened
// reads as empty.
QString leer(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

// Points "temp"/"tmp" at a folder for one test and restores them after.
struct EntornoTemporal {
    // These initializers run before the constructor's body, so they hold the values from before
    // the change. Both spellings are kept because names are case-sensitive on Unix.
    QByteArray temp = qgetenv("temp"), TEMP = qgetenv("TEMP"), tmp = qgetenv("tmp"), TMP = qgetenv("TMP");
    EntornoTemporal(const QString& t, const QString& tm) {
        qputenv("temp", t.toLocal8Bit());
        qunsetenv("TEMP");
        qputenv("tmp", tm.toLocal8Bit());
        qunsetenv("TMP");
    }
    ~EntornoTemporal() {
        qputenv("temp", temp);
        qputenv("TEMP", TEMP);
        qputenv("tmp", tmp);
        qputenv("TMP", TMP);
    }
};

} // namespace

TEST(ErrorDialogs, LogLineMatchesTheSuiteFormat) {
    const QDateTime t(QDate(2024, 6, 15), QTime(14, 3, 22));
    // The date is written month first, and the blanks around the description are trimmed: " X "
    // becomes "(5) X".
    EXPECT_EQ(lineaLogError(t, QStringLiteral("Cfg"), textoDialogoError(5, QStringLiteral(" X ")), ui::Ignore),
              QStringLiteral("06-15-2024 14:03:22 Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (5) X Respondió : Ignorar"));
    // Without a routine two blanks stand between "Rutina:" and "Mensaje"; OK logs no word.
    EXPECT_EQ(lineaLogError(t, QString(), QStringLiteral("m"), ui::OK),
              QStringLiteral("06-15-2024 14:03:22 Rutina:  Mensaje m Respondió : "));
    EXPECT_EQ(palabraRespuesta(ui::Cancel), QStringLiteral("Cancelar"));
    EXPECT_EQ(palabraRespuesta(ui::Yes), QStringLiteral("Sí"));
    EXPECT_EQ(palabraRespuesta(ui::Abort), QStringLiteral("Abortar"));
}

TEST(ErrorDialogs, ManejoErroresShowsLogsAndAnswers) {
    QTemporaryDir dir;
    EntornoTemporal env(dir.path(), QString());
    testsupport::ScriptedUi ui;
    // Answers are used in the order queued: Retry for the first dialog, Cancel for the second.
    ui->answer(ui::Retry).answer(ui::Cancel);

    // The second argument is a MsgBox style: 18 is 16 for the critical icon plus 2 for Abort,
    // Retry and Ignore, while 5 gives Retry and Cancel.
    EXPECT_EQ(ManejoErrores(VbError(5, QStringLiteral("  Llamada no válida "), QStringLiteral("Contarios")), 18, QStringLiteral("Cfg")), ui::Retry);
    EXPECT_EQ(ManejoErrores(VbError(3704, QStringLiteral("Cerrada"), QStringLiteral("Contarios")), 5), ui::Cancel);

    const auto m = ui->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, QStringLiteral("Ha ocurrido el Siguiente Error (5) Llamada no válida"));
    EXPECT_EQ(m[0].title, QStringLiteral("Contarios - Cfg Aviso al operador!!! - 2 "));
    EXPECT_EQ(m[0].buttons, ui::Buttons::AbortRetryIgnore);
    EXPECT_EQ(m[0].icon, ui::Icon::Critical);
    // Without a routine the title loses the dash along with the name.
    EXPECT_EQ(m[1].title, QStringLiteral("Contarios Aviso al operador!!! - 2 "));
    EXPECT_EQ(m[1].buttons, ui::Buttons::RetryCancel);

    const QString log = leer(dir.filePath(QStringLiteral("QVERR.LOG")));
    // Each line ends in CRLF, so a plain split would give a third, empty part.
    const QStringList lines = log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Only the end is compared, since the line begins with the current time.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (5) Llamada no válida Respondi\xf3 : Reintentar")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Respondi\xf3 : Cancelar")));
}

// Number 0 means no error: both dialogs return 0 at once, so no answer is queued.
TEST(ErrorDialogs, ErrorZeroShowsAndWritesNothing) {
    QTemporaryDir dir;
    EntornoTemporal env(dir.path(), QString());
    testsupport::ScriptedUi ui;
    EXPECT_EQ(ManejoErrores(VbError(0, QString())), 0);
    EXPECT_EQ(TratamientoErrores(VbError(0, QString()), dir.filePath(QStringLiteral("x.log"))), 0);
    EXPECT_TRUE(ui->shown().empty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("QVERR.LOG"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.log"))));
}

TEST(ErrorDialogs, LogFolderFallsBackFromTempToTmp) {
    QTemporaryDir a;
    {
        // A temp made only of blanks counts as not set, and tmp is used instead.
        EntornoTemporal env(QStringLiteral("  "), a.path());
        EXPECT_EQ(rutaLogManejoErrores(), a.path() + QStringLiteral("/QVERR.LOG"));
    }
    {
        // The braces matter: with parentheses this would declare a function and leave the
        // environment untouched.
        EntornoTemporal env{QString(), QString()};
        EXPECT_TRUE(rutaLogManejoErrores().endsWith(QStringLiteral("/QVERR.LOG")));
        // With neither variable set a real folder must still be found; joining an empty one would
        // put the log in the root.
        EXPECT_FALSE(rutaLogManejoErrores().startsWith(QStringLiteral("/QVERR")));
    }
}

TEST(ErrorDialogs, TratamientoErroresUsesItsOwnTitleAndFile) {
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("errores.txt"));
    testsupport::ScriptedUi ui;
    ui->answer(ui::Ignore);
    EXPECT_EQ(TratamientoErrores(VbError(547, QStringLiteral("Conflicto"), QStringLiteral("DB_Dll")), archivo, 18,
                                 QStringLiteral("ExisteTablaDB")),
              ui::Ignore);
    EXPECT_EQ(ui->messages().at(0).title, QStringLiteral("DB_Dll - ExisteTablaDB Aviso al operador!!! "));
    EXPECT_TRUE(leer(archivo).contains(QStringLiteral("Ignorar")));
    // An empty path stands for the default log, next to the program.
    EXPECT_EQ(rutaLogTratamientoErrores(QString()), carpetaPrograma() + QStringLiteral("/QVERR.LOG"));
}

TEST(ErrorDialogs, UnwritableLogIsPassedOver) {
    testsupport::ScriptedUi ui;
    ui->answer(ui::Abort);
    // The folder does not exist, so the line is lost, but the user's answer must still reach the
    // caller.
    EXPECT_EQ(TratamientoErrores(VbError(1, QStringLiteral("x")), QStringLiteral("/no/existe/carpeta/QVERR.LOG")), ui::Abort);
}

TEST(ErrorDialogs, LogIsPrivateAndNeverWrittenThroughALink) {
    QTemporaryDir dir;
    EntornoTemporal env(dir.path(), QString());
    const QString victima = dir.filePath(QStringLiteral("victima.txt"));
    {
        QFile f(victima);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("intacto");
    }
    const QString log = dir.filePath(QStringLiteral("QVERR.LOG"));
    const QString propio = dir.filePath(QStringLiteral("propio.log"));
    // Both log paths are links to the same file, so a line written through either would change its
    // text.
    ASSERT_TRUE(QFile::link(victima, log));
    ASSERT_TRUE(QFile::link(victima, propio));

    testsupport::ScriptedUi ui;
    ui->answer(ui::OK).answer(ui::OK);
    // Both dialogs: the program's own (temporary folder) and the database object's.
    EXPECT_EQ(ManejoErrores(VbError(5, QStringLiteral("x"))), ui::OK);
    EXPECT_EQ(TratamientoErrores(VbError(5, QStringLiteral("x")), propio), ui::OK);
    EXPECT_EQ(leer(victima), QStringLiteral("intacto"));

    // Without the link the log is created readable by its owner only.
    QFile::remove(log);
    ui->answer(ui::OK);
    ManejoErrores(VbError(5, QStringLiteral("x")));
    EXPECT_TRUE(leer(log).contains(QStringLiteral("Error (5) x")));
    // Keeps only the bits of group and others, which must all be off; the owner's are not looked
    // at.
    EXPECT_EQ(QFile::permissions(log) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                         QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // A log an older version left open to all is narrowed on the next line.
    ASSERT_TRUE(QFile::setPermissions(log, QFile::permissions(log) | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    ui->answer(ui::OK);
    ManejoErrores(VbError(5, QStringLiteral("y")));
    EXPECT_FALSE(QFile::permissions(log) & QFileDevice::ReadOther);
    // One line from the call before and one from this: narrowing the permissions must keep what
    // the log already held.
    EXPECT_EQ(leer(log).count(QStringLiteral("\r\n")), 2);
}
