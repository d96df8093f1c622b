/*
 * Exercises the way from a table name or statement to the SQL of a lookup window, and then the
 * engine's call around that window. The first tests call the statement builder directly, with a
 * mask file on disk and a scripted list of table columns. The fixture then installs functions in
 * place of the list and tree windows, which record what the engine hands over and write back a
 * choice. Those functions, like the column reader, are installed for the whole process and must be
 * removed after each test. Search column and condition are passed by reference, so what the engine
 * writes into them is checked too.
 */
#include "lookup/clscons3.h"
#include "lookup/mascaras.h"

#include "support/scripted_ui.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

using lookup::armaSentenciaConsulta;

// A mask file with the eleven default masks and, after them, the records given.
QString archivoMascaras(const QTemporaryDir& dir, const std::vector<lookup::MascaraConsulta>& extra = {}) {
    const QString ruta = dir.filePath(QStringLiteral("consultas.kvx"));
    // The defaults come first and the extra records after them, an order that decides which record
    // is used when two name the same table.
    lookup::grabaMascarasDefaultEn(ruta);
    QFile f(ruta);
    // The file is closed and flushed as f goes out of scope, before the caller can read the path.
    EXPECT_TRUE(f.open(QIODevice::Append));
    for (const auto& m : extra)
        f.write(lookup::codificaMascara(m));
    return ruta;
}

// Scripted columns in table order. The engine lists them in reverse and leaves out ID and the two
// FECHAHORA columns, so the last line gives Saldo,Nombre,Codigo. v_mv_mutuales is the exception
// that keeps its ID, and SOLO_CONTROL has nothing left after the filter, which gives a star.
QStringList columnasFijas(const QString& tabla) {
    if (tabla == QLatin1String("SOLO_CONTROL"))
        return {QStringLiteral("ID"), QStringLiteral("FECHAHORA_GRABACION"), QStringLiteral("FECHAHORA_MODIFICACION")};
    if (tabla == QLatin1String("v_mv_mutuales"))
        return {QStringLiteral("Codigo"), QStringLiteral("ID"), QStringLiteral("Importe")};
    return {QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("ID"), QStringLiteral("Saldo")};
}

// The sql field holds either a bare table name, from which a statement is built, or a complete
// SELECT, which keeps its own columns. The last field is there because the builder fills in the
// search column it chose.
struct CasoSentencia {
    const char* nombre;
    const char* sql;
    const char* campoBusqueda;   // as the caller gives it
    const char* where;           // as the caller gives it (wrapped by the engine)
    bool mascaras;
    const char* esperada;
    const char* busquedaDespues;
};

class Sentencias : public ::testing::TestWithParam<CasoSentencia> {};

TEST_P(Sentencias, StatementAsTheEngineMakesIt) {
    QTemporaryDir dir;
    // These records add a mask with its own filter, a mask with one column, a table name holding a
    // NUL and a 0xFF that must be cleaned before it matches V_SUCIA, and a second record for
    // VT_CLIENTES. The default VT_CLIENTES record stands earlier and wins, so OTRA and COSA do not
    // appear in any expected statement.
    const QString ruta = archivoMascaras(
        dir, {{QStringLiteral("CON FILTRO"), QStringLiteral("VT_CLIENTES_F"), QStringLiteral("|A|B|"),
               QStringLiteral("Zona = 1")},
              {QStringLiteral("UNA"), QStringLiteral("V_UNA"), QStringLiteral("|Solo|"), QString()},
              {QStringLiteral("SUCIA"), QStringLiteral("V_SU") + QChar(0) + QStringLiteral("CIA") + QChar(0xFF),
               QStringLiteral("|X|Y|"), QString()},
              {QStringLiteral("CLIENTES 2"), QStringLiteral("VT_CLIENTES"), QStringLiteral("|OTRA|COSA|"), QString()}});
    const CasoSentencia& c = GetParam();
    // Passed by reference: empty on entry, it comes back with the column used for ordering, such
    // as DESCRIPCION. A caller's own column is kept, even one that the mask does not list.
    QString busqueda = QString::fromLatin1(c.campoBusqueda);
    // The condition is wrapped first because the builder expects it that way: A=1 arrives as (A=1)
    // with a blank on either side.
    const QString where = lookup::envuelveWhere(QString::fromLatin1(c.where));
    // With masks on, V_MA_ARTICULOS is matched to the mask of VT_MA_ARTICULOS, whose first column
    // gives the order. A filter stored in the mask beats the caller's condition, which is used
    // only when the mask has none. With masks off the same name stays as typed and gets the
    // scripted columns.
    const auto r = armaSentenciaConsulta(QString::fromLatin1(c.sql), busqueda, where, QString(), 1000, c.mascaras,
                                         ruta, columnasFijas);
    // This flag is for a mask with too few columns and no search column. V_UNA avoids it here
    // because its case supplies one.
    EXPECT_FALSE(r.mascaraSinColumnas);
    EXPECT_EQ(r.sql, QString::fromLatin1(c.esperada));
    EXPECT_EQ(busqueda, QString::fromLatin1(c.busquedaDespues));
}

