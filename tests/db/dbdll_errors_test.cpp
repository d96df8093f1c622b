// The object's schema checks and error helpers: tables and columns looked up
// in the schema, a column added, the object's error dialog and log, the
// AUX_ERR row of a failed statement and the messages of a failed save.
#include "dbdll_fixture.h"

#include "db/errordialogs.h"
#include "platform/ado/errors.h"
#include "platform/companion/globales.h"

#include <QFile>

using namespace db;
using dbdlltest::OnEngines;
using dbdlltest::TestDatabase;

namespace {

// The tests use d_ without opening it, so the base class has to hand it over connected. A TEST_P
// body runs only for a suite instantiated with parameters, so a new suite of this kind needs its
// own macro line as well.
class Esquema : public OnEngines {};
DBDLL_ON_ENGINES(Esquema);

TEST_P(Esquema, TablesViewsAndColumns) {
    // Blanks around the name and its letter case do not count: " ta_usuarios " finds the
    // TA_USUARIOS that the statements write in capitals.
    EXPECT_TRUE(d_.ExisteTablaDB(QStringLiteral(" ta_usuarios ")));
    EXPECT_TRUE(d_.ExisteTablaDB(QStringLiteral("ss_ma_cuentas")));   // a view counts
    EXPECT_FALSE(d_.ExisteTablaDB(QStringLiteral("NO_EXISTE")));
    EXPECT_TRUE(d_.ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("razon_social")));
    EXPECT_FALSE(d_.ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("PESO")));

    // The true after the column name asks for the missing column to be added with the given type,
    // and the closing 0 is its default. Row C1 was there before the column, so reading PESO from
    // it shows what the addition left in old rows.
    EXPECT_TRUE(d_.VerCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("PESO"), true, QStringLiteral("numeric(18,4)"),
                              false, vb::Value(0)));
    EXPECT_TRUE(d_.ExisteCampoDB(QStringLiteral("MA_CUENTAS"), QStringLiteral("PESO")));
    EXPECT_EQ(d_.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("C1"), QStringLiteral("PESO"),
                            QStringLiteral("CODIGO")).toDouble(), 0.0);
    // A missing table: nothing added, true all the same.
    EXPECT_TRUE(d_.VerCampoDB(QStringLiteral("NO_EXISTE"), QStringLiteral("X"), true, QStringLiteral("int")));
    // The true just returned is therefore no proof that the column exists. A caller that needs to
    // know has to ask ExisteCampoDB, and this check shows that the table was not created on the
    // way either.
    EXPECT_FALSE(d_.ExisteTablaDB(QStringLiteral("NO_EXISTE")));

    // Oracle's column rowset is not asked.
    d_.gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
    // The provider name alone decides this: the connection is still the one that has just reported
    // NO_EXISTE as missing, yet the answer turns to true. Under Oracle, true means "not checked".
    EXPECT_TRUE(d_.ExisteCampoDB(QStringLiteral("NO_EXISTE"), QStringLiteral("X")));
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_P(Esquema, FailedStatementLeavesAnAuxErrRow) {
    // The user's name comes from a source set for the whole program, not from d_. It is removed
    // again before the second row, which makes that row's USUARIO empty and keeps the name out of
    // later tests.
    setUsuarioLogeadoSource([] { return QStringLiteral("ANA"); });
    // The empty process name is replaced by the program's own, and the 300 letters of the
    // description are cut to 250 on the way to the row.
    GrabaAuxErr(QStringLiteral("INSERT INTO X VALUES ('a')"), QString(), 2627, QString(300, QLatin1Char('d')), d_);
    setUsuarioLogeadoSource({});
    // A short description is padded instead: "diez letra" has 10 characters and comes back
    // followed by 240 blanks, again 250 in all.
    GrabaAuxErr(QStringLiteral("DELETE Y"), QStringLiteral("Importar"), 547, QStringLiteral("diez letra"), d_);

    ado::Recordset rs;
    // The order by ID matters: the checks below take the first row as the first call and reach the
    // second with MoveNext.
    QString q = QStringLiteral("SELECT * FROM AUX_ERR ORDER BY ID");
    d_.AbrirRecordset(q, rs);
    ASSERT_EQ(rs.RecordCount(), 2);
    const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
    EXPECT_EQ(rs[QStringLiteral("PROCESO")].Value().text(), QStringLiteral("test_db"));   // the program's name
    EXPECT_TRUE(rs[QStringLiteral("FECHA")].Value().text().startsWith(hoy + QLatin1Char(' ')));
    // Eight characters of date and one blank leave five for what follows, 14 in all.
    EXPECT_EQ(rs[QStringLiteral("FECHA")].Value().text().size(), 14);
    EXPECT_EQ(rs[QStringLiteral("ERROR")].Value().toLong(), 2627);
    EXPECT_EQ(rs[QStringLiteral("DESCRIPCION")].Value().text(), QString(250, QLatin1Char('d')));
    EXPECT_EQ(rs[QStringLiteral("SQL")].Value().text(), QStringLiteral("INSERT INTO X VALUES ('a')"));
    EXPECT_EQ(rs[QStringLiteral("PC")].Value().text(), vexalon2::gEntorno().NombreEquipo());
    EXPECT_EQ(rs[QStringLiteral("USUARIO")].Value().text(), QStringLiteral("ANA"));
    rs.MoveNext();
    EXPECT_EQ(rs[QStringLiteral("PROCESO")].Value().text(), QStringLiteral("Importar"));
    EXPECT_EQ(rs[QStringLiteral("DESCRIPCION")].Value().text(), QStringLiteral("diez letra") + QString(240, QLatin1Char(' ')));
    EXPECT_EQ(rs[QStringLiteral("USUARIO")].Value().text(), QString());
    EXPECT_TRUE(ui_->shown().empty());
}

