/*
 * Runs SQL scripts as one transaction through GActualizarDatoScript, which takes a list of
 * statements, and gActualizarDatosScript2, which takes a single text, on each engine of the
 * EnMotores fixture. Either the whole script is stored or none of it; a failure is reported
 * through fallo and nativo, recorded in AUX_ERR and shown to the user unless its error number is
 * tolerated. The tests check all those places against each other and then that the shared
 * connection still works. A message needs its answer queued before the run.
 */
#include "db/builder.h"
#include "db/scripts.h"
#include "platform/vb/text.h"

#include "settings_fixture.h"
#include "support/disco_chico.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

using namespace db;
using settingstest::EnMotores;

namespace {

class ScriptRunner : public EnMotores {
protected:
    void SetUp() override {
        EnMotores::SetUp();
        // The base set-up may have skipped or failed, for instance for want of a server, and then
        // there is no database to insert into.
        if (IsSkipped() || HasFailure())
            return;
        // The row that later scripts collide with: inserting the key EXISTE again is the
        // duplicate-key failure.
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'EXISTE', 'x')"));
    }
    // The key goes into the text as it stands, with no quoting, so callers pass plain words.
    static QString alta(const char* clave) {
        return QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', 'v')")
            .arg(QString::fromLatin1(clave));
    }
    int filas(const char* clave) {
        return bd_.valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(QString::fromLatin1(clave)))
            .toInt();
    }
    int erroresGrabados() { return bd_.valor(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")).toInt(); }
    // Reads one value without choosing a row, so it has a clear meaning only while AUX_ERR holds a
    // single one. Tests that run several failures empty the table in between.
    QString auxErr(const char* columna) {
        return bd_.valor(QStringLiteral("SELECT %1 FROM AUX_ERR").arg(QString::fromLatin1(columna))).text();
    }

    // From here on the commit of a script that inserts the key "B" fails
    // before anything of it is stored: on PostgreSQL the server ends the
    // session as it commits (a deferred trigger of the test's own ends it);
    // on SQLite the database lives on a small disk that llena() fills, so
    // that the commit finds no room to write.
    void commitQueFalla() {
        // The trigger fires for the key B alone, so the test can insert C afterwards on the same
        // database. Being deferred, it lets the insert itself succeed and acts only at the commit.
        if (!bd_.sqlite()) {
            ado::Connection cn;
            cn.Open(bd_.texto(bd_.base));
            QSqlQuery q(cn.database());
            for (const char* sql :
                 {"CREATE FUNCTION corta_sesion() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                  "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$",
                  "CREATE CONSTRAINT TRIGGER corta_al_confirmar AFTER INSERT ON ta_configuracion DEFERRABLE "
                  "INITIALLY DEFERRED FOR EACH ROW WHEN (NEW.clave = 'B') EXECUTE FUNCTION corta_sesion()"})
                ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
            // Lets go of the connection's database before it is closed; a query still holding it
            // would outlive the close.
            q = QSqlQuery();
            cn.Close();
            return;
        }
        disco_.emplace(4096);
        // The skip returns from this helper only, so the caller has to ask IsSkipped() before it
        // goes on.
        if (!disco_->montado())
            GTEST_SKIP() << disco_->motivo().toStdString();
        // The shared connection has to be released before its files are copied and the data folder
        // changes under it.
        releaseBaseDatos();
        ado::EngineSettings s = ado::engineSettings();
        // The -wal file goes along when there is one, since committed rows may still be only
        // there. The -shm file is not needed, as SQLite rebuilds it.
        for (const QString& resto : {QString(), QStringLiteral("-wal")}) {
            const QString archivo = s.dataFolder + QLatin1Char('/') + bd_.base + QStringLiteral(".sqlite") + resto;
            if (QFile::exists(archivo)) {
                ASSERT_TRUE(QFile::copy(archivo, disco_->ruta(bd_.base + QStringLiteral(".sqlite") + resto)));
            }
        }
        // Set before abre(), so that the database is opened again from the small disk and not from
        // its old folder.
        s.dataFolder = disco_->carpeta();
        ado::setEngineSettings(s);
        ASSERT_TRUE(bd_.abre());
    }
    void llena() {
        if (disco_)
            disco_->llena();
    }
    // Gives the disk its room back when the runner opens AUX_ERR, so that
    // the error row can be read back.
    void espacioParaElError() {
        // Decides on disco_ at the moment of the call, so it has to come after commitQueFalla().
        // Without a small disk it installs nothing.
        if (disco_)
            ado::setStatementObserver([this](const QString& sql) {
                // Goes by the text alone: any observed statement that names AUX_ERR frees the
                // room, not just the one that stores the error.
                if (sql.contains(QLatin1String("AUX_ERR"), Qt::CaseInsensitive))
                    disco_->vacia();
            });
    }
    // The observer keeps a pointer to this fixture, so it is removed before the fixture is
    // destroyed.
    void TearDown() override { ado::setStatementObserver({}); }

    bool fallo = false;
    // Starts at a value no successful run leaves, so a 0 shows that the runner wrote it and a -1
    // that it ran nothing.
    long nativo = -1;
    QString ejecutado, descripcion;
    std::optional<testsupport::DiscoChico> disco_;
};

} // namespace

