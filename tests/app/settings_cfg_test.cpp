#include "app/fechas.h"
#include "app/globals.h"
#include "app/settings.h"

#include "settings_fixture.h"

using namespace app;
using settingstest::ConBase;
using settingstest::EnMotores;

namespace {

const QString kDatos = QStringLiteral("DATOS");

class Settings : public EnMotores {
protected:
    void SetUp() override {
        EnMotores::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        gTablaConfiguracion = QStringLiteral("ta_configuracion");
        for (const char* sql : {
                 "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, VALORAUX) VALUES ('DATOS', 'PERIODO', '12', 'aux')",
                 "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, VALORAUX) VALUES ('DATOS', 'NULO', NULL, NULL)",
                 "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('VENTAS', 'SOLOVENTAS', 'v')",
                 "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'THEME', '  ')",
             })
            bd_.exec(QString::fromLatin1(sql));
    }

    // The stored row of a key: group, value and auxiliary value.
    QStringList fila(const QString& clave) {
        const QString sql = QStringLiteral("SELECT %1 FROM TA_CONFIGURACION WHERE CLAVE = '%2'");
        QStringList r;
        for (const char* c : {"GRUPO", "VALOR", "VALORAUX"})
            r << bd_.valor(sql.arg(QString::fromLatin1(c), clave)).text();
        return r;
    }
    int filas(const QString& clave) {
        return bd_.valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(clave)).toInt();
    }
};

} // namespace

TEST(SettingsTexts, ReadAndWriteStatements) {
    const QString t = QStringLiteral("ta_configuracion");
    EXPECT_EQ(sqlCfg(QStringLiteral(" PERIODO "), QStringLiteral("datos"), t),
              QStringLiteral("SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'PERIODO'"));
    EXPECT_EQ(sqlCfg(QStringLiteral("X"), QStringLiteral("Ventas"), t),
              QStringLiteral("SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'X' AND GRUPO ='Ventas'"));
    EXPECT_EQ(sqlCfg(QStringLiteral("[Fecha Desde]"), QStringLiteral("Ventas"), t),
              QStringLiteral("SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WITH(NOLOCK)  WHERE CLAVE = '[FECHA DESDE]' AND GRUPO ='VENTAS'"));
    // A key with an apostrophe stays one literal.
    EXPECT_EQ(sqlCfg(QStringLiteral("O'Hara"), kDatos, t),
              QStringLiteral("SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'O''Hara'"));
    EXPECT_EQ(sqlGrabaDfg(QStringLiteral("clave "), kDatos, t),
              QStringLiteral("SELECT * FROM ta_configuracion with(nolock)  WHERE CLAVE = 'clave '"));
    EXPECT_EQ(sqlGrabaDfg(QStringLiteral("clave"), QStringLiteral("Ventas"), t),
              QStringLiteral("SELECT * FROM ta_configuracion with(nolock)  WHERE CLAVE = 'clave' AND GRUPO = 'Ventas'"));
}

TEST_P(Settings, ReadResults) {
    QString aux = QStringLiteral("previo");
    EXPECT_EQ(Cfg(QStringLiteral(" periodo "), aux), QStringLiteral("12"));
    EXPECT_EQ(aux, QStringLiteral("aux"));
    EXPECT_EQ(Cfg(QStringLiteral("FALTA"), aux), QStringLiteral(" "));   // one blank, not empty
    EXPECT_EQ(aux, QString());
    EXPECT_EQ(Cfg(QStringLiteral("NULO"), aux), QString());
    // "DATOS" in any case finds the key in whatever group it stands.
    EXPECT_EQ(Cfg(QStringLiteral("SOLOVENTAS"), aux, QStringLiteral("datos")), QStringLiteral("v"));
    EXPECT_EQ(Cfg(QStringLiteral("PERIODO"), aux, QStringLiteral("VENTAS")), QStringLiteral(" "));
    EXPECT_EQ(Cfg(QStringLiteral("theme")), QStringLiteral("1"));   // blank value
    bd_.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'THEME'"));
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QStringLiteral("1"));   // no row
    // A blank table name reads the standard table.
    gTablaConfiguracion = QStringLiteral("  ");
    EXPECT_EQ(Cfg(QStringLiteral("PERIODO")), QStringLiteral("12"));
    EXPECT_EQ(gTablaConfiguracion, QStringLiteral("TA_CONFIGURACION"));
    // Installed as the reader of the date and text functions.
    instalaCfg();
    EXPECT_EQ(LeeCfg(QStringLiteral("PERIODO")), QStringLiteral("12"));
    instalaLectorCfg({});
}

