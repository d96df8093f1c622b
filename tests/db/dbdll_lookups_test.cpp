// Key lookups, extremes and the object's own settings reader: the statements
// as they reach the connection, values with apostrophes, and the answers of
// their error box.
#include "dbdll_fixture.h"

using namespace db;
using dbdlltest::OnEngines;
using dbdlltest::TestDatabase;

namespace {

// Several checks rest on rows of the fixture's database: a unit whose code is "   1", with three
// leading blanks, a unit O'Hara without a description, and the account C1. Changing those rows
// changes the answers expected here.
class Busquedas : public OnEngines {};
DBDLL_ON_ENGINES(Busquedas);

TEST_P(Busquedas, StatementsAsSentAndKeysWithApostrophes) {
    const QString tabla = QStringLiteral("v_ta_unidadNegocio");
    const QString campo = QStringLiteral("codigo");
    ado::Recordset rs;

    // Both sides are trimmed: the key "   1" is sent as '1', and the column goes through LTRIM and
    // RTRIM, so the stored blanks do not matter. The Source texts are compared whole, double
    // blanks included.
    EXPECT_TRUE(d_.ExisteEnTabla(tabla, QStringLiteral("   1"), campo, &rs));
    EXPECT_EQ(rs.Source(), QStringLiteral("SELECT TOP 1  * FROM v_ta_unidadNegocio with(nolock)  WHERE LTRIM(RTRIM(codigo)) ='1'"));
    EXPECT_EQ(rs.Fields(QStringLiteral("DESCRIPCION")).Value().text(), QStringLiteral("Casa central"));

    // The ST form keeps the blanks of the key.
    EXPECT_TRUE(d_.ExisteEnTablaST(tabla, QStringLiteral("   1"), campo, &rs));
    EXPECT_EQ(rs.Source(), QStringLiteral("SELECT * FROM v_ta_unidadNegocio with(nolock)   WHERE codigo ='   1'"));
    EXPECT_FALSE(d_.ExisteEnTablaST(tabla, QStringLiteral("1"), campo));

    // A condition replaces the key test.
    EXPECT_TRUE(d_.ExisteEnTabla(tabla, QString(), campo, &rs, 8, QStringLiteral("ACTIVO = 1")));
    EXPECT_EQ(rs.Source(), QStringLiteral("SELECT TOP 1 * FROM v_ta_unidadNegocio with(nolock)  WHERE ACTIVO = 1"));

    // Apostrophes are doubled: the key is found, and cannot change the statement.
    EXPECT_TRUE(d_.ExisteEnTabla(tabla, QStringLiteral("O'Hara"), campo, &rs));
    EXPECT_TRUE(rs.Source().endsWith(QStringLiteral("='O''Hara'")));
    EXPECT_TRUE(d_.ExisteEnTablaST(tabla, QStringLiteral("O'Hara"), campo));
    // With its apostrophes doubled the key is sent as 'x'' OR ''1''=''1', a single text that
    // equals no code. Left as typed, the OR would hold for any row and the lookup would answer
    // true.
    EXPECT_FALSE(d_.ExisteEnTabla(tabla, QStringLiteral("x' OR '1'='1"), campo));
    EXPECT_EQ(d_.DatosTabla(tabla, QStringLiteral("O'Hara"), QStringLiteral("DESCRIPCION"), campo).text(), QString());   // Null
    EXPECT_EQ(d_.DatosTabla(tabla, QStringLiteral(" 1 "), QStringLiteral("DESCRIPCION"), campo).text(),
              QStringLiteral("Casa central"));
    // No row has the code 9, and the answer is the same empty text that O'Hara's Null description
    // gave. A caller that must tell the two apart needs ExisteEnTabla.
    EXPECT_EQ(d_.DatosTabla(tabla, QStringLiteral("9"), QStringLiteral("DESCRIPCION"), campo).text(), QString());
    // The outer quotes are part of the result, so a statement built with SQLValue must not add its
    // own.
    EXPECT_EQ(DB_Dll::SQLValue(QStringLiteral("O'Hara")), QStringLiteral("'O''Hara'"));
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_P(Busquedas, ExtremesOfAColumn) {
    EXPECT_EQ(d_.BuscaMaximo(QStringLiteral("MA_CUENTAS"), QStringLiteral("CONFIDENCIAL")).toDouble(), 1.0);
    // The condition narrows the search to C1, whose value is 0, while the whole table gives 1.
    // Blanks around the condition do no harm.
    EXPECT_EQ(d_.BuscaMaximo(QStringLiteral("MA_CUENTAS"), QStringLiteral("CONFIDENCIAL"), std::nullopt,
                             QStringLiteral("  CODIGO = 'C1' ")).toDouble(), 0.0);
    EXPECT_EQ(d_.BuscaMinimo(QStringLiteral("MA_CUENTAS"), QStringLiteral("CONFIDENCIAL")).toDouble(), 0.0);
    // Over an empty table: 0, or an empty text for the date kind.
    EXPECT_EQ(d_.BuscaMaximo(QStringLiteral("AUX_ERR"), QStringLiteral("ERROR")).toDouble(), 0.0);
    EXPECT_EQ(d_.BuscaMaximo(QStringLiteral("AUX_ERR"), QStringLiteral("FECHA"), 7), vb::Value(QString()));
    // The condition leaves out O'Hara, whose description is Null, so that a code that is not a
    // number does not take part. What remains is "   1", read as 1.
    EXPECT_EQ(d_.BuscaUltimoCodigo(QStringLiteral("v_ta_unidadNegocio"), QStringLiteral("CODIGO"), 8,
                                   QStringLiteral("DESCRIPCION IS NOT NULL")).toDouble(), 1.0);
}

TEST_P(Busquedas, OwnSettingsReader) {
    db_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, VALORAUX) VALUES ('OTRO', 'NULO', NULL, 'aux')"));
    // This THEME row holds only blanks, and the reader must still answer "1" for the key further
    // down.
    db_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'THEME', '  ')"));
    QString aux = QStringLiteral("previo");
    // A missing key gives one blank, whereas a key found with a Null value gives an empty text;
    // callers can tell them apart only by that blank. The auxiliary text is emptied too, so
    // "previo" does not survive as if it had been read.
    EXPECT_EQ(d_.Cfg(QStringLiteral("NO_ESTA"), aux), QStringLiteral(" "));
    EXPECT_EQ(aux, QString());
    EXPECT_EQ(d_.Cfg(QStringLiteral("NULO"), aux), QString());   // found by key alone, Null as ""
    EXPECT_EQ(aux, QStringLiteral("aux"));
    EXPECT_EQ(d_.Cfg(QStringLiteral("  ss_confidencialidad "), aux), QStringLiteral("SI"));
    EXPECT_EQ(d_.Cfg(QStringLiteral("theme"), aux), QStringLiteral("1"));
    EXPECT_EQ(d_.Cfg(QStringLiteral("O'Hara"), aux), QStringLiteral(" "));
    EXPECT_TRUE(ui_->shown().empty());
}