class Errores : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db_.create(sql::Engine::SQLite, QStringLiteral("empresa"))) << db_.why().toStdString();
    }
    // MensajeErrorGrabacion works on the shared object, which outlives a single test unless
    // released. TearDown also runs after a failed ASSERT and before db_ is destroyed, so the
    // shared object lets go of the database first.
    void TearDown() override { releaseBaseDatos(); }
    testsupport::ScriptedUi ui_;
    TestDatabase db_;
};

TEST_F(Errores, SchemaFailuresGoToTheObjectsDialogAndItsLog) {
    DB_Dll d;
    const QString log = db_.folder() + QStringLiteral("/errores.log");
    // The log goes into the test database's own folder, and its path has to be set before the
    // failure that writes it.
    d.setArchivoErrores(log);
    EXPECT_EQ(d.gLogErr, log);
    ui_->answer(ui::Abort);
    // False here means that the lookup failed, not that the table is missing; only the dialog and
    // the log tell the two apart. Both name VerificaCampos as the routine, not the method called.
    EXPECT_FALSE(d.ExisteTablaDB(QStringLiteral("TA_USUARIOS")));   // the connection was never opened
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages().at(0).title.endsWith(QStringLiteral(" - VerificaCampos Aviso al operador!!! ")));
    EXPECT_TRUE(ui_->messages().at(0).text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (3704) ")));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains(QStringLiteral(" Rutina: - VerificaCampos Mensaje ")));
}

TEST_F(Errores, SaveErrorsInPlainWords) {
    // MensajeErrorGrabacion receives no database object and looks at the errors of the shared one,
    // so the failing statement has to run on main. A separate DB_Dll would leave it nothing to
    // find.
    DB_Dll& main = gBaseDatos();
    ASSERT_TRUE(db_.open(main));
    QString dup = QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO) VALUES ('C1')");
    // C1 is already in the table, so this insert fails and leaves the provider's duplicate key
    // error in main.gCnn.Errors(). The two calls that follow depend on it still being there.
    ASSERT_FALSE(main.EjecutaConsultaSQL(dup));
    const core::VbError alGrabar(ado::hr::IntegrityViolation, QStringLiteral("Violación de clave"));

    // A value of the wrong type comes first, and leaves the provider errors alone.
    ui_->answer(ui::OK);
    // Error 3421 is decided by its own number, before the provider's list is looked at. The list
    // must survive this call, since the next case reads it.
    EXPECT_EQ(MensajeErrorGrabacion(core::VbError(3421, QStringLiteral("Tipo")), QStringLiteral("CANTIDAD")), 0);
    EXPECT_EQ(ui_->messages().back().title, QStringLiteral("Error en conversion de datos"));
    EXPECT_EQ(ui_->messages().back().text,
              QStringLiteral("Verifique las siguientes opciones: \r\n\r\n1) Ha ingresado letras donde debe ingresar numeros"
                             "\r\n\r\n2) Debe ingresar una fecha y el formato es incorrecto\r\n\r\nEn el campo: CANTIDAD"));
    EXPECT_GE(main.gCnn.Errors().Count(), 1);

    // A duplicate key, then the errors are cleared.
    ui_->answer(ui::OK);
    // The 2627 in the text comes from the connection's list; alGrabar itself carries only the
    // general integrity code. The 0 returned tells the caller that there is no answer to act on.
    EXPECT_EQ(MensajeErrorGrabacion(alGrabar, QStringLiteral("CODIGO")), 0);
    EXPECT_EQ(ui_->messages().back().title, QStringLiteral("Clave Duplicada"));
    EXPECT_TRUE(ui_->messages().back().text.startsWith(QStringLiteral("Descripcion del Error: 2627 - ")));
    EXPECT_TRUE(ui_->messages().back().text.endsWith(
        QStringLiteral("\r\n\r\nLa grabacion se ha cancelado... Cambie el campo principal e intente grabar nuevamente")));
    EXPECT_EQ(ui_->messages().back().icon, ui::Icon::Critical);
    EXPECT_EQ(main.gCnn.Errors().Count(), 0);

    // Anything else: the program's dialog, its answer passed on.
    ui_->answer(ui::Retry);
    // The same alGrabar now takes another path because the list was emptied. Without that
    // clearing, the old 2627 would have this failure reported as a duplicate key too.
    EXPECT_EQ(MensajeErrorGrabacion(alGrabar, QStringLiteral("CODIGO")), ui::Retry);
    EXPECT_TRUE(ui_->messages().back().title.endsWith(QStringLiteral(" - Actualizar Datos Aviso al operador!!! - 2 ")));
}

} // namespace
