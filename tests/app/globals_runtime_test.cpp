/*
 * Checks how stored text turns into typed settings, first through the rule functions alone and
 * then through a real load from a database. The plain tests pass literals in and compare the
 * results; the parameterised ones write rows over the fixture's connection, call the loader and
 * then read the application's globals or the table. Those globals outlive a test, so the tests set
 * some of them before loading and put others back at the end.
 */
#include "app/fechas.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/texto.h"

#include "settings_fixture.h"

using namespace app;
using settingstest::ConBase;
using settingstest::EnMotores;

TEST(RuntimeRules, ReadingRules) {
    struct Caso {
        const char* valor;
        bool si, siTrim, noNO;
    };
    // One text can read differently under the three rules: " SI " fails the strict rule and passes
    // the trimming one, while "NO " with its trailing blank counts as true for the third, which
    // rejects "no", a blank and empty text.
    const Caso casos[] = {
        {"SI", true, true, true},     {"si", true, true, true},   {" SI ", false, true, true},
        {"S", false, false, true},    {"1", false, false, true},  {"no", false, false, false},
        {" ", false, false, false},   {"", false, false, false},  {"NO ", false, false, true},
    };
    for (const Caso& c : casos) {
        const QString v = QString::fromLatin1(c.valor);
        EXPECT_EQ(reglaSI(v), c.si) << c.valor;
        EXPECT_EQ(reglaSITrim(v), c.siTrim) << c.valor;
        EXPECT_EQ(reglaNoNO(v), c.noNO) << c.valor;
    }
    // Reading skips the leading blank and stops at the first character that is not part of a
    // number, so " 12abc" gives 12; blank text gives 0 and no error.
    EXPECT_EQ(reglaEntero(QStringLiteral(" 12abc")), 12);
    EXPECT_EQ(reglaEntero(QStringLiteral(" ")), 0);
    EXPECT_EQ(reglaEntero(QStringLiteral("2.5")), 2);   // halves to the even one
    // The dot groups thousands and the comma marks decimals. Comparing Currency values keeps the
    // text format out of the check.
    EXPECT_EQ(reglaImporte(QStringLiteral("1.234,5")), vb::Currency::fromText(QStringLiteral("1234.5")));
}

TEST(RuntimeRules, ColourRule) {
    struct Caso {
        qint32 fondo, letra;
        Colores esperado;
    };
    // The repair flag does not simply mean that a colour changed: a cyan background is replaced
    // with the flag left false. It is set where the pair as a whole is unusable, and then both
    // colours are given anew. With 0/255 the letter colour is kept and the background alone is
    // chosen.
    const Caso casos[] = {
        {0, 0, {kAzulPalido, 0, true}},             // both missing
        {255, 255, {kAzulPalido, 0, true}},         // unreadable: text on its own colour
        {kCian, 0, {kAzulPalido, 0, false}},
        {0, 255, {kCremaPalido, 255, false}},
        {12345, 0, {12345, 0, false}},
    };
    for (const Caso& c : casos) {
        const Colores r = reglaColores(c.fondo, c.letra);
        EXPECT_EQ(r.fondo, c.esperado.fondo) << c.fondo << "/" << c.letra;
        EXPECT_EQ(r.letra, c.esperado.letra) << c.fondo << "/" << c.letra;
        EXPECT_EQ(r.reparar, c.esperado.reparar) << c.fondo << "/" << c.letra;
    }
}

// An undoubled apostrophe would end the literal after the O. The whole statement is compared, so
// its double blanks count too.
TEST(RuntimeRules, UserRowStatementQuotesTheName) {
    EXPECT_EQ(sqlUsuarioConfiguracion(QStringLiteral("O'Hara")),
              QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = 'O''Hara'"));
}

namespace {

class RuntimeSettings : public EnMotores {
protected:
    // Inserts without looking for an existing row, so a test calls it once per key. The
    // two-argument form of arg fills both places in one pass; a "%2" inside the key would not be
    // replaced again.
    void pon(const char* clave, const char* valor) {
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', '%2')")
                     .arg(QString::fromLatin1(clave), QString::fromLatin1(valor)));
    }
    // Reads the table, not the globals, and so shows what a load wrote. Tests store "CFondo" and
    // ask for "CFONDO", which needs a database comparison that ignores case.
    QString guardado(const char* clave) {
        return bd_.valor(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE GRUPO = 'DATOS' AND CLAVE = '%1'")
                             .arg(QString::fromLatin1(clave)))
            .text();
    }
};

} // namespace