class BusquedasSqlite : public dbdlltest::OnSqlite {};

TEST_F(BusquedasSqlite, ErrorsAskTheOperator) {
    ui_->answer(ui::Abort);
    // Abort ends the lookup with false after a single box, the same answer as for a key that is
    // not there.
    EXPECT_FALSE(d_.ExisteEnTablaST(QStringLiteral("NO_EXISTE"), QStringLiteral("1")));
    ASSERT_EQ(ui_->messages().size(), 1u);
    const ui::Shown aviso = ui_->messages().at(0);
    EXPECT_EQ(aviso.title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(aviso.buttons, ui::Buttons::AbortRetryIgnore);
    EXPECT_EQ(aviso.icon, ui::Icon::Critical);

    // Retry runs the failing step again; Ignore goes on after it.
    ui_->clear();
    // Four answers for three failing steps: the first step fails, is retried and fails again, then
    // is ignored; the two steps after it fail in turn and are ignored as well. A change in the
    // number of steps that can fail shows up in allAnswered.
    ui_->answer(ui::Retry).answer(ui::Ignore).answer(ui::Ignore).answer(ui::Ignore);
    EXPECT_FALSE(d_.ExisteEnTabla(QStringLiteral("NO_EXISTE"), QStringLiteral("1")));
    EXPECT_TRUE(ui_->allAnswered());

    // Errors to be ignored: an empty text and no message at all.
    ui_->clear();
    EXPECT_EQ(d_.DatosTabla(QStringLiteral("NO_EXISTE"), QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("Codigo"),
                            8, QString(), true, true),
              vb::Value(QString()));
    EXPECT_TRUE(ui_->shown().empty());

    // Otherwise the opening reports, then the reading; Abort leaves the value unset.
    ui_->answer(ui::Abort).answer(ui::Abort);
    EXPECT_TRUE(d_.DatosTabla(QStringLiteral("NO_EXISTE"), QStringLiteral("1"), QStringLiteral("X")).isEmpty());
    ASSERT_EQ(ui_->messages().size(), 2u);
    EXPECT_TRUE(ui_->messages().at(0).text.contains(QStringLiteral("Rutina: AbrirRecordset")));
    EXPECT_EQ(ui_->messages().at(1).title, QStringLiteral("Aviso al Operador"));
}

TEST_F(BusquedasSqlite, CallersRecordsetIsLeftOpenAsAsked) {
    ado::Recordset rs;
    // Lock and cursor are set before the call because ExisteEnTablaST opens with what the
    // recordset already holds. That is what lets the caller edit the row found.
    rs.setLockType(ado::adLockOptimistic);
    rs.setCursorType(ado::adOpenKeyset);
    EXPECT_TRUE(d_.ExisteEnTablaST(QStringLiteral("MA_CUENTAS"), QStringLiteral("C1"), QStringLiteral("CODIGO"), &rs));
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.LockType(), ado::adLockOptimistic);
    rs.Fields(QStringLiteral("RAZON_SOCIAL")).setValue(QStringLiteral("Cambiada"));
    rs.Update();
    // Read back through a statement of its own, which shows that the change reached the table and
    // not just the recordset.
    EXPECT_EQ(d_.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("C1"), QStringLiteral("RAZON_SOCIAL"),
                            QStringLiteral("CODIGO")).text(),
              QStringLiteral("Cambiada"));
    // Read-only by default for the trimmed lookup.
    EXPECT_TRUE(d_.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("C1"), QStringLiteral("CODIGO"), &rs));
    EXPECT_EQ(rs.LockType(), ado::adLockReadOnly);
}