INSTANTIATE_TEST_SUITE_P(
    Lookup, Sentencias,
    ::testing::Values(
        CasoSentencia{"ArticlesMask", "V_MA_ARTICULOS", "", "", true,
                      "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 "
                      "ORDER BY DESCRIPCION",
                      "DESCRIPCION"},
        CasoSentencia{"StatusFixedColumns", "V_TA_STATUS", "", "", true,
                      "SELECT TOP 1000 Descripcion,Tipo,CodigoEstado FROM V_TA_STATUS  ORDER BY CodigoEstado",
                      "CodigoEstado"},
        CasoSentencia{"CustomersWithoutFilterLeaveOutUnsubscribed", "vt_clientes", "", "", true,
                      "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 "
                      "ORDER BY RAZON_SOCIAL",
                      "RAZON_SOCIAL"},
        CasoSentencia{"MaskFilterWinsOverWhere", "VT_CLIENTES_F", "", "A=1", true,
                      "SELECT TOP 1000 A,B FROM VT_CLIENTES_F  with(nolock)  WHERE Zona = 1 ORDER BY A", "A"},
        CasoSentencia{"WhereWhenTheMaskHasNoFilter", "V_TA_VENDEDORES", "", "A=1", true,
                      "SELECT TOP 1000 NOMBRE,IDVENDEDOR FROM V_TA_VENDEDORES  with(nolock)  WHERE  (A=1)  ORDER BY NOMBRE",
                      "NOMBRE"},
        CasoSentencia{"TableNameCaseAndBlanksFindTheMask", "  v_ta_tareas ", "", "", true,
                      "SELECT TOP 1000 Descripcion,IdTarea FROM V_TA_Tareas  with(nolock)  ORDER BY Descripcion",
                      "Descripcion"},
        CasoSentencia{"CleanedTableNameMatches", "V_SUCIA", "", "", true,
                      "SELECT TOP 1000 X,Y FROM V_SUCIA  with(nolock)  ORDER BY X", "X"},
        CasoSentencia{"CallersSearchColumnOrders", "V_UNA", "Otra", "", true,
                      "SELECT TOP 1000 Solo FROM V_UNA  with(nolock)  ORDER BY Otra", "Otra"},
        CasoSentencia{"OwnColumnsReversedWithoutControlColumns", "MA_COSAS", "", "", true,
                      "SELECT TOP 1000 Saldo,Nombre,Codigo FROM MA_COSAS  ORDER BY Nombre", "Nombre"},
        CasoSentencia{"OwnColumnsWithoutMasks", "V_MA_ARTICULOS", "", "A=1", false,
                      "SELECT TOP 1000 Saldo,Nombre,Codigo FROM V_MA_ARTICULOS WHERE   (A=1)  ORDER BY Nombre", "Nombre"},
        CasoSentencia{"MutualsListTheIdAndSearchIt", "v_mv_mutuales", "", "", true,
                      "SELECT TOP 1000 Importe,ID,Codigo FROM v_mv_mutuales  ORDER BY ID", "ID"},
        CasoSentencia{"OnlyControlColumnsGiveAStar", "SOLO_CONTROL", "Clave", "", true,
                      "SELECT TOP 1000  *  FROM SOLO_CONTROL  ORDER BY Clave", "Clave"},
        CasoSentencia{"GivenSelectGetsWhereAndTheArticlesView", "select a from v_ma_articulos", "", "A=1", true,
                      "select a from VT_MA_ARTICULOS WHERE  (A=1) ", ""},
        CasoSentencia{"GivenSelectKeepsAWhereThatHasOne", "select a from t", "", "WHERE_X=1", true,
                      "select a from t (WHERE_X=1) ", ""}),
    [](const ::testing::TestParamInfo<CasoSentencia>& i) { return std::string(i.param.nombre); });