TEST_P(RuntimeSettings, EmptyTableGetsColoursAndDefaults) {
    gUsuarioLogeado = QStringLiteral("NADIE");
    // Emptied first, so the unit expected below has to come from this load and not from an earlier
    // test.
    gUNegocio.clear();
    CargaConfiguracion(QStringLiteral("/programa/"));

    // With no rows both colours are missing, the 0/0 case of the colour rule that asks for repair;
    // the load therefore stores a usable pair.
    EXPECT_EQ(guardado("CFONDO"), QStringLiteral("16774118"));
    EXPECT_EQ(guardado("CLETRA"), QStringLiteral("0"));
    EXPECT_EQ(gColorFondo, kAzulPalido);
    EXPECT_EQ(gTablaConfiguracion, QStringLiteral("ta_configuracion"));
    EXPECT_TRUE(gModuloOrdenDeTrabajo);   // missing counts as true
    EXPECT_FALSE(gMaderera);
    // Unit codes are right-aligned in four places: three blanks and the digit.
    EXPECT_EQ(gUNegocio, QStringLiteral("   1"));
    EXPECT_EQ(gCantidadDecimales, QStringLiteral(" "));
    EXPECT_EQ(gTopDefault, QStringLiteral("1000"));
    EXPECT_EQ(gCondicionIvaNumero, 1);
    EXPECT_EQ(gArchivoTareas, QStringLiteral("/programa/QVDOCTareas.kvx"));

    // A second start finds usable colours and writes nothing more.
    CargaConfiguracion(QStringLiteral("/programa/"));
    // The two rows are the colours stored by the first load. A higher count would mean that
    // defaults of other keys are written as well, or that the colours are added again.
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")).toInt(), 2);
}

TEST_P(RuntimeSettings, StoredSettingsAndTheUsersRow) {
    pon("CFondo", "16776960");
    pon("CLetra", "0");
    // "S" is not a yes for reglaSI, yet this setting must come out true below, so it has to be
    // read by a looser rule.
    pon("MADERERA", "S");
    pon("MostrarStockenConsultas", "si");
    pon("PERIODO", " 7 ");
    pon("UNIDADDEMEDIDA_KG", " KG ");
    pon("UsaFacturaProforma", "SI");
    pon("ModuloOrdenDeTrabajo", " no ");
    pon("UTILIZARFECHADIA", "SI");
    pon("Top_Default", "50");
    pon("MaxDto", " 12,5 ");
    // The row clashes on purpose with the general settings: VERPROFORMA 0 against
    // UsaFacturaProforma "SI". The name holds an apostrophe, so the load finds the row only if its
    // query doubles it.
    bd_.exec(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, UNEGOCIO, VERPROFORMA, CLASEPUSA) "
                            "VALUES ('O''Hara', 'VEXA', '   2', 0, ' 1,2,3 ')"));
    gUsuarioLogeado = QStringLiteral("O'Hara");
    CargaConfiguracion(QStringLiteral("/p/"));

    EXPECT_EQ(gColorFondo, kAzulPalido);   // cyan is replaced
    EXPECT_EQ(guardado("CFONDO"), QStringLiteral("16776960"));   // but not rewritten
    EXPECT_TRUE(gMaderera);
    EXPECT_TRUE(gMostrarStockEnConsultas);
    EXPECT_EQ(gPeriodo, 7);
    EXPECT_EQ(gUnidadKG, QStringLiteral("KG"));
    EXPECT_FALSE(gModuloOrdenDeTrabajo);
    EXPECT_TRUE(gUtilizarFechaDia);
    EXPECT_EQ(gTopDefault, QStringLiteral("50"));
    EXPECT_EQ(gMaxDto, vb::Currency::fromText(QStringLiteral("12.5")));
    EXPECT_EQ(gUNegocio, QStringLiteral("   2"));
    EXPECT_FALSE(gUsaFacturaProforma);   // the user's own flag wins
    // Commas and outer blanks are dropped: " 1,2,3 " becomes "123".
    EXPECT_EQ(gClasePUsa, QStringLiteral("123"));
    // Put back because the global outlives this test and later ones in the same process would
    // still see true.
    gUtilizarFechaDia = false;
}