TEST_F(BusquedasSqlite, SharedRowTestGoesThroughTheViewsOfTheMainObject) {
    TestDatabase& db = db_;
    DB_Dll& main = gBaseDatos();
    ASSERT_TRUE(db.open(main));
    // Set after opening, since opening works out the flag itself and would overwrite an earlier
    // value. Without administrator rights MA_CUENTAS is read through SS_MA_CUENTAS.
    main.gEsAdmin = false;
    ado::Recordset rs;
    EXPECT_TRUE(ExisteEnTablaSS(QStringLiteral("MA_CUENTAS"), QStringLiteral("C1"), QStringLiteral("CODIGO"), &rs));
    EXPECT_EQ(rs.Source(), QStringLiteral("SELECT * FROM SS_MA_CUENTAS  with(nolock)  WHERE LTRIM(RTRIM(CODIGO)) ='C1'"));
    EXPECT_FALSE(ExisteEnTablaSS(QStringLiteral("MA_CUENTAS"), QStringLiteral("C2"), QStringLiteral("CODIGO")));
    EXPECT_TRUE(ExisteEnTablaSS(QStringLiteral("v_ta_unidadNegocio"), QStringLiteral("O'Hara"), QStringLiteral("CODIGO")));
    // The recordset was opened on the shared object's connection, so it is closed before that
    // object is released. The release stands in the test itself because this class has no TearDown
    // for it.
    rs.Close();
    releaseBaseDatos();
    EXPECT_TRUE(ui_->shown().empty());
}

} // namespace
