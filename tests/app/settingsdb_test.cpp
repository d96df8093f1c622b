/*
 * Exercises the settings kept in an INI file and in the table TA_CONFIGURACION, and the two
 * connections that depend on them, gBaseConfiguracion and gBaseRemota. The plain tests compare
 * login texts and SQL strings without connecting. The fixtures build a settings database; their
 * tests then write rows through bd_, call the code under test and read the rows back to see what
 * it changed. The INI file, gTimeOut and both connections are shared state, so
 * ConectaBaseConfiguracion must open the settings database before settings or the statistics login
 * are read. An empty server name makes ConexionBaseRemota try two statistics logins.
 */
#include "app/settingsdb.h"

#include "settings_fixture.h"

#include "platform/companion/secretos.h"

#include <QFile>

using namespace app;
using settingstest::ConBase;

namespace {

const QString kIniBaseConfiguracion = QStringLiteral("ZT417mx.INI");

class SettingsDatabase : public ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so
        // without this check the lines below would run on a fixture that was not set up.
        if (IsSkipped() || HasFailure())
            return;
        ASSERT_TRUE(aseguraBaseConfiguracion(&bd_.why)) << bd_.why.toStdString();
    }
    // The column is pasted in as plain text, so an expression works too: the statistics test
    // passes COUNT(*) and expects "0" for a key without a row. Nothing is escaped, so a key must
    // hold no quote.
    QString enConfiguracion(const QString& columna, const QString& clave) {
        return bd_.valor(QStringLiteral("SELECT %1 FROM TA_CONFIGURACION WHERE CLAVE = '%2'").arg(columna, clave),
                         QStringLiteral("ZQ_RECOPILACION"))
            .text();
    }
    // A plain INSERT that replaces nothing: a test that wants a single row for a key has to delete
    // the old one first, as the timeout loop does.
    void ponEnConfiguracion(const QString& grupo, const QString& clave, const QString& valor) {
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('%1', '%2', '%3')")
                     .arg(grupo, clave, valor),
                 QStringLiteral("ZQ_RECOPILACION"));
    }
};

} // namespace

TEST(SettingsDatabaseTexts, LoginsAreSettingsWithTheSuiteDefaults) {
    QTemporaryDir dir;
    settingstest::Entorno env;
    env.set("CONTARIOS_CONFIG_DIR", dir.path());
    env.set("CONTARIOS_DATA_DIR", dir.path());
    // Released after both folders are redirected, so that the INI object made by the next
    // gArchivoIni() call works in the temporary directory.
    vexalon2::releaseGlobals();
    const LoginAuxiliar cfg = loginBaseConfiguracion();
    EXPECT_EQ(cfg.base + cfg.usuario + cfg.clave, QStringLiteral("ZQ_RECOPILACIONZQ_RECOPILACIONZQ_RECOPILACION"));
    const LoginAuxiliar est = loginEstadisticas();
    EXPECT_EQ(est.base + est.usuario + est.clave, QStringLiteral("VUVADADUVAZIVUVADADUVAZIVUVADADUVAZI"));
    EXPECT_NE(servidorEstadisticas(0), servidorEstadisticas(1));

    // A password may be kept protected in the file.
    vexalon2::gArchivoIni().GrabaIni(kIniBaseConfiguracion, QStringLiteral("Estadisticas"), QStringLiteral("Clave"),
                                     vexalon2::protegeTexto(QStringLiteral("secreta")));
    vexalon2::gArchivoIni().GrabaIni(kIniBaseConfiguracion, QStringLiteral("BaseConfiguracion"), QStringLiteral("Usuario"), QStringLiteral("otro"));
    // Both login functions already answered with their defaults above, and no globals were
    // released since. The new values therefore prove that the file is consulted at each call, and
    // that the protected text comes back in clear.
    EXPECT_EQ(loginEstadisticas().clave, QStringLiteral("secreta"));
    EXPECT_EQ(loginBaseConfiguracion().usuario, QStringLiteral("otro"));
    vexalon2::releaseGlobals();
}