TEST(Sentencias, WhereWrapping) {
    // Only the first character decides whether the text already counts as wrapped, so a blank
    // before the bracket brings a second pair. Empty and blank texts and the single character x
    // pass unchanged.
    const std::pair<const char*, const char*> casos[] = {
        {"A=1", " (A=1) "}, {"x", "x"}, {"(A=1)", "(A=1)"}, {" (A=1)", " ( (A=1)) "}, {"", ""}, {"  ", "  "}};
    for (const auto& [entra, sale] : casos)
        EXPECT_EQ(lookup::envuelveWhere(QString::fromLatin1(entra)), QString::fromLatin1(sale)) << entra;
}

TEST(Sentencias, RowLimitFromTheSetting) {
    // The leading number is used and rounded, so 250.6 gives 251 and the words after 40 are
    // ignored. Zero, blank or text without a number falls back to 1000.
    const std::pair<const char*, int> casos[] = {{"0", 1000}, {" ", 1000}, {"", 1000}, {"abc", 1000},
                                                 {"250", 250}, {"250.6", 251}, {"  40 filas", 40}};
    for (const auto& [texto, n] : casos)
        EXPECT_EQ(lookup::filasTope(QString::fromLatin1(texto)), n) << texto;
}

// Without a mask file the builder raises nothing and returns the name exactly as given, not even
// changed to the VT_ view.
TEST(Sentencias, MissingMaskFileHandsOverTheTableName) {
    QTemporaryDir dir;
    QString busqueda;
    const auto r = armaSentenciaConsulta(QStringLiteral("V_MA_ARTICULOS"), busqueda, QString(), QString(), 1000, true,
                                         dir.filePath(QStringLiteral("consultas.kvx")), columnasFijas);
    EXPECT_EQ(r.sql, QStringLiteral("V_MA_ARTICULOS"));
}

// The file is found whatever the case of its name, also where the file system tells the two
// spellings apart. The limit of 5 passed in shows up as TOP 5.
TEST(Sentencias, MaskFileNamedInCapitalsIsTheSameFile) {
    QTemporaryDir dir;
    lookup::grabaMascarasDefaultEn(dir.filePath(QStringLiteral("CONSULTAS.KVX")));
    QString busqueda;
    const auto r = armaSentenciaConsulta(QStringLiteral("V_TA_DEPOSITO"), busqueda, QString(), QString(), 5, true,
                                         dir.filePath(QStringLiteral("consultas.kvx")), columnasFijas);
    EXPECT_EQ(r.sql, QStringLiteral("SELECT TOP 5 Descripcion,IdDeposito FROM V_TA_DEPOSITO  with(nolock)  ORDER BY "
                                    "Descripcion"));
}

// The optional statement is returned whole, without a row limit or an order added. Masks are off,
// so the empty mask path does not matter.
TEST(Sentencias, SentenciaOpcionalReplacesTheOwnColumns) {
    QString busqueda;
    const auto r = armaSentenciaConsulta(QStringLiteral("MA_COSAS"), busqueda, QString(), QStringLiteral("select 1"),
                                         1000, false, QString(), columnasFijas);
    EXPECT_EQ(r.sql, QStringLiteral("select 1"));
}

