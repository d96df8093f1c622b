/*
 * Checks the price list script from three sides: the text review that accepts or refuses a SELECT,
 * the choice of a list file, and the saving of the script in V_TA_SCRIPT. The review tests need no
 * database, because the known objects are handed to revisaScriptLista as a list. The file and
 * saving tests queue the clerk's answers on a scripted user interface first, then read back what
 * was shown. Only the saving test opens a database, through the PlanillasEnMotores fixture, and it
 * runs once for each engine.
 */
#include "counts/listaprecios.h"

#include "planillas_fixture.h"

namespace {

// Being in this list does not forbid an object: V_MA_PRECIOS and TMP_REPCAR are listed and still
// accepted. The type decides whether a refusal says "la tabla" or "la vista", and the lower case
// vt_clientes checks that names match whatever their case.
const std::vector<counts::ObjetoBase> kObjetosLista{
    {QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("TABLE")},
    {QStringLiteral("PRECIOS"), QStringLiteral("TABLE")},
    {QStringLiteral("vt_clientes"), QStringLiteral("VIEW")},
    {QStringLiteral("V_MA_PRECIOS"), QStringLiteral("VIEW")},
    {QStringLiteral("TMP_REPCAR"), QStringLiteral("TABLE")},
};

TEST(ScriptListaPrecios, OnlyOneSelectOverThePriceViewAndTheWorkTableIsAccepted) {
    // Each script holds something a plain word search would refuse: "delete" inside a text, "drop"
    // inside a comment, DELETED as an alias that merely starts like a command. The others cover a
    // final semicolon, the dbo. prefix, brackets and a nested SELECT.
    for (const char* bueno : {
             "SELECT IDARTICULO, PRECIO1 FROM V_MA_PRECIOS WHERE PRECIO1 > 0",
             "select p.IdArticulo, p.Precio from v_ma_precios p join TMP_REPCAR t on t.IdArticulo = p.IdArticulo;",
             "SELECT * FROM dbo.V_MA_PRECIOS WHERE DESCRIPCION LIKE '%delete%' -- drop\n",
             "SELECT IDARTICULO AS DELETED FROM [V_MA_PRECIOS]",
             "SELECT a.x FROM (SELECT IDARTICULO AS x FROM V_MA_PRECIOS) a",
         }) {
        const counts::RevisionScript r = counts::revisaScriptLista(QString::fromUtf8(bueno), kObjetosLista);
        EXPECT_TRUE(r.valido) << bueno << ": " << r.mensaje.toStdString();
    }
}

TEST(ScriptListaPrecios, RefusalsNameTheCommandOrObjectAndSelectIt) {
    struct Caso {
        const char* script;
        const char* mensaje;
        const char* seleccion;
    };
    // Messages give the command or object in capitals, while the selection keeps the script's own
    // spelling, so "drop" is reported as DROP but selected as "drop". A semicolon is refused here
    // because another statement follows it. V_MA_PRECIOS itself is refused when a database name
    // stands before dbo, and sys.sql_logins is refused without being in the list. A null seleccion
    // means the case makes no claim about the selected range.
    const Caso casos[] = {
        {"TRUNCATE TABLE TMP_REPCAR", "El script debe ser una única consulta SELECT.", "TRUNCATE"},
        {"SELECT 1 FROM V_MA_PRECIOS; DELETE FROM V_MA_ARTICULOS", "El script debe ser una única consulta SELECT.", ";"},
        {"SELECT * FROM V_MA_PRECIOS DELETE FROM TMP_REPCAR", "No está permitido usar el comando DELETE!!!", "DELETE"},
        {"SELECT * INTO copia FROM V_MA_PRECIOS", "No está permitido usar el comando INTO!!!", "INTO"},
        {"SELECT * FROM V_MA_PRECIOS drop table x", "No está permitido usar el comando DROP!!!", "drop"},
        {"SELECT * FROM v_ma_articulos", "No está permitido hacer referencia a la tabla V_MA_ARTICULOS!!!", "v_ma_articulos"},
        {"SELECT * FROM V_MA_PRECIOS WHERE x IN (SELECT y FROM VT_Clientes)",
         "No está permitido hacer referencia a la vista VT_CLIENTES !!!", "VT_Clientes"},
        {"SELECT * FROM sys.sql_logins", "No está permitido hacer referencia a la tabla SQL_LOGINS!!!", "sys.sql_logins"},
        {"SELECT * FROM otra.dbo.V_MA_PRECIOS", "No está permitido hacer referencia a la tabla V_MA_PRECIOS!!!",
         "otra.dbo.V_MA_PRECIOS"},
        {"SELECT 'abierto FROM V_MA_PRECIOS", "El script debe ser una única consulta SELECT. Hay un texto, nombre o "
                                             "comentario sin cerrar.", nullptr},
    };
    for (const Caso& c : casos) {
        // The range is checked against this same QString, so inicio and largo count its characters
        // and not the bytes of the UTF-8 literal.
        const QString sql = QString::fromUtf8(c.script);
        const counts::RevisionScript r = counts::revisaScriptLista(sql, kObjetosLista);
        EXPECT_FALSE(r.valido) << c.script;
        EXPECT_EQ(r.mensaje, QString::fromUtf8(c.mensaje)) << c.script;
        if (c.seleccion) {
            // In the "drop table x" case the text before the command is 27 characters long, so
            // inicio 27 and largo 4 cut out "drop".
            EXPECT_EQ(sql.mid(r.inicio, r.largo), QString::fromUtf8(c.seleccion)) << c.script;
        }
    }
}

TEST(ScriptListaPrecios, ACancelledFileDialogKeepsTheFormerFile) {
    testsupport::ScriptedUi ui;
    // The empty answer stands for a cancelled dialog and is used by the first call; the second
    // call gets the path.
    ui->answerFile(QString()).answerFile(QStringLiteral("/datos/lista.xls"));
    EXPECT_EQ(counts::SeleccionaArchivoLista(QStringLiteral("/datos/vieja.mdb")), QStringLiteral("/datos/vieja.mdb"));
    EXPECT_EQ(counts::SeleccionaArchivoLista(QStringLiteral("/datos/vieja.mdb")), QStringLiteral("/datos/lista.xls"));
    EXPECT_EQ(ui->shown()[0].file.filter, QStringLiteral("Archivos de Listas *.mdb *.xls|*.mdb;*.xls"));
}

class ScriptListaEnBase : public planillastest::PlanillasEnMotores {};

TEST_P(ScriptListaEnBase, SavingTwiceOverwritesTheRowAndARefusedScriptStoresNothing) {
    // One OK for each of the two saves, as each ends in a message.
    ui_->answer(ui::OK).answer(ui::OK);
    EXPECT_TRUE(counts::GrabaScriptLista(QStringLiteral("3"), QString(), QStringLiteral("  SELECT * FROM V_MA_PRECIOS ")));
    EXPECT_TRUE(counts::GrabaScriptLista(QStringLiteral("3"), QString(), QStringLiteral("SELECT IDARTICULO FROM V_MA_PRECIOS")));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_SCRIPT")).toDouble(), 1);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT SQL FROM V_TA_SCRIPT WHERE MARCA = 'LP'")).text(),
              QStringLiteral("SELECT IDARTICULO FROM V_MA_PRECIOS"));
    // The list was given as "3" but is stored in its four-character form, so the expected value
    // goes through cod4 too.
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT IDLISTA FROM V_TA_SCRIPT")).text(), planillastest::cod4(QStringLiteral("3")));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT PASSWORD FROM V_TA_SCRIPT")).text(), QString());
    const auto m = ui_->messages();
    // Stops the test here if a message is missing, since m[1] below would read past the end.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].text, QStringLiteral("\nLa configuración ha sido guardada."));
    EXPECT_EQ(m[1].title, QStringLiteral("Aviso al operador!"));

    // Forgets the two earlier messages, so that the refusal is counted alone and is found at index
    // 0.
    ui_->clear();
    ui_->answer(ui::OK);
    EXPECT_FALSE(counts::GrabaScriptLista(QStringLiteral("3"), QString(), QStringLiteral("SELECT * FROM PL_CONTARIOS")));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("No está permitido hacer referencia a la tabla PL_CONTARIOS!!!"));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("ATENCIÓN"));
    // The refused save must leave the row from the second save untouched, neither emptied nor
    // replaced.
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT SQL FROM V_TA_SCRIPT")).text(), QStringLiteral("SELECT IDARTICULO FROM V_MA_PRECIOS"));
}

PLANILLAS_ON_ENGINES(ScriptListaEnBase);

} // namespace
