#include "db/builder.h"
#include "db/scripts.h"
#include "platform/vb/text.h"

#include "settings_fixture.h"

using namespace db;
using settingstest::EnMotores;

namespace {

class ScriptRunner : public EnMotores {
protected:
    void SetUp() override {
        EnMotores::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'EXISTE', 'x')"));
    }
    static QString alta(const char* clave) {
        return QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', 'v')")
            .arg(QString::fromLatin1(clave));
    }
    int filas(const char* clave) {
        return bd_.valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(QString::fromLatin1(clave)))
            .toInt();
    }
    int erroresGrabados() { return bd_.valor(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")).toInt(); }
    QString auxErr(const char* columna) {
        return bd_.valor(QStringLiteral("SELECT %1 FROM AUX_ERR").arg(QString::fromLatin1(columna))).text();
    }

    bool fallo = false;
    long nativo = -1;
    QString ejecutado, descripcion;
};

} // namespace

TEST_P(ScriptRunner, CommitsEveryStatement) {
    QStringList script{QString()};
    AgregaCampoSQL(QStringLiteral("CLAVE"), QStringLiteral("A"), QStringLiteral("'"), true);
    AgregaCampoSQL(QStringLiteral("VALOR"), QStringLiteral("D'Angelo"), QStringLiteral("'"), false);
    ArmaSentenciaSQL(gCamposSQL, script, QStringLiteral("TA_CONFIGURACION"), false);
    script << alta("B") << QString();
    GActualizarDatoScript(script, fallo, nativo, false, false, ejecutado, descripcion, true);

    EXPECT_FALSE(fallo);
    EXPECT_EQ(nativo, 0);
    EXPECT_EQ(ejecutado, loteTransaccion(script));
    EXPECT_EQ(filas("A") + filas("B"), 2);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'A'")).text(), QStringLiteral("D'Angelo"));
    EXPECT_EQ(erroresGrabados(), 0);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_P(ScriptRunner, FailingSecondStatementLeavesNothingOfTheFirst) {
    // A refused row (duplicate key) and a statement the server cannot run at all.
    for (const QString& segunda : {alta("EXISTE"), QStringLiteral("INSERT INTO NO_EXISTE (A) VALUES (1)")}) {
        ui_->clear();
        bd_.exec(QStringLiteral("DELETE FROM AUX_ERR"));
        ui_->answer(ui::OK);
        const QStringList script{QString(), alta("A"), QString(), segunda, QString()};
        GActualizarDatoScript(script, fallo, nativo, false, false, ejecutado, descripcion, true);

        EXPECT_TRUE(fallo) << segunda.toStdString();
        EXPECT_EQ(filas("A"), 0) << segunda.toStdString();
        EXPECT_EQ(filas("EXISTE"), 1);
        ASSERT_EQ(ui_->messages().size(), 1u);
        const ui::Shown m = ui_->messages()[0];   // a copy: messages() gives a new list each call
        EXPECT_EQ(m.title, QStringLiteral("Aviso al Operador!"));
        EXPECT_EQ(m.icon, ui::Icon::Critical);
        EXPECT_EQ(m.buttons, ui::Buttons::OK);
        EXPECT_TRUE(m.text.startsWith(QString::number(nativo) + QStringLiteral(" : "))) << m.text.toStdString();
        EXPECT_EQ(m.text, descripcion);
        EXPECT_EQ(erroresGrabados(), 1);
        EXPECT_EQ(auxErr("ERROR").toLong(), nativo);
        EXPECT_EQ(auxErr("SQL"), ejecutado);
    }
    EXPECT_EQ(nativo, 208);   // the second round: unknown object
    // The connection is usable and outside any transaction afterwards.
    QString sql = alta("C");
    EXPECT_TRUE(gBaseDatos().EjecutaConsultaSQL(sql));
    EXPECT_EQ(filas("C"), 1);
}

TEST_P(ScriptRunner, ToleratedDuplicateIsRolledBackAndRecordedButNotShown) {
    const QStringList script{QString(), alta("A"), QString(), alta("EXISTE"), QString()};
    GActualizarDatoScript(script, fallo, nativo, true, false, ejecutado, descripcion, true);
    EXPECT_TRUE(fallo);
    EXPECT_EQ(nativo, 2627);
    EXPECT_FALSE(descripcion.isEmpty());
    EXPECT_FALSE(descripcion.contains(QStringLiteral("2627 : ")));   // the server's description alone
    EXPECT_EQ(filas("A"), 0);
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_EQ(erroresGrabados(), 1);
    EXPECT_EQ(auxErr("ERROR").toLong(), 2627);
    EXPECT_EQ(vb::Trim(auxErr("DESCRIPCION")), QString());

    // 547 tolerated does not cover a duplicate key.
    ui_->answer(ui::OK);
    GActualizarDatoScript(script, fallo, nativo, false, true, ejecutado, descripcion, true);
    EXPECT_EQ(ui_->messages().size(), 1u);
}

TEST_P(ScriptRunner, BlankScriptRunsNothing) {
    fallo = true;
    ejecutado = QStringLiteral("antes");
    GActualizarDatoScript({QString(), QStringLiteral("  "), QString()}, fallo, nativo, false, false, ejecutado, descripcion, true);
    EXPECT_FALSE(fallo);
    EXPECT_EQ(nativo, -1);
    EXPECT_EQ(ejecutado, QStringLiteral("antes"));
}

TEST_P(ScriptRunner, OneTextOfSeveralStatements) {
    QString texto = alta("A") + QStringLiteral("\r\n") + alta("B");
    gActualizarDatosScript2(texto, fallo, nativo);
    EXPECT_FALSE(fallo);
    EXPECT_EQ(texto, QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(filas("A") + filas("B"), 2);

    ui_->answer(ui::OK);
    texto = alta("C") + QStringLiteral("\r\n") + alta("EXISTE");
    const QString lote = loteTransaccion(texto);
    gActualizarDatosScript2(texto, fallo, nativo);
    EXPECT_TRUE(fallo);
    EXPECT_EQ(nativo, 2627);
    EXPECT_EQ(texto, QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(filas("C"), 0);
    ASSERT_EQ(ui_->messages().size(), 1u);
    // Only the first error, on one line.
    EXPECT_TRUE(ui_->messages()[0].text.startsWith(QStringLiteral("2627 : ")));
    EXPECT_EQ(ui_->messages()[0].text.count(QStringLiteral("\r\n")), 1);
    EXPECT_EQ(auxErr("SQL"), lote);
    EXPECT_EQ(gBaseDatos().gCnn.Errors().Count(), 0);
}

SETTINGS_ON_ENGINES(ScriptRunner);
