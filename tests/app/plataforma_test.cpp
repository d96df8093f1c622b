#include "app/mainwindow.h"
#include "app/plataforma.h"
#include "platform/companion/consultas.h"
#include "platform/companion/globales.h"
#include "platform/controls/statusbar.h"
#include "support/helpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Data and configuration folders of their own for one test, and the engine
// setting put back afterwards.
struct Carpetas : testsupport::CarpetasPrueba {
    ado::EngineSettings oldMotor = ado::engineSettings();
    ~Carpetas() { ado::setEngineSettings(oldMotor); }
};

} // namespace

TEST(Plataforma, EngineComesFromTheConfigurationFile) {
    Carpetas c;
    EXPECT_EQ(app::leeMotor().engine, sql::Engine::SQLite);   // nothing configured
    EXPECT_EQ(app::leeMotor().dataFolder, c.datos());
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"), QStringLiteral("Motor"),
                                     QStringLiteral("PostgreSQL"));
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("plataforma"),
                                     QStringLiteral("PuertoPostgres"), QStringLiteral("5433"));
    const ado::EngineSettings s = app::leeMotor();
    EXPECT_EQ(s.engine, sql::Engine::PostgreSQL);
    EXPECT_EQ(s.postgresPort, 5433);
    // The server's waits, in seconds; what is not a number keeps the default.
    EXPECT_EQ(s.lockTimeoutMs, 15000);
    EXPECT_EQ(s.postgresIdleInTransactionMs, 600000);
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"),
                                     QStringLiteral("EsperaBloqueoSegundos"), QStringLiteral("5"));
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"),
                                     QStringLiteral("TransaccionInactivaSegundos"), QStringLiteral("mucho"));
    EXPECT_EQ(app::leeMotor().lockTimeoutMs, 5000);
    EXPECT_EQ(app::leeMotor().postgresIdleInTransactionMs, 600000);
}

TEST(Plataforma, SampleDatabaseIsCreatedOnceAndReportsRunOnIt) {
    Carpetas c;
    app::configuraMotor();
    QString why;
    ASSERT_TRUE(app::aseguraBaseEjemplo(&why)) << why.toStdString();
    const QString archivo = c.datos() + QStringLiteral("/contalia.sqlite");
    ASSERT_TRUE(QFile::exists(archivo));
    const auto creado = QFileInfo(archivo).lastModified();
    ASSERT_TRUE(app::aseguraBaseEjemplo(&why));   // a second run leaves it alone
    EXPECT_EQ(QFileInfo(archivo).lastModified(), creado);

    // A report's ODBC text names the database; the main server is supplied.
    app::instalaConsultasCompanion(QStringLiteral("(local)"));
    const auto r = vexalon2::ejecutaConsulta(QStringLiteral("DSN=contalia; UID=contalia; PWD=secreto"),
                                             QStringLiteral("SELECT COUNT(*) AS n FROM V_TA_DEPOSITO with(nolock)"));
    ASSERT_TRUE(r.ok()) << r.descripcionError.toStdString();
    ASSERT_EQ(r.filas.size(), 1u);
    EXPECT_EQ(r.filas[0][0].toInt(), 2);

    try {
        vexalon2::ejecutaConsulta(QStringLiteral("DSN=contalia; UID=x; PWD=secreto"), QStringLiteral("SELECT * FROM NO_EXISTE"));
        FAIL() << "a failing query must raise";
    } catch (const core::VbError& e) {
        EXPECT_FALSE(e.description().contains(QStringLiteral("secreto")));
    }
}

TEST(Plataforma, ABadSampleNameIsRefusedNotUsedAsAPath) {
    Carpetas c;
    vexalon2::gArchivoIni().GrabaIni(QStringLiteral("ZT417mx.INI"), QStringLiteral("Plataforma"),
                                     QStringLiteral("BaseEjemplo"), QStringLiteral("../fuera"));
    app::configuraMotor();
    QString why;
    EXPECT_FALSE(app::aseguraBaseEjemplo(&why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(MainWindowShell, TitleAndStatusPanels) {
    app::MainWindow w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Contalia"));
    w.muestraConexion(QStringLiteral("srv"), QStringLiteral("contalia"), QStringLiteral("DEPOSITO"));
    EXPECT_EQ(w.sbStatusBar()->Panel(QStringLiteral("basededatos")).Text(), QStringLiteral("contalia"));
    EXPECT_EQ(w.sbStatusBar()->Panel(QStringLiteral("SERVER")).Text(), QStringLiteral("srv"));
}