// The engine's call around a scripted list window.
class Llamada : public ::testing::Test {
protected:
    // V_UNA gets a mask with a single column, which the test of the warning message relies on.
    void SetUp() override {
        ruta_ = archivoMascaras(dir_, {{QStringLiteral("UNA"), QStringLiteral("V_UNA"), QStringLiteral("|Solo|"), {}}});
        motor_.gRutaMascaraConsultas = ruta_;
        motor_.gUsarMascarasConsultas = true;
        motor_.gConnString = QStringLiteral("cadena");
        lookup::instalaLectorColumnas(columnasFijas);
    }
    // The installed windows capture locals of the test by reference, so leaving them in place
    // would let a later call reach variables that no longer exist.
    void TearDown() override {
        lookup::instalaVentanaLista({});
        lookup::instalaVentanaArbol({});
        lookup::instalaLectorColumnas({});
    }
    // TopConsArt is what turns into TOP 250 in the expected SQL. Any other key answers a blank, as
    // a missing setting does.
    static QString cfg(const QString& clave) {
        if (clave == QLatin1String("TopConsArt"))
            return QStringLiteral("250");
        if (clave == QLatin1String("MostrarStockenConsultas") || clave == QLatin1String("UsaConsultaLike"))
            return QStringLiteral("si");
        return QStringLiteral(" ");
    }

    QTemporaryDir dir_;
    QString ruta_;
    // The reader goes in at construction, so these tests need no database for the settings.
    lookup::Lib_ClsCons3 motor_{cfg};
};

TEST_F(Llamada, ListWindowGetsItsVariablesAndGivesBackTheChoice) {
    std::optional<lookup::DatosVentanaLista> vista;
    // The copy is taken before the answer is written, so vista shows what the engine handed over
    // and not the choice made here. That is why its Valores is empty further down.
    lookup::instalaVentanaLista([&](lookup::DatosVentanaLista& v) {
        vista = v;
        v.ValorDevuelto = QStringLiteral("  7");
        v.Valores = QList<vb::Value>{vb::Value(QStringLiteral("Martillo"))};
        v.Cantidades = QList<vb::Value>{vb::Value(2.0)};
    });
    // CampoDevuelto, Checks and CmpsDevueltos serve one call only: the engine passes them to the
    // window and clears them afterwards, so they must be set again before each lookup.
    motor_.CampoDevuelto = QStringLiteral("IDARTICULO");
    motor_.Checks = true;
    motor_.CmpsDevueltos << QStringLiteral("DESCRIPCION");
    QString clave = QStringLiteral("mar"), busqueda, where = QStringLiteral("A=1"), opcional,
            defecto = QStringLiteral("@10");
    bool arbol = false;
    // The list passed is the engine's own member, which this call empties before returning. The
    // names survive in vista because the window data holds its own copy.
    motor_.ConsultaSearch(QStringLiteral("V_MA_ARTICULOS"), &motor_.CmpsDevueltos, clave, busqueda, where, opcional,
                          arbol, defecto);
    ASSERT_TRUE(vista);
    // The caller's condition takes the place of SUSPENDIDO = 0, which the same table gets when no
    // condition is given.
    EXPECT_EQ(vista->sql, QStringLiteral("SELECT TOP 250 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  "
                                         "WHERE  (A=1)  ORDER BY DESCRIPCION"));
    EXPECT_EQ(vista->CampoDevuelto, QStringLiteral("IDARTICULO"));
    EXPECT_EQ(vista->CmpsDevueltos, QStringList{QStringLiteral("DESCRIPCION")});
    EXPECT_TRUE(vista->CheckBoxes);
    EXPECT_TRUE(vista->QuitarTildesAlCargar);
    EXPECT_FALSE(vista->OrdenarPorLwv);
    EXPECT_EQ(vista->FiltroInicial, QStringLiteral("mar"));
    EXPECT_EQ(vista->CampoBusqueda, QStringLiteral("DESCRIPCION"));
    EXPECT_EQ(vista->gConnString, QStringLiteral("cadena"));
    EXPECT_EQ(vista->ValoresDefault, QStringLiteral("@10"));
    EXPECT_EQ(vista->MuestraStock, QStringLiteral("si"));
    EXPECT_TRUE(vista->CfgUsaConsultaLIKE);
    EXPECT_FALSE(vista->Valores);

    // The caller's variables are changed as well: the condition comes back wrapped and the search
    // column filled in.
    EXPECT_EQ(where, QStringLiteral(" (A=1) "));
    EXPECT_EQ(busqueda, QStringLiteral("DESCRIPCION"));
    // The leading blanks of the chosen value are kept, not trimmed.
    EXPECT_EQ(motor_.ValorDevuelto.text(), QStringLiteral("  7"));
    ASSERT_TRUE(motor_.Valores);
    EXPECT_EQ(motor_.Valores->value(0).text(), QStringLiteral("Martillo"));
    ASSERT_TRUE(motor_.Cantidades);
    EXPECT_TRUE(motor_.CampoDevuelto.isEmpty());
    EXPECT_FALSE(motor_.Checks);
    EXPECT_TRUE(motor_.CmpsDevueltos.isEmpty());
}