TEST(SettingsDatabaseTexts, TerminalStatements) {
    const vb::Date t(QDateTime(QDate(2024, 6, 15), QTime(14, 3, 22)));
    // The code "7" is padded with blanks on the left to four characters. In the next check A'1 has
    // its quote doubled for SQL; that makes four characters, and no blank is added.
    EXPECT_EQ(sqlTerminalConectada(QStringLiteral("7")), QStringLiteral("UPDATE V_TA_TPV SET CONECTADO = 1 WHERE CODIGO = '   7'"));
    EXPECT_EQ(sqlTerminalDesconectada(QStringLiteral("A'1"), t),
              QStringLiteral("UPDATE V_TA_TPV SET CONECTADO = 0, ULTIMA_DETECCION = {ts '2024-06-15 14:03:22'} WHERE CODIGO = 'A''1'"));
}

TEST_F(SettingsDatabase, TimeoutFromTheSettingsDatabase) {
    struct Caso {
        const char* guardado;   // nullptr: no row
        qint16 timeout;
        const char* despues;    // the row afterwards
    };
    // Halves go to the even number, so "2,5" gives 2 and "3.5" gives 4, and either decimal sign is
    // read. No row, a blank and "abc" give 45 and leave "0" stored. 99999 is above 32767, the top
    // of a qint16, so it gives 45 too but its row stays.
    const Caso casos[] = {
        {nullptr, 45, "0"}, {"120", 120, "120"}, {"2,5", 2, "2,5"}, {"3.5", 4, "3.5"},
        {" ", 45, "0"},     {"abc", 45, "0"},    {"99999", 45, "99999"},   // too large for the timeout: left alone
    };
    for (const Caso& c : casos) {
        bd_.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION"), QStringLiteral("ZQ_RECOPILACION"));
        if (c.guardado)
            ponEnConfiguracion(QStringLiteral("BaseDeDatos"), QStringLiteral("TimeOut"), QString::fromLatin1(c.guardado));
        // Called again in each round, so the timeout has to be read anew even when an earlier
        // round has already opened the connection.
        ConectaBaseConfiguracion();
        EXPECT_EQ(gTimeOut, c.timeout) << (c.guardado ? c.guardado : "(none)");
        EXPECT_EQ(enConfiguracion(QStringLiteral("VALOR"), QStringLiteral("TIMEOUT")), QString::fromLatin1(c.despues));
        EXPECT_EQ(enConfiguracion(QStringLiteral("GRUPO"), QStringLiteral("TIMEOUT")), QStringLiteral("BaseDeDatos"));
    }
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(SettingsDatabase, UnreachableSettingsDatabaseLeaves45Silently) {
    vexalon2::gArchivoIni().GrabaIni(kIniBaseConfiguracion, QStringLiteral("BaseConfiguracion"), QStringLiteral("Base"), QStringLiteral("no_existe"));
    // Any value other than 45 would do: it shows that the failed opening sets the timeout itself
    // instead of leaving what was there.
    gTimeOut = 7;
    ConectaBaseConfiguracion();
    EXPECT_EQ(gTimeOut, 45);
    EXPECT_FALSE(gBaseConfiguracion().gOpenFlag);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(SettingsDatabase, ReadAndWriteOneSetting) {
    ConectaBaseConfiguracion();
    ASSERT_TRUE(gBaseConfiguracion().gOpenFlag);
    ponEnConfiguracion(QStringLiteral("OTRO"), QStringLiteral("CLAVE1"), QStringLiteral("v"));
    ponEnConfiguracion(QStringLiteral("DATOS"), QStringLiteral("THEME"), QString());
    // Filled beforehand so that the empty result below proves the call clears it. The missing key
    // itself answers one blank, not an empty text, while the empty THEME row answers "1".
    QString aux = QStringLiteral("x");
    EXPECT_EQ(CfgQV(QStringLiteral("falta"), aux), QStringLiteral(" "));
    EXPECT_EQ(aux, QString());
    EXPECT_EQ(CfgQV(QStringLiteral("theme")), QStringLiteral("1"));
    EXPECT_EQ(CfgQV(QStringLiteral(" clave1 ")), QStringLiteral("v"));   // found in any group
    // Written over whatever group it stood in, and moved.
    EXPECT_TRUE(GrabaCfgQV(QStringLiteral("clave1"), vb::Value(QStringLiteral(" w ")), QStringLiteral(" a "), false,
                           QStringLiteral("DATOS"), true));
    // The row was inserted under OTRO, and the value and its auxiliary text were passed with
    // blanks around them, which are gone once stored.
    EXPECT_EQ(enConfiguracion(QStringLiteral("GRUPO"), QStringLiteral("CLAVE1")), QStringLiteral("DATOS"));
    EXPECT_EQ(enConfiguracion(QStringLiteral("VALOR"), QStringLiteral("CLAVE1")), QStringLiteral("w"));
    EXPECT_EQ(enConfiguracion(QStringLiteral("VALORAUX"), QStringLiteral("CLAVE1")), QStringLiteral("a"));
}

TEST_F(SettingsDatabase, PointOfSaleDatabase) {
    // The code is stored in its four-character form, three blanks and a 5, because the terminal
    // statements look for it that way while the calls below pass just "5".
    bd_.exec(QStringLiteral("INSERT INTO V_TA_TPV (CODIGO, CONECTADO) VALUES ('   5', 1)"));
    // The port of another engine answers false at once and leaves everything as it was.
    ASSERT_TRUE(ConexionBaseRemota(QStringLiteral("srv"), bd_.base, bd_.base, bd_.base, QString(), QString()));
    EXPECT_FALSE(ConexionBaseRemota(QStringLiteral("srv"), QStringLiteral("no_existe"), {}, {}, QStringLiteral("5"),
                                    QStringLiteral(" 3306 ")));
    EXPECT_TRUE(gBaseRemota().gOpenFlag);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT CONECTADO FROM V_TA_TPV")).toBool(), true);

    // Unreachable: the terminal is marked with the time of the detection.
    EXPECT_FALSE(ConexionBaseRemota(QStringLiteral("tcp/srv:1433"), QStringLiteral("no_existe"), QStringLiteral("no_existe"),
                                    QStringLiteral("no_existe"), QStringLiteral("5"), QString()));
    // Unlike the refused port, this attempt went ahead, so the connection opened at the start of
    // the test is gone as well.
    EXPECT_FALSE(gBaseRemota().gOpenFlag);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT CONECTADO FROM V_TA_TPV")).toBool(), false);
    EXPECT_FALSE(bd_.valor(QStringLiteral("SELECT ULTIMA_DETECCION FROM V_TA_TPV")).isNull());

    // Reachable again.
    EXPECT_TRUE(ConexionBaseRemota(QStringLiteral("srv"), bd_.base, bd_.base, bd_.base, QStringLiteral("5"), QString()));
    EXPECT_EQ(gBaseRemota().gCnn.CommandTimeout(), 360);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT CONECTADO FROM V_TA_TPV")).toBool(), true);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(SettingsDatabase, StatisticsServerFirstSetThenSecond) {
    ConectaBaseConfiguracion();
    ASSERT_TRUE(gBaseConfiguracion().gOpenFlag);
    // Both sets missing: their defaults are written, and neither database exists.
    EXPECT_FALSE(ConexionBaseRemota(QString(), {}, {}, {}, QStringLiteral("5"), QString()));
    EXPECT_EQ(enConfiguracion(QStringLiteral("VALOR"), QStringLiteral("GRSERVER")), servidorEstadisticas(0));
    EXPECT_EQ(enConfiguracion(QStringLiteral("VALOR"), QStringLiteral("GRSERVER1")), servidorEstadisticas(1));
    for (const char* clave : {"GRDBNAME", "GRUSER", "GRDBNAME1", "GRUSER1"}) {
        EXPECT_EQ(enConfiguracion(QStringLiteral("VALOR"), QString::fromLatin1(clave)), QStringLiteral("VUVADADUVAZI")) << clave;
        EXPECT_EQ(enConfiguracion(QStringLiteral("GRUPO"), QString::fromLatin1(clave)), QStringLiteral("DATOS")) << clave;
    }
    // The password's default is used, not written.
    for (const char* clave : {"GRPASS", "GRPASS1"})
        EXPECT_EQ(enConfiguracion(QStringLiteral("COUNT(*)"), QString::fromLatin1(clave)), QStringLiteral("0")) << clave;
    // The second set reaches a database: the same call opens it.
    bd_.exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = 'GRDBNAME1'").arg(bd_.base),
             QStringLiteral("ZQ_RECOPILACION"));
    // The first set still names a database that does not exist, so a true result can come from the
    // second set alone.
    EXPECT_TRUE(ConexionBaseRemota(QString(), {}, {}, {}, QString(), QString()));
    EXPECT_EQ(gBaseRemota().gCnn.DefaultDatabase(), bd_.base);
    EXPECT_TRUE(ui_->messages().empty());
}

namespace {

// The settings database of its own on each engine, its login in
// "ZT417mx.INI", and the statistics server's password kept protected there.
class StatisticsPassword : public settingstest::EnMotores {
protected:
    void SetUp() override {
        EnMotores::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        cfg_ = settingstest::nombreUnico("est");
        ASSERT_TRUE(bd_.creaConfiguracion(cfg_)) << bd_.why.toStdString();
        const QString seccion = QStringLiteral("BaseConfiguracion");
        auto& ini = vexalon2::gArchivoIni();
        ini.GrabaIni(kIniBaseConfiguracion, seccion, QStringLiteral("Base"), cfg_);
        ini.GrabaIni(kIniBaseConfiguracion, seccion, QStringLiteral("Usuario"), bd_.usuario);
        ini.GrabaIni(kIniBaseConfiguracion, seccion, QStringLiteral("Clave"), vexalon2::protegeTexto(bd_.password));
        ini.GrabaIni(kIniBaseConfiguracion, QStringLiteral("Estadisticas"), QStringLiteral("Clave"),
                     vexalon2::protegeTexto(kClave));
    }
    void pon(const QString& clave, const QString& valor) {
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', '%2')")
                     .arg(clave, valor),
                 cfg_);
    }
    QString valor(const QString& sql) { return bd_.valor(sql, cfg_).text(); }
    // No row of the settings table holds the password in clear.
    void sinClaveEnTabla() {
        // arg replaces just the %1 inside '%%1%', so the outer percent signs stay as LIKE
        // wildcards and the password is found even in the middle of a longer value.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE VALOR LIKE '%%1%' OR VALORAUX LIKE "
                                       "'%%1%'")
                            .arg(kClave)),
                  QStringLiteral("0"));
    }

    // Differs from the default statistics password, so finding it in gUserPassWord shows that it
    // came from the INI file.
    const QString kClave = QStringLiteral("Est4d-secreta");
    QString cfg_;
};

} // namespace

