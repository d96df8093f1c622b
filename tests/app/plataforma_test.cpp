/*
 * Runs the start-up code on real files: the engine settings read from ZT417mx.INI, the SQLite
 * databases built from them, and the program launched as a process. The in-process tests write INI
 * values through gArchivoIni, let leeMotor or configuraMotor pick them up, and then ask
 * aseguraBaseEjemplo for the database. Carpetas gives each of them its own folders and restores
 * the engine settings, which are shared by the whole process. configuraMotor runs before
 * aseguraBaseEjemplo wherever both are used. A last test checks the main window's title and two of
 * its status panels.
 */
#include "app/mainwindow.h"
#include "app/settingsdb.h"
#include "app/plataforma.h"
#include "platform/companion/consultas.h"
#include "platform/companion/globales.h"
#include "platform/controls/statusbar.h"
#include "support/helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Data and configuration folders of their own for one test, and the engine
// setting put back afterwards.
struct Carpetas : testsupport::CarpetasPrueba {
    // Copied while the fixture is built, before the test body can call configuraMotor. The
    // destructor body runs ahead of the base class's destructor, so the settings go back while the
    // folders object is still alive.
    ado::EngineSettings oldMotor = ado::engineSettings();
    ~Carpetas() { ado::setEngineSettings(oldMotor); }
};

} // namespace

TEST(Plataforma, EngineComesFromTheConfigurationFile) {
    Carpetas c;
    // With no INI value written, the answer is SQLite in this test's own data folder. The checks
    // further down then prove that a change came from the file.
    EXPECT_EQ(app::leeMotor().engine, sql::Engine::SQLite);   // nothing configured
    EXPECT_EQ(app::leeMotor().dataFolder, c.datos());
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"), QStringLiteral("Motor"),
                                     QStringLiteral("PostgreSQL"));
    // The section is spelled in lower case here and capitalised in the write before. Both values
    // must come back from one leeMotor call, so section names have to match whatever their case.
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("plataforma"),
                                     QStringLiteral("PuertoPostgres"), QStringLiteral("5433"));
    const ado::EngineSettings s = app::leeMotor();
    EXPECT_EQ(s.engine, sql::Engine::PostgreSQL);
    EXPECT_EQ(s.postgresPort, 5433);
    // The server's waits, in seconds; what is not a number keeps the default.
    EXPECT_EQ(s.lockTimeoutMs, 15000);
    EXPECT_EQ(s.postgresIdleInTransactionMs, 600000);
    EXPECT_EQ(s.postgresLostLinkMs, 60000);
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"),
                                     QStringLiteral("EsperaBloqueoSegundos"), QStringLiteral("5"));
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"),
                                     QStringLiteral("TransaccionInactivaSegundos"), QStringLiteral("mucho"));
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"),
                                     QStringLiteral("ConexionPerdidaSegundos"), QStringLiteral("20"));
    // The file holds seconds and the settings hold milliseconds: 5 becomes 5000 and 20 becomes
    // 20000, while the word "mucho" leaves 600000 as it was. Each call sees values written since
    // the previous one, so leeMotor has to look at the configuration again every time.
    EXPECT_EQ(app::leeMotor().lockTimeoutMs, 5000);
    EXPECT_EQ(app::leeMotor().postgresIdleInTransactionMs, 600000);
    EXPECT_EQ(app::leeMotor().postgresLostLinkMs, 20000);
}