TEST_F(Llamada, TreeLookupKeepsTheLastQuantitiesAndCancelGivesNothing) {
    // Left from an earlier lookup. The tree window does not replace these quantities, so they must
    // still be there at the end.
    motor_.Cantidades = QList<vb::Value>{vb::Value(3.0)};
    std::optional<lookup::DatosVentanaArbol> vista;
    // Writes nothing back, which is how a cancelled window looks to the engine.
    lookup::instalaVentanaArbol([&](lookup::DatosVentanaArbol& v) { vista = v; });
    motor_.CampoDevuelto = QStringLiteral("Codigo");
    QString clave, busqueda, where, opcional, defecto;
    bool arbol = true;
    // The true arbol selects the tree window, and a null list of extra columns is accepted. A
    // complete SELECT without a condition reaches the window unchanged.
    motor_.ConsultaSearch(QStringLiteral("select Codigo from t"), nullptr, clave, busqueda, where, opcional, arbol,
                          defecto);
    ASSERT_TRUE(vista);
    EXPECT_EQ(vista->sql, QStringLiteral("select Codigo from t"));
    EXPECT_EQ(vista->CampoDevuelto, QStringLiteral("Codigo"));
    // After a cancel the value is an empty text and Valores holds no list, so a caller cannot
    // mistake an older choice for a new one.
    EXPECT_EQ(motor_.ValorDevuelto.text(), QString());
    EXPECT_FALSE(motor_.Valores);
    ASSERT_TRUE(motor_.Cantidades);
    EXPECT_EQ(motor_.Cantidades->size(), 1);
}

// A mask needs a second column or a search column from the caller. V_UNA has one column and
// busqueda is empty, so the engine shows a message and returns before any window opens.
TEST_F(Llamada, MaskWithOneColumnAndNoSearchColumnIsToldAndShowsNoWindow) {
    testsupport::ScriptedUi ui;
    ui->answer(ui::OK);
    bool mostrada = false;
    lookup::instalaVentanaLista([&](lookup::DatosVentanaLista&) { mostrada = true; });
    // An old value is planted so that the check below proves it was cleared, not merely never set.
    motor_.ValorDevuelto = QStringLiteral("viejo");
    motor_.Checks = true;
    QString clave, busqueda, where, opcional, defecto;
    bool arbol = false;
    motor_.ConsultaSearch(QStringLiteral("V_UNA"), &motor_.CmpsDevueltos, clave, busqueda, where, opcional, arbol,
                          defecto);
    EXPECT_FALSE(mostrada);
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].text, QStringLiteral("Debe configurar la consulta para esta tabla"));
    EXPECT_EQ(ui->messages()[0].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Information);
    EXPECT_EQ(motor_.ValorDevuelto.text(), QString());
    EXPECT_FALSE(motor_.Valores);
    // The one-call flags are reset on this early way out too, so the next lookup does not inherit
    // the check boxes.
    EXPECT_FALSE(motor_.Checks);
}

