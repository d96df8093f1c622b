/*
 * Exercises the path from a menu item to a started program or an opened web page. A session object
 * fills the globals the launcher reads, MenuExes gets the item, and a recording shell keeps what
 * would have been started or opened while a scripted user interface answers the dialogs. One test
 * removes the recording shell and runs a real script, to see what reaches another process. Dialog
 * answers have to be queued before the launch, because the dialogs come up inside the call.
 */
#include "app/globals.h"
#include "app/launcher.h"

#include "carpetas_prueba.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

namespace {

// The logged-in session and the main database object the launcher reads.
struct Sesion {
    // Sets server and database name afresh for each session, so a test may change them after
    // building one, as the web page test does. The programs folder is created before the launcher
    // is pointed at it.
    explicit Sesion(apptest::CarpetasPrueba& c) {
        db::gBaseDatos().gServidor = QStringLiteral("SRV");
        db::gBaseDatos().gDbName = QStringLiteral("EMP");
        app::gUsuarioLogeado = QStringLiteral("ANA");
        app::gClaveUsuario = QStringLiteral("s3creta");
        app::gCaja = QStringLiteral("1");
        programas = c.ruta(QStringLiteral("programas"));
        QDir().mkpath(programas);
        app::setCarpetaProgramas(programas);
    }
    // Undoes the folder and the user's globals, so that a later test does not start with this
    // login or look for programs in this folder.
    ~Sesion() {
        app::setCarpetaProgramas(QString());
        app::gUsuarioLogeado.clear();
        app::gClaveUsuario.clear();
        app::gCaja.clear();
    }
    // The file just has to exist under the right name; it gets no execute permission, because the
    // recording shell does not run it. A failed ASSERT leaves this function, not the calling test.
    void programa(const QString& nombre) const {
        QFile f(QDir(programas).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    QString programas;
};

} // namespace

TEST(Launcher, ParameterStringKeepsTheSuiteForm) {
    // The suite's programs take this text apart, so its uneven blanks and the order of the keys
    // are part of the format. The empty additional parameter keeps its key, and the user appears
    // twice under different keys.
    EXPECT_EQ(app::CadenaParametros({QStringLiteral("SRV"), QStringLiteral("EMP"), QStringLiteral("ANA"),
                                     QStringLiteral("pw"), QString(), QStringLiteral("1")}),
              QStringLiteral(" ; @server=SRV; @dbname=EMP; @usuario=ANA; @Password=pw; @ParametroAdicional=; "
                             "vexa@ ; @UsuarioLogeado = ANA; @Caja=1;"));
}

TEST(Launcher, ItemFormsAndWebPages) {
    using F = app::FormaLanzador;
    // The case of the prefix does not matter. What follows it decides: a drive or a leading slash
    // makes a full path, an http address a web page with or without the prefix, and a bare file
    // name is told apart by whether the prefix was there.
    const struct {
        const char* item;
        F forma;
    } casos[] = {
        {"SHELL:C:\\Suite\\ZTStock.exe", F::RutaCompleta},
        {"SHELL:/opt/suite/ztstock", F::RutaCompleta},
        {"shell:HTTP://LOCALHOST:5055/stock", F::PaginaWeb},
        {"http://localhost:5055/", F::PaginaWeb},
        {"Shell:ZTStock.exe", F::ProgramaNombrado},
        {"ZTStock.exe", F::NombreSolo},
    };
    for (const auto& c : casos)
        EXPECT_EQ(app::formaLanzador(QString::fromUtf8(c.item)), c.forma) << c.item;

    const QString item = QStringLiteral("SHELL:http://localhost:5055/Stock");
    // "localhost" in an item stands for the database server. The instance name after a backslash,
    // or the port after a slash, belongs to the database and is cut off; the page keeps its own
    // port 5055 and its path.
    EXPECT_EQ(app::direccionPaginaWeb(item, QStringLiteral("SRV\\SQL2019")), QStringLiteral("http://SRV:5055/Stock"));
    EXPECT_EQ(app::direccionPaginaWeb(item, QStringLiteral("SRV/1433")), QStringLiteral("http://SRV:5055/Stock"));
}

// The whole string, password included, goes to the started program's
// environment, which only the same user reads; its command line, which every
// local user reads, holds the rest of the string.
TEST(Launcher, ThePasswordTravelsInTheEnvironmentNotOnTheCommandLine) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Sesion s(c);
    s.programa(QStringLiteral("ztstock"));   // the suite's "ZTStock.exe" here