TEST_P(Settings, ClosedConnectionGivesEmptyAndLeavesValorAux) {
    db::gBaseDatos().gOpenFlag = false;
    QString aux = QStringLiteral("previo");
    EXPECT_EQ(Cfg(QStringLiteral("THEME"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("previo"));
    db::gBaseDatos().gOpenFlag = true;
}

TEST_P(Settings, FailedReadAsksOnceAndGivesWhatAMissingRowGives) {
    gTablaConfiguracion = QStringLiteral("NO_EXISTE");
    // Only the recordset's own dialog: whatever the answer, the read that
    // follows has nothing to read and asks no second question (before, a
    // "closed recordset" dialog of the reader followed every failed opening).
    for (const int respuesta : {ui::Ignore, ui::Abort, ui::Cancel}) {
        SCOPED_TRACE(respuesta);
        ui_->clear();
        ui_->answer(respuesta).answer(respuesta);
        EXPECT_EQ(Cfg(QStringLiteral("THEME")), QStringLiteral("1"));   // the rule of an empty THEME
        EXPECT_EQ(Cfg(QStringLiteral("OTRA")), QStringLiteral(" "));    // as a key without its row
        ASSERT_EQ(ui_->messages().size(), 2u);
        for (const ui::Shown& m : ui_->messages())
            EXPECT_TRUE(m.text.contains(QStringLiteral("Rutina: AbrirRecordset"))) << m.text.toStdString();
    }
}

TEST_P(Settings, WriteKeysValuesAndGroups) {
    // Key stored trimmed and upper case, value trimmed; a new row lands in the group given.
    EXPECT_TRUE(GrabaDfg(QStringLiteral("nueva "), vb::Value(QStringLiteral("  valor  "))));
    EXPECT_EQ(fila(QStringLiteral("NUEVA")), QStringList({kDatos, QStringLiteral("valor"), QString()}));
    // Untrimmed on request; a number as its text; an empty auxiliary value keeps the stored one.
    EXPECT_TRUE(GrabaDfg(QStringLiteral("PERIODO"), vb::Value(7), QString(), false, kDatos, true));
    EXPECT_EQ(fila(QStringLiteral("PERIODO")), QStringList({kDatos, QStringLiteral("7"), QStringLiteral("aux")}));
    EXPECT_TRUE(GrabaDfg(QStringLiteral("NUEVA"), vb::Value(QStringLiteral(" b ")), QStringLiteral("x"), false, kDatos, false));
    EXPECT_EQ(fila(QStringLiteral("NUEVA")), QStringList({kDatos, QStringLiteral(" b "), QStringLiteral("x")}));
    // A key of another group written as "DATOS" is moved into "DATOS".
    EXPECT_TRUE(GrabaDfg(QStringLiteral("SOLOVENTAS"), vb::Value(QStringLiteral("w"))));
    EXPECT_EQ(fila(QStringLiteral("SOLOVENTAS")), QStringList({kDatos, QStringLiteral("w"), QString()}));
    // A key holding an apostrophe is written and read back as it is.
    EXPECT_TRUE(GrabaDfg(QStringLiteral("D'Angelo"), vb::Value(QStringLiteral("d"))));
    EXPECT_EQ(Cfg(QStringLiteral("D'ANGELO")), QStringLiteral("d"));
    // Written before the settings are loaded (no table name yet): the
    // standard table, not a statement without one.
    gTablaConfiguracion.clear();
    EXPECT_TRUE(GrabaDfg(QStringLiteral("TEMPRANA"), vb::Value(QStringLiteral("t"))));
    EXPECT_EQ(fila(QStringLiteral("TEMPRANA")), QStringList({kDatos, QStringLiteral("t"), QString()}));
}

TEST_P(Settings, DeleteRemovesOnlyWhatExists) {
    EXPECT_TRUE(GrabaDfg(QStringLiteral("PERIODO"), vb::Value(), {}, false, kDatos, true, true));
    EXPECT_EQ(filas(QStringLiteral("PERIODO")), 0);
    // Deleting a missing key adds nothing.
    EXPECT_TRUE(GrabaDfg(QStringLiteral("FALTA"), vb::Value(QStringLiteral("x")), {}, false, kDatos, true, true));
    EXPECT_EQ(filas(QStringLiteral("FALTA")), 0);
}

TEST_P(Settings, RefusedWriteReportsFailureSilently) {
    gTablaConfiguracion = QStringLiteral("NO_EXISTE");
    ui_->answer(ui::Ignore);   // the recordset's own dialog about the missing table
    EXPECT_FALSE(GrabaDfg(QStringLiteral("X"), vb::Value(QStringLiteral("1"))));
    EXPECT_EQ(ui_->messages().size(), 1u);
}

SETTINGS_ON_ENGINES(Settings);