TEST_P(StatisticsPassword, AProtectedPasswordIsUsedInMemoryOnly) {
    ConectaBaseConfiguracion();
    ASSERT_TRUE(gBaseConfiguracion().gOpenFlag);
    // The first set reaches the test's database, with its password key blank.
    pon(QStringLiteral("GRSERVER"), bd_.servidor);
    pon(QStringLiteral("GRDBNAME"), bd_.base);
    pon(QStringLiteral("GRUSER"), bd_.usuario);
    pon(QStringLiteral("GRPASS"), QStringLiteral(" "));
    EXPECT_TRUE(ConexionBaseRemota(QString(), {}, {}, {}, QString(), QString()));
    EXPECT_EQ(gBaseRemota().gUserPassWord, kClave);
    // The blank row is neither filled with the default nor with the password that was used for the
    // connection.
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'GRPASS'")), QStringLiteral(" "));
    sinClaveEnTabla();

    // The first set fails, the second's blank keys get their defaults but
    // the password's, and it is tried with the protected password.
    bd_.exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'no_existe' WHERE CLAVE = 'GRDBNAME'"), cfg_);
    pon(QStringLiteral("GRSERVER1"), bd_.servidor);
    EXPECT_FALSE(ConexionBaseRemota(QString(), {}, {}, {}, QString(), QString()));
    EXPECT_EQ(gBaseRemota().gUserPassWord, kClave);
    // Missing keys of the second set are written with their defaults, except the password: GRUSER1
    // gains a row and GRPASS1 does not.
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'GRUSER1'")), QStringLiteral("VUVADADUVAZI"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = 'GRPASS1'")), QStringLiteral("0"));
    sinClaveEnTabla();
    EXPECT_TRUE(ui_->messages().empty());
}

// TEST_P bodies run for the parameters their suite is instantiated with; this line supplies the
// engines.
SETTINGS_ON_ENGINES(StatisticsPassword);