    // Goes in and comes out: the launcher takes off the first word and leaves the rest, so "UNO
    // DOS" returns as "DOS", which is also what the program receives as its additional parameter.
    QString adicional = QStringLiteral("UNO DOS");
    long resultado = 0;
    app::MenuExes(QStringLiteral("SHELL:ZTStock.exe"), adicional, resultado);

    EXPECT_EQ(adicional, QStringLiteral("DOS"));
    EXPECT_EQ(resultado, 1);
    // An ASSERT, since the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(c.shell.iniciados.size(), 1u);
    const auto& inicio = c.shell.iniciados[0];
    EXPECT_EQ(inicio.programa, QDir(s.programas).filePath(QStringLiteral("ztstock")));
    // One single argument, blanks and semicolons included. The @Password pair is missing
    // altogether, key as well as value, and the remaining pairs keep their order.
    EXPECT_EQ(inicio.argumentos,
              QStringList{QStringLiteral(" ; @server=SRV; @dbname=EMP; @usuario=ANA; "
                                         "@ParametroAdicional=DOS; vexa@ ; @UsuarioLogeado = ANA; @Caja=1;")});
    // Comparing the full list of names also catches any further variable handed to the program.
    EXPECT_EQ(inicio.variables.keys(), QStringList{QStringLiteral("CONTARIOS_PARAMETROS")});
    EXPECT_EQ(inicio.variables.value(QStringLiteral("CONTARIOS_PARAMETROS")),
              QStringLiteral(" ; @server=SRV; @dbname=EMP; @usuario=ANA; @Password=s3creta; "
                             "@ParametroAdicional=DOS; vexa@ ; @UsuarioLogeado = ANA; @Caja=1;"));
    EXPECT_TRUE(ui->messages().empty());
}

// Started for real: the program (a script in front of a reader of the
// parameter string as the suite's programs read it) gets the whole string,
// while neither its command line nor the script's shows the password.
TEST(Launcher, TheStartedProgramReceivesTheWholeString) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Sesion s(c);
    // Takes out the recording shell, so the launch below starts a process of its own.
    vexalon2::setShellBackend(nullptr);
    const QString informe = c.ruta(QStringLiteral("informe.txt"));
    {
        // The script writes its own command line first, turning the zero bytes between arguments
        // into blanks. It then passes its arguments to the reader, whose output goes to a
        // temporary file that is renamed at the end. The report therefore appears under its final
        // name only when complete, and the wait below can rely on its mere existence.
        QFile f(QDir(s.programas).filePath(QStringLiteral("ztarticulos")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script's own command line is kept too ("%1.sh").
        f.write(QStringLiteral(R"(#!/bin/sh
tr '\000' ' ' < /proc/$$/cmdline > '%1.sh'
'%2' "$@" > '%1.tmp'
mv '%1.tmp' '%1'
)")
                    .arg(informe, QStringLiteral(CONTARIOS_ARGUMENTOS_HIJO))
                    .toLocal8Bit());
        // Closing flushes the buffered text before anything runs it. A newly written file is not
        // executable, so the owner's permission is added.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QString adicional;
    long resultado = 0;
    app::MenuExes(QStringLiteral("SHELL:ZTArticulos.exe"), adicional, resultado);
    EXPECT_EQ(resultado, 1);

    // The program runs on after MenuExes returns. The loop waits at most 200 times 50 ms, ten
    // seconds, and ends as soon as the report is there.
    for (int i = 0; i < 200 && !QFile::exists(informe); ++i)
        QThread::msleep(50);
    QFile f(informe);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the program did not run";
    std::map<QString, QString> r;
    for (const QString& l : QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'))) {
        // Splits at the first equals sign, because the parameter string has more of them in its
        // value. Lines without one give -1 and lines with an empty name give 0; both are skipped.
        if (const qsizetype igual = l.indexOf(QLatin1Char('=')); igual > 0)
            r[l.left(igual)] = l.mid(igual + 1);
    }
    // Written before the report, so it is there once the report is.
    QFile guion(informe + QStringLiteral(".sh"));
    ASSERT_TRUE(guion.open(QIODevice::ReadOnly));
    const QString lineaGuion = QString::fromLocal8Bit(guion.readAll());

    EXPECT_EQ(r[QStringLiteral("PARAMETROS")],
              QStringLiteral(" ; @server=SRV; @dbname=EMP; @usuario=ANA; @Password=s3creta; "
                             "@ParametroAdicional=; vexa@ ; @UsuarioLogeado = ANA; @Caja=1;"));
    EXPECT_EQ(r[QStringLiteral("DESDELINEA")], QStringLiteral("no"));
    // Comes before the checks for absence: a missing entry reads as empty text, which would pass
    // them without proving anything.
    EXPECT_TRUE(r[QStringLiteral("LINEA")].contains(QStringLiteral("@usuario=ANA;"))) << r[QStringLiteral("LINEA")].toStdString();
    for (const QString& linea : {r[QStringLiteral("LINEA")], lineaGuion}) {
        EXPECT_FALSE(linea.contains(QStringLiteral("s3creta"))) << linea.toStdString();
        EXPECT_FALSE(linea.contains(QStringLiteral("@Password"))) << linea.toStdString();
    }
    EXPECT_TRUE(ui->messages().empty());
}

TEST(Launcher, WebPageOpensOnTheDatabaseServer) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    Sesion s(c);
    // Replaces the plain name set by the session with one that carries an instance, which must not
    // end up in the address.
    db::gBaseDatos().gServidor = QStringLiteral("SRV\\SQL2019");
    QString adicional;
    long resultado = 0;
    app::MenuExes(QStringLiteral("SHELL:http://localhost:5055/inventario"), adicional, resultado);
    EXPECT_EQ(resultado, 1);
    ASSERT_EQ(c.shell.abiertas.size(), 1u);
    EXPECT_EQ(c.shell.abiertas[0].toString(), QStringLiteral("http://srv:5055/inventario"));   // hosts read in lower case
    EXPECT_TRUE(c.shell.iniciados.empty());
}

TEST(Launcher, MissingProgramGoesThroughTheErrorDialog) {
    const QString noImplementada =
        QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas");
    // The dialogs to expect are the answers plus one for the notice: Retry then Ignore gives two
    // error dialogs and the notice, three in all, while Abort gives a single dialog.
    const struct {
        std::vector<int> respuestas;   // to the error dialog
        bool avisa;                    // "Opcion no Implementada!" follows
    } casos[] = {
        {{ui::Ignore}, true},
        {{ui::Retry, ui::Ignore}, true},   // tried again, then passed over
        {{ui::Abort}, false},
    };
    for (const auto& caso : casos) {
        // Built anew for each case, so queued answers and recorded messages do not carry over.
        apptest::CarpetasPrueba c;
        testsupport::ScriptedUi ui;
        Sesion s(c);
        for (int r : caso.respuestas)
            ui->answer(r);
        if (caso.avisa)
            ui->answer(ui::OK);
        QString adicional;
        long resultado = 0;
        app::MenuExes(QStringLiteral("NoEsta.exe"), adicional, resultado);

        // Zero whichever way the user leaves the dialog; a successful launch gives 1.
        EXPECT_EQ(resultado, 0);
        EXPECT_TRUE(c.shell.iniciados.empty());
        const auto m = ui->messages();
        // Guards the uses of the first and last message below, and shows that Retry really brought
        // the error up a second time.
        ASSERT_EQ(m.size(), caso.respuestas.size() + (caso.avisa ? 1 : 0));
        EXPECT_TRUE(m[0].text.contains(QStringLiteral("(53)"))) << m[0].text.toStdString();
        EXPECT_TRUE(m[0].title.contains(QStringLiteral("MenuExes"))) << m[0].title.toStdString();
        if (caso.avisa) {
            EXPECT_EQ(m.back().text, noImplementada);
            EXPECT_EQ(m.back().title, QStringLiteral("Atención"));
            EXPECT_EQ(m.back().icon, ui::Icon::Critical);
        }
    }
}