TEST(Plataforma, SampleDatabaseIsCreatedOnceAndReportsRunOnIt) {
    Carpetas c;
    app::configuraMotor();
    QString why;
    // Fatal on failure, because everything below needs the file; the reason comes back through the
    // pointer and is printed.
    ASSERT_TRUE(app::aseguraBaseEjemplo(&why)) << why.toStdString();
    const QString archivo = c.datos() + QStringLiteral("/contalia.sqlite");
    ASSERT_TRUE(QFile::exists(archivo));
    // Taken between the two calls, so a second call that rebuilt or rewrote the file would show up
    // as a later time.
    const auto creado = QFileInfo(archivo).lastModified();
    ASSERT_TRUE(app::aseguraBaseEjemplo(&why));   // a second run leaves it alone
    EXPECT_EQ(QFileInfo(archivo).lastModified(), creado);

    // A report's ODBC text names the database; the main server is supplied.
    app::instalaConsultasCompanion(QStringLiteral("(local)"));
    // The with(nolock) hint is SQL Server syntax, yet the query has to run on the SQLite sample. A
    // good result therefore also covers the adaptation of report SQL to the configured engine.
    const auto r = vexalon2::ejecutaConsulta(QStringLiteral("DSN=contalia; UID=contalia; PWD=secreto"),
                                             QStringLiteral("SELECT COUNT(*) AS n FROM V_TA_DEPOSITO with(nolock)"));
    ASSERT_TRUE(r.ok()) << r.descripcionError.toStdString();
    // Fatal, since the next check indexes the first row.
    ASSERT_EQ(r.filas.size(), 1u);
    EXPECT_EQ(r.filas[0][0].toInt(), 2);

    try {
        // The connection text carries a password. The error raised for the missing table must not
        // repeat it, because descriptions of this kind can end up in front of the user.
        vexalon2::ejecutaConsulta(QStringLiteral("DSN=contalia; UID=x; PWD=secreto"), QStringLiteral("SELECT * FROM NO_EXISTE"));
        // Reached only when nothing was thrown. It records the failure and returns from the test,
        // so the catch below does not hide it.
        FAIL() << "a failing query must raise";
    } catch (const core::VbError& e) {
        EXPECT_FALSE(e.description().contains(QStringLiteral("secreto")));
    }
}