TEST_F(Llamada, OptionChoosersListEveryOptionEvenASingleOne) {
    std::optional<lookup::DatosVentanaLista> vista;
    lookup::instalaVentanaLista([&](lookup::DatosVentanaLista& v) {
        vista = v;
        v.Valores = QList<vb::Value>{vb::Value(QStringLiteral("Efectivo")), vb::Value(QStringLiteral("Cheque"))};
        v.ValorDevuelto = QStringLiteral("Cheque");
    });
    QString titulo = QStringLiteral("Forma de pago");
    // The first character of each option is its tick and is cut from the text shown: 1Efectivo is
    // listed as Efectivo and ticked, 0Tarjeta as Tarjeta and not ticked.
    motor_.CheckOpciones(titulo, {QStringLiteral("1Efectivo"), QStringLiteral("0Tarjeta"), QStringLiteral("1Cheque")});
    ASSERT_TRUE(vista && vista->Filas);
    EXPECT_EQ(*vista->Filas, (QStringList{QStringLiteral("Efectivo"), QStringLiteral("Tarjeta"), QStringLiteral("Cheque")}));
    EXPECT_EQ(vista->Tildadas, (QList<bool>{true, false, true}));
    EXPECT_TRUE(vista->CheckBoxes);
    EXPECT_EQ(vista->CampoDevuelto, titulo);
    // The width follows the title at 120 per character, and Forma de pago has 13.
    EXPECT_EQ(vista->Ancho, 13 * 120);
    ASSERT_TRUE(motor_.Valores);
    EXPECT_EQ(motor_.Valores->size(), 2);

    // Menu options carry no tick character, so Cheque is listed whole. The window opens even for
    // one option, and its ValorDevuelto is the result.
    EXPECT_EQ(motor_.MenuOpciones(titulo, {QStringLiteral("Cheque")}), QStringLiteral("Cheque"));
    EXPECT_EQ(*vista->Filas, QStringList{QStringLiteral("Cheque")});
    // The check boxes of the previous call do not carry over to the menu.
    EXPECT_FALSE(vista->CheckBoxes);
}

TEST_F(Llamada, TextFileLookupListsItsLinesOrTellsItIsMissing) {
    testsupport::ScriptedUi ui;
    std::optional<lookup::DatosVentanaLista> vista;
    lookup::instalaVentanaLista([&](lookup::DatosVentanaLista& v) {
        vista = v;
        // Picks the second row; value() gives an empty text, not a failed assertion, if the list
        // is shorter.
        v.ValorDevuelto = v.Filas->value(1);
    });
    const QString ruta = dir_.filePath(QStringLiteral("lineas.txt"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The byte F3 is ó in Latin-1 and is not valid UTF-8 here, so the file has to be read as
    // single-byte text. The final line end adds no third row.
    f.write("uno\r\ndos d\xf3nde\r\n");
    f.close();
    QString titulo = QStringLiteral("Lineas"), archivo = ruta;
    EXPECT_EQ(motor_.ConsultaDesdeArchivo(titulo, archivo), QStringLiteral("dos dónde"));
    EXPECT_EQ(vista->Filas->size(), 2);

    ui->answer(ui::OK);
    // Emptied so that the second call can show that no window was opened for it.
    vista.reset();
    QString falta = dir_.filePath(QStringLiteral("no.txt"));
    // A missing file is told to the operator and gives an empty text, the same result as choosing
    // nothing.
    EXPECT_EQ(motor_.ConsultaDesdeArchivo(titulo, falta), QString());
    EXPECT_FALSE(vista);
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_EQ(ui->messages()[0].text, QStringLiteral("No existe el archivo ") + falta +
                                          QStringLiteral(" que desea consultar consulta "));
}

} // namespace