TEST_P(ScriptRunner, CommitsEveryStatement) {
    QStringList script{QString()};
    AgregaCampoSQL(QStringLiteral("CLAVE"), QStringLiteral("A"), QStringLiteral("'"), true);
    // The apostrophe would end the SQL literal early if the builder did not double it; reading the
    // row back further down proves that the name arrived whole.
    AgregaCampoSQL(QStringLiteral("VALOR"), QStringLiteral("D'Angelo"), QStringLiteral("'"), false);
    ArmaSentenciaSQL(gCamposSQL, script, QStringLiteral("TA_CONFIGURACION"), false);
    // The blank entries at both ends and in between are part of the test: the runner has to pass
    // over them.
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
        // The first insert is valid and has already run when the second one fails, so a count of 0
        // means it was rolled back.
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
        // The number handed to the caller, the one in the message and the one recorded must agree,
        // and the recorded SQL is the whole batch, not just the statement that failed.
        EXPECT_EQ(auxErr("ERROR").toLong(), nativo);
        EXPECT_EQ(auxErr("SQL"), ejecutado);
    }
    // SQL Server's number is expected on every engine, so callers can compare error numbers
    // without knowing which server they are on.
    EXPECT_EQ(nativo, 208);   // the second round: unknown object
    // The connection is usable and outside any transaction afterwards.
    QString sql = alta("C");
    EXPECT_TRUE(gBaseDatos().EjecutaConsultaSQL(sql));
    EXPECT_EQ(filas("C"), 1);
}

TEST_P(ScriptRunner, ToleratedDuplicateIsRolledBackAndRecordedButNotShown) {
    const QStringList script{QString(), alta("A"), QString(), alta("EXISTE"), QString()};
    // The first flag after nativo tolerates the duplicate key, 2627, and the second one 547.
    // Tolerating only silences the message: fallo is still true, the script is undone and the
    // error is recorded.
    GActualizarDatoScript(script, fallo, nativo, true, false, ejecutado, descripcion, true);
    EXPECT_TRUE(fallo);
    EXPECT_EQ(nativo, 2627);
    EXPECT_FALSE(descripcion.isEmpty());
    EXPECT_FALSE(descripcion.contains(QStringLiteral("2627 : ")));   // the server's description alone
    EXPECT_EQ(filas("A"), 0);
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_EQ(erroresGrabados(), 1);
    EXPECT_EQ(auxErr("ERROR").toLong(), 2627);
    // For a tolerated error the row carries the number with a blank description; the text reaches
    // the caller through descripcion instead.
    EXPECT_EQ(vb::Trim(auxErr("DESCRIPCION")), QString());

    // 547 tolerated does not cover a duplicate key.
    ui_->answer(ui::OK);
    GActualizarDatoScript(script, fallo, nativo, false, true, ejecutado, descripcion, true);
    EXPECT_EQ(ui_->messages().size(), 1u);
}