// Other local users read nothing of the company: the first run makes the
// data folder and its databases, journals included, for the owner only,
// and narrows what an older version left open.
TEST(Plataforma, DataFolderAndDatabasesAreTheOwnersOnly) {
    Carpetas c;
    // The mask belongs to the whole process. Under 022 a plainly created file comes out as 0644
    // and a folder as 0755, so the 0600 and 0700 expected below can only come from the code asking
    // for them.
    const mode_t antes = ::umask(022);
    // Puts the mask back on every way out of the test, including the early return of a failed
    // ASSERT.
    struct Restaura {
        mode_t m;
        ~Restaura() { ::umask(m); }
    } restaura{antes};
    // Keeps just the nine permission bits. A path that cannot be examined gives -1, which equals
    // no expected mode, so a missing file fails the check instead of passing unseen.
    const auto modo = [](const QString& ruta) {
        struct stat st {};
        return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    // The folder must not exist yet, or the test would measure a mode that somebody else gave it.
    ASSERT_FALSE(QFileInfo::exists(c.datos()));
    app::configuraMotor();
    QString why;
    ASSERT_TRUE(app::aseguraBaseEjemplo(&why)) << why.toStdString();
    ASSERT_TRUE(app::aseguraBaseConfiguracion(&why)) << why.toStdString();
    EXPECT_EQ(modo(c.datos()), 0700);
    {
        // A write leaves the journals beside the databases while they are open.
        ado::Connection cn;
        cn.Open(app::textoConexion(QStringLiteral("local"), QStringLiteral("contalia"), QStringLiteral("contalia"),
                                   QStringLiteral("contalia")));
        // Sets each value to itself: the data stays the same, but it is still a write and so
        // brings the journal files into being.
        cn.Execute(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = VALOR"));
        const QDir dir(c.datos());
        const QStringList archivos = dir.entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(archivos.contains(QStringLiteral("contalia.sqlite-wal"))) << archivos.join(' ').toStdString();
        int bases = 0;
        for (const QString& f : archivos) {
            // Looks for the text anywhere in the name, so the -wal and -shm companions are checked
            // as well as the databases. The counter makes sure that the loop really saw them.
            if (!f.contains(QStringLiteral(".sqlite")))
                continue;
            ++bases;
            EXPECT_EQ(modo(dir.filePath(f)), 0600) << f.toStdString();
        }
        EXPECT_GE(bases, 3);   // the sample, its journals, the settings database
        cn.Close();
    }

    const QString archivo = c.datos() + QStringLiteral("/contalia.sqlite");
    // Second half: an existing installation is opened up by hand, with the folder at 0755, the
    // database at 0644 and a journal at 0666. The next aseguraBaseEjemplo must narrow all three
    // even though it has no database to create.
    ASSERT_EQ(::chmod(QFile::encodeName(c.datos()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(archivo).constData(), 0644), 0);
    // SQLite's name for a rollback journal. An empty one is made here because a database in WAL
    // mode does not normally leave one behind.
    QFile diario(archivo + QStringLiteral("-journal"));
    ASSERT_TRUE(diario.open(QIODevice::WriteOnly));
    diario.close();
    ASSERT_EQ(::chmod(QFile::encodeName(diario.fileName()).constData(), 0666), 0);
    ASSERT_TRUE(app::aseguraBaseEjemplo(&why)) << why.toStdString();
    EXPECT_EQ(modo(c.datos()), 0700);
    EXPECT_EQ(modo(archivo), 0600);
    EXPECT_EQ(modo(diario.fileName()), 0600);
    QFile::remove(diario.fileName());
}

TEST(Plataforma, ABadSampleNameIsRefusedNotUsedAsAPath) {
    Carpetas c;
    // Joined to the data folder, this name would climb to its parent and put the database outside.
    // The call has to return false and give a reason.
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"),
                                     QStringLiteral("BaseEjemplo"), QStringLiteral("../fuera"));
    app::configuraMotor();
    QString why;
    EXPECT_FALSE(app::aseguraBaseEjemplo(&why));
    EXPECT_FALSE(why.isEmpty());
}

// The program started on a settings file with a byte-order mark goes to the
// configured server; on one it cannot read, or that names an engine it does
// not know, it stops and says so, and never starts on the embedded sample
// (no database file appears).
TEST(Plataforma, TheProgramNeverFallsBackToTheSampleWhenTheSettingsCannotBeRead) {
    Carpetas c;
    const QString ini = c.config() + QStringLiteral("/ZT417mx.INI");
    // Each case pairs the content of the INI file with a text that must appear on the program's
    // error output. The exit code is 1 in all three, so the text is what tells them apart.
    const struct {
        const char* caso;
        QByteArray contenido;   // empty: a folder in the file's place
        QString error;
    } casos[] = {
        {"con marca UTF-8", "\xEF\xBB\xBF[Plataforma]\r\nMotor=postgresql\r\n", QStringLiteral("(PostgreSQL)")},
        {"que no se puede leer", {},
         QStringLiteral("No se pudo leer el archivo de configuración «%1»: es una carpeta.\r\nEl programa no se inicia "
                        "con otro motor ni otra base de datos: corrija el archivo y vuelva a abrirlo.\n")
             .arg(ini)},
        {"con un motor desconocido", "[Plataforma]\r\nMotor=postgres\r\n",
         QStringLiteral("El motor «postgres» de [Plataforma] en ZT417mx.INI no es conocido: use sqlite, postgresql o "
                        "sqlserver.")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // The previous round may have left a folder or a file under this name. One call removes
        // the first kind and the other the second, so each case starts with the place free.
        QDir(ini).removeRecursively();
        QFile::remove(ini);
        if (caso.contenido.isEmpty())
            ASSERT_TRUE(QDir().mkpath(ini));
        else
            testsupport::escribeArchivo(ini, caso.contenido);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CONTARIOS_CONFIG_DIR"), c.config());
        env.insert(QStringLiteral("CONTARIOS_DATA_DIR"), c.datos());
        // An engine named in the environment of whoever runs the tests would reach the child too;
        // removing it leaves the INI file to decide.
        env.remove(QString::fromLatin1(app::kVariableMotor));
        p.setProcessEnvironment(env);
        // Port 1 of the local machine is expected to have no server. The byte-order mark case
        // therefore also ends in an error, but one that names PostgreSQL, which proves that the
        // setting was read.
        p.start(QStringLiteral(CONTARIOS_PROGRAM),
                {QStringLiteral("--crear-base"), QStringLiteral("@Server=127.0.0.1:1; @DbName=prueba;")});
        // Also false when the program could not be started at all, so the exit code below belongs
        // to a real run.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(caso.error));
        EXPECT_TRUE(QDir(c.datos()).entryList({QStringLiteral("*.sqlite")}, QDir::Files).isEmpty());
    }
}

TEST(MainWindowShell, TitleAndStatusPanels) {
    app::MainWindow w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Contalia"));
    // The panels are then looked up by key, one for the database and one for the server; the third
    // argument is not checked here.
    w.muestraConexion(QStringLiteral("srv"), QStringLiteral("contalia"), QStringLiteral("DEPOSITO"));
    EXPECT_EQ(w.sbStatusBar()->Panel(QStringLiteral("basededatos")).Text(), QStringLiteral("contalia"));
    EXPECT_EQ(w.sbStatusBar()->Panel(QStringLiteral("SERVER")).Text(), QStringLiteral("srv"));
}