TEST_P(RuntimeSettings, CompanyDataOfABusinessUnit) {
    pon("NOMBRE", "La Empresa");
    pon("cuit", "30-1");
    pon("CONDIVAEMPRESA", "1");
    pon("CALLE", "Mitre");
    pon("NUMERO", "10");
    // The key ends in the unit number, which lets a unit have a gross income number of its own;
    // the blanks around the value must be trimmed.
    pon("INGRESOS_BRUTOS_UN_3", " IB3 ");
    bd_.exec(QStringLiteral("INSERT INTO V_TA_UNIDADNEGOCIO (CODIGO, RAZON_SOCIAL, CUIT, PDV) VALUES ('   2', 'Sucursal', '', ' 07 ')"));
    bd_.exec(QStringLiteral("INSERT INTO V_TA_UNIDADNEGOCIO (CODIGO, RAZON_SOCIAL, CUIT, PDV) VALUES ('   3', 'Propia', '30-3', '0003')"));
    QString razon, cuit, inicio, ingresos, condicion, pdv, domicilio;

    // No tax number of its own: the company's data, the unit's point of sale.
    CargaDatosEmpresa(QStringLiteral("2"), razon, cuit, inicio, ingresos, condicion, pdv, domicilio);
    // Unit 2 has an empty CUIT, so its own name "Sucursal" is passed over too. The caller passes
    // "2" while the table holds "   2", which means the code is padded before the lookup.
    EXPECT_EQ(razon, QStringLiteral("La Empresa"));
    EXPECT_EQ(cuit, QStringLiteral("30-1"));
    EXPECT_EQ(condicion, QStringLiteral("1"));
    EXPECT_EQ(pdv, QStringLiteral("07"));
    EXPECT_EQ(domicilio, QStringLiteral("Mitre 10     "));   // missing floor and flat read as blanks
    EXPECT_EQ(gCondicionIvaNumero, 1);

    CargaDatosEmpresa(QStringLiteral("3"), razon, cuit, inicio, ingresos, condicion, pdv, domicilio);
    EXPECT_EQ(razon, QStringLiteral("Propia"));
    EXPECT_EQ(cuit, QStringLiteral("30-3"));
    EXPECT_EQ(ingresos, QStringLiteral("IB3"));
    EXPECT_EQ(condicion, QStringLiteral("1"));   // its own key is missing: the company's
    EXPECT_EQ(pdv, QStringLiteral("0003"));
}

// The rates used here have exact float forms, so no rounding enters the comparison; "10,5" is
// stored with a decimal comma.
TEST_P(RuntimeSettings, EnabledVatRates) {
    pon("PIVA", "21");
    pon("PIVADIF1", "10,5");
    EXPECT_TRUE(CargaAlicuotasIVA(21.0f));
    EXPECT_TRUE(CargaAlicuotasIVA(10.5f));
    EXPECT_FALSE(CargaAlicuotasIVA(27.0f));
    EXPECT_TRUE(CargaAlicuotasIVA(0.0f));   // a missing key reads as 0
}

TEST_P(RuntimeSettings, SharedServicesReadThroughTheMainObject) {
    pon("SeparadorHora", ".");
    // Has to run before the calls below, which reach the settings and the server's date through
    // the functions it installs.
    instalaServiciosGlobales();
    EXPECT_EQ(LeeCfg(QStringLiteral("SeparadorHora")), QStringLiteral("."));
    const QDateTime ahora = QDateTime::currentDateTime();
    // The absolute difference allows five seconds either way, since the two clocks are read at
    // different moments.
    EXPECT_LE(std::llabs(FechaServidor().toDateTime().secsTo(ahora)), 5);
    // Without a connection: the workstation's clock, and no dialog.
    db::gBaseDatos().gOpenFlag = false;
    EXPECT_LE(std::llabs(FechaServidor().toDateTime().secsTo(ahora)), 5);
    // Raised again before the next step, which writes a row to the database.
    db::gBaseDatos().gOpenFlag = true;
    // Error rows name the application user.
    gUsuarioLogeado = QStringLiteral("ANA");
    // The user was set after the services were installed, so the name must be fetched when the row
    // is written, not when the source is registered.
    db::GrabaAuxErr(QStringLiteral("x"), QStringLiteral("p"), 1, QStringLiteral("d"));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT USUARIO FROM AUX_ERR")).text(), QStringLiteral("ANA"));
    EXPECT_TRUE(ui_->messages().empty());
    // The hooks belong to the process, not to the fixture; empty functions take them out again so
    // that later tests do not read through them.
    instalaLectorCfg({});
    instalaConsultaFechaServidor({});
    db::setUsuarioLogeadoSource({});
    gUsuarioLogeado.clear();
}

// GoogleTest runs TEST_P bodies only once the suite is instantiated with parameters, here the
// engines.
SETTINGS_ON_ENGINES(RuntimeSettings);