TEST_P(ScriptRunner, BlankScriptRunsNothing) {
    // Seeded with values a run would change. A blank script clears fallo but leaves nativo and
    // ejecutado as they were, and an entry of spaces counts as blank.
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
    // The text is both input and output: it comes back as the last statement sent, here the
    // commit.
    EXPECT_EQ(texto, QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(filas("A") + filas("B"), 2);

    ui_->answer(ui::OK);
    texto = alta("C") + QStringLiteral("\r\n") + alta("EXISTE");
    // Worked out before the call, because the call overwrites texto and the batch is needed later
    // to compare with AUX_ERR.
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

// A commit that does not go through stores nothing of the script, so the
// run is a failure like any other: told to the caller and the user, and
// recorded, with the connection left usable outside any transaction.
TEST_P(ScriptRunner, ACommitThatFailsIsAFailure) {
    ASSERT_NO_FATAL_FAILURE(commitQueFalla());
    // ASSERT_NO_FATAL_FAILURE stops on failures but lets a skip through, so it is asked for
    // separately.
    if (IsSkipped())
        return;
    espacioParaElError();
    for (const bool unTexto : {false, true}) {
        SCOPED_TRACE(unTexto ? "gActualizarDatosScript2" : "GActualizarDatoScript");
        ui_->clear();
        bd_.exec(QStringLiteral("DELETE FROM AUX_ERR"));
        // After the DELETE, which needs room to write and names AUX_ERR, the very text that makes
        // the observer empty the disk.
        llena();
        ui_->answer(ui::OK);
        QString lote;
        if (unTexto) {
            QString texto = alta("A") + QStringLiteral("\r\n") + alta("B");
            lote = loteTransaccion(texto);
            gActualizarDatosScript2(texto, fallo, nativo);
            // The text reads COMMIT even though nothing was stored, so a caller has to go by fallo
            // and not by the returned text.
            EXPECT_EQ(texto, QStringLiteral("COMMIT TRANSACTION"));   // the last statement sent
            EXPECT_EQ(gBaseDatos().gCnn.Errors().Count(), 0);
        } else {
            const QStringList script{QString(), alta("A"), alta("B")};
            lote = loteTransaccion(script);
            GActualizarDatoScript(script, fallo, nativo, false, false, ejecutado, descripcion, true);
            EXPECT_EQ(ejecutado, lote);
        }
        EXPECT_TRUE(fallo);
        // The number depends on how each engine reports the broken commit, so it only has to
        // differ from 0.
        EXPECT_NE(nativo, 0);
        EXPECT_EQ(filas("A") + filas("B"), 0);

        ASSERT_EQ(ui_->messages().size(), 1u);
        const ui::Shown m = ui_->messages()[0];
        EXPECT_EQ(m.title, QStringLiteral("Aviso al Operador!"));
        EXPECT_EQ(m.icon, ui::Icon::Critical);
        EXPECT_TRUE(m.text.startsWith(QString::number(nativo) + QStringLiteral(" : "))) << m.text.toStdString();
        if (!unTexto) {
            EXPECT_EQ(descripcion, m.text);
        }

        EXPECT_EQ(erroresGrabados(), 1);
        EXPECT_EQ(auxErr("ERROR").toLong(), nativo);
        EXPECT_EQ(auxErr("SQL"), lote);
        // The recorded description is the first 250 characters of the message, so a longer one is
        // compared cut down.
        EXPECT_EQ(vb::Trim(auxErr("DESCRIPCION")), vb::Trim(vb::Left(m.text, 250)));

        // Nothing of the script is left pending on the connection.
        EXPECT_EQ(gBaseDatos().gCnn.TransactionDepth(), 0);
        QString sql = alta("C");
        EXPECT_TRUE(gBaseDatos().EjecutaConsultaSQL(sql));
        EXPECT_EQ(filas("C"), 1);
        // The second round inserts C again, and a row left here would turn that insert into a
        // duplicate.
        bd_.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'C'"));
    }
}

// Instantiates the tests above once for each engine; a TEST_P without this does not run.
SETTINGS_ON_ENGINES(ScriptRunner);
