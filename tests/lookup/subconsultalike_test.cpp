/*
 * Checks SubConsultaLike, which turns a table name and a typed text into a SELECT, shows the list
 * window and hands the choice back to the caller's variables. The columns and an optional fixed
 * filter come from the mask file, the settings from the engine's callback and the remaining
 * options from an installed environment. The fixture replaces the window with a function that
 * records each request and answers at once, so a test compares the SQL sent with the values
 * returned. The closing tests cover the LIKE escaping and the article columns by themselves.
 */
#include "lookup/subconsultalike.h"
#include "lookup/mascaras.h"

#include "support/scripted_ui.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

class Like : public ::testing::Test {
protected:
    void SetUp() override {
        motor_.gRutaMascaraConsultas = dir_.filePath(QStringLiteral("consultas.kvx"));
        motor_.gUsarMascarasConsultas = true;
        motor_.gConnString = QStringLiteral("cadena");
        QFile f(motor_.gRutaMascaraConsultas);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each mask gives a name, a table, its columns and a filter. The first column is the one
        // searched; only the customers carry a filter of their own, "y = 2". Livestock and
        // contacts are left out on purpose for the tests that need them missing.
        const lookup::MascaraConsulta mascaras[] = {
            {QStringLiteral("CLIENTES"), QStringLiteral("VT_CLIENTES"), QStringLiteral("|RAZON_SOCIAL|CODIGO|"),
             QStringLiteral("y = 2")},
            {QStringLiteral("PROVEEDORES"), QStringLiteral("VT_PROVEEDORES"), QStringLiteral("|RAZON_SOCIAL|CODIGO|"), {}},
            {QStringLiteral("ARTICULOS"), QStringLiteral("V_MA_ARTICULOS"),
             QStringLiteral("|DESCRIPCION|IDARTICULO|PRECIO|"), {}},
            {QStringLiteral("UNA"), QStringLiteral("MA_UNA"), QStringLiteral("|Solo|"), {}},
        };
        for (const auto& m : mascaras)
            f.write(lookup::codificaMascara(m));
        // Closed here so that the records are on disk before the lookup reads the file by its
        // path.
        f.close();
        lookup::instalaVentanaLista([this](lookup::DatosVentanaLista& v) {
            // The request is copied before the answer is filled in, so vistas_ shows what the
            // lookup asked for.
            vistas_.push_back(v);
            v.ValorDevuelto = elegido_;
            v.Valores = valores_;
        });
        // entorno_ is returned when the lookup asks for it, so a test may change its fields after
        // SetUp.
        lookup::instalaEntornoConsultaLike([this] { return entorno_; });
    }
    void TearDown() override {
        // Both hooks are global and capture this fixture; left installed, they would point to a
        // destroyed object in the next test.
        lookup::instalaVentanaLista({});
        lookup::instalaEntornoConsultaLike({});
    }

    struct Resultado {
        QString tabla, texto, devuelto, devuelto2, devuelto3, devuelto4;
    };
    Resultado llama(const QString& tabla, const QString& texto, const QString& filtro = {}, qint16 porCodigo = 0) {
        // The four results start with marks of their own, so a test can tell a value left alone
        // from one that was emptied.
        Resultado r{tabla, texto, QStringLiteral("previo"), QStringLiteral("p2"), QStringLiteral("p3"),
                    QStringLiteral("p4")};
        lookup::SubConsultaLike(r.tabla, r.texto, r.devuelto, 0, porCodigo, filtro, r.devuelto2, r.devuelto3,
                                r.devuelto4, motor_);
        return r;
    }
    // The latest statement, or an empty text when no window was opened.
    QString sql() const { return vistas_.empty() ? QString() : vistas_.back().sql; }

    testsupport::ScriptedUi ui_;
    QTemporaryDir dir_;
    std::map<QString, QString> cfg_;
    // A setting that the test has not stored answers with a single blank.
    lookup::Lib_ClsCons3 motor_{[this](const QString& clave) {
        const auto it = cfg_.find(clave);
        return it == cfg_.end() ? QStringLiteral(" ") : it->second;
    }};
    lookup::EntornoConsultaLike entorno_;
    std::vector<lookup::DatosVentanaLista> vistas_;
    // The blanks around the choice let the tests see that it is trimmed: " C1 " comes back as C1.
    QString elegido_ = QStringLiteral(" C1 ");
    lookup::Coleccion valores_;
};

TEST_F(Like, CustomersMergeBothFiltersAndKeepTheTypedWildcards) {
    Resultado r = llama(QStringLiteral("VT_CLIENTES"), QStringLiteral("O'Brien 50%_"), QStringLiteral("x = 1"));
    // The two LIKE conditions stand in parentheses, so the filters after them hold for both. The
    // mask's "y = 2" comes before the caller's "x = 1", and the Dada_De_Baja condition closes the
    // list. Without a setting the limit is 1000 rows.
    EXPECT_EQ(sql(), QStringLiteral("SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_CLIENTES with(nolock)  WHERE "
                                    "(RAZON_SOCIAL LIKE '%O''Brien 50%_%' OR NUMERO_DOCUMENTO LIKE "
                                    "'%O''Brien 50%_%')  AND y = 2 and x = 1 and Dada_De_Baja = 0"));
    EXPECT_EQ(vistas_.back().CampoDevuelto, QStringLiteral("CODIGO"));
    EXPECT_EQ(r.devuelto, QStringLiteral("C1"));

    entorno_.tituloClientes = QStringLiteral("Clientes");
    // A text equal to the customers' title, whatever its case, counts as no text. It is cleared
    // for the caller and the LIKE conditions drop out, while the filters stay.
    r = llama(QStringLiteral("VT_CLIENTES"), QStringLiteral("clientes"), QStringLiteral("x = 1"));
    EXPECT_EQ(r.texto, QString());
    EXPECT_EQ(sql(), QStringLiteral("SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_CLIENTES with(nolock)   WHERE y = 2 "
                                    "and x = 1 and Dada_De_Baja = 0"));
}

TEST_F(Like, SuppliersKeepANonEmptyFilter) {
    // Replaces the default limit of 1000 rows in both statements below.
    cfg_[QStringLiteral("TopConsArt")] = QStringLiteral("50");
    llama(QStringLiteral("VT_PROVEEDORES"), QStringLiteral("ab"), QStringLiteral("x = 1"));
    EXPECT_EQ(sql(), QStringLiteral("SELECT top 50 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock) WHERE "
                                    "RAZON_SOCIAL LIKE '%ab%' AND x = 1"));
    // With neither a text nor a filter the statement falls back on Dada_De_Baja = 0, which the
    // call with a filter does not have.
    llama(QStringLiteral("VT_PROVEEDORES"), QString());
    EXPECT_EQ(sql(), QStringLiteral("SELECT top 50 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE "
                                    "Dada_De_Baja = 0"));
}

TEST_F(Like, ArticleWordsWithAndWithoutTheLikeSetting) {
    cfg_[QStringLiteral("UsaConsultaLIKE")] = QStringLiteral("si");
    // With the setting on, the blank between words becomes %, and the changed text goes back to
    // the caller. The match may start anywhere in the field.
    Resultado r = llama(QStringLiteral("v_ma_articulos"), QStringLiteral("lapiz 50%"));
    EXPECT_EQ(r.texto, QStringLiteral("lapiz%50%"));
    EXPECT_TRUE(sql().contains(QStringLiteral(" LIKE '%lapiz%50%%' "))) << sql().toStdString();
    EXPECT_EQ(vistas_.back().CampoDevuelto, QStringLiteral("IDARTICULO"));
    // The rows are read from VT_MA_ARTICULOS, but the caller's table name comes back as it was
    // given.
    EXPECT_TRUE(sql().contains(QStringLiteral("FROM VT_MA_ARTICULOS with(nolock)")));
    EXPECT_EQ(r.tabla, QStringLiteral("v_ma_articulos"));

    // With the setting off the words stay as typed and have to stand at the start of the field.
    cfg_[QStringLiteral("UsaConsultaLIKE")] = QStringLiteral("NO");
    r = llama(QStringLiteral("v_ma_articulos"), QStringLiteral("lapiz azul"));
    EXPECT_EQ(r.texto, QStringLiteral("lapiz azul"));
    EXPECT_TRUE(sql().contains(QStringLiteral(" LIKE 'lapiz azul%' "))) << sql().toStdString();

    // porCodigo set to 1 sends the text to IdArticulo instead of the description, so "12" becomes
    // LIKE '12%'.
    r = llama(QStringLiteral("v_ma_articulos"), QStringLiteral("12"), QStringLiteral("x = 1"), 1);
    EXPECT_TRUE(sql().endsWith(QStringLiteral("WHERE IdArticulo LIKE '12%'  AND SUSPENDIDO = 0"))) << sql().toStdString();
}

TEST_F(Like, StockArticlesTakeTheArticleMaskAndThePriceListJoin) {
    const Resultado r = llama(QStringLiteral("STK_MA_ARTICULOS"), QStringLiteral("tor"), QStringLiteral("idlista = 1"));
    // The file has no mask for this table and the one for articles is used. The price comes from
    // the joined V_MA_PRECIOS, and since the article code exists in both tables the mask's columns
    // carry a table name. Deposito is added after them.
    EXPECT_EQ(sql(), QStringLiteral("SELECT top 1000 STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO,"
                                    "V_MA_PRECIOS.PRECIO,Deposito FROM STK_MA_ARTICULOS  with(nolock)  LEFT OUTER JOIN "
                                    "V_MA_Precios ON STK_MA_ARTICULOS.IdArticulo = V_MA_Precios.IdArticulo  WHERE "
                                    "STK_MA_ARTICULOS.DESCRIPCION LIKE 'tor%'  AND idlista = 1"));
    EXPECT_EQ(r.tabla, QStringLiteral("STK_MA_ARTICULOS"));
}

TEST_F(Like, ArticlesMayRequireAText) {
    entorno_.exigeClave = true;
    // The reply is queued before the call, because the message appears inside it. A text of blanks
    // counts as no text, so the window stays closed and the result keeps its mark.
    ui_->answer(ui::OK);
    const Resultado r = llama(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("  "));
    EXPECT_TRUE(vistas_.empty());
    EXPECT_EQ(r.devuelto, QStringLiteral("previo"));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Question);
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Aviso al Operador"));
}

TEST_F(Like, DeliveryRecipientsSplitTheKey) {
    // The window returns one joined key, Cliente + Codigo + Sucursal. It is cut apart and trimmed:
    // Codigo goes to devuelto, Sucursal to devuelto2 and Cliente to devuelto4, while devuelto3 is
    // emptied.
    elegido_ = QStringLiteral("   10000000000000042  0003");
    const Resultado r = llama(QStringLiteral("MA_DESTINATARIOS"), QStringLiteral("Ana"));
    EXPECT_EQ(sql(), QStringLiteral("SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios "
                                    "WHERE Nombre LIKE '%Ana%'  "));
    EXPECT_EQ(r.devuelto, QStringLiteral("0000000000000042"));
    EXPECT_EQ(r.devuelto2, QStringLiteral("0003"));
    EXPECT_EQ(r.devuelto3, QString());
    EXPECT_EQ(r.devuelto4, QStringLiteral("1"));

    elegido_.clear();
    const Resultado c = llama(QStringLiteral("MA_DESTINATARIOS"), QString());
    EXPECT_EQ(c.devuelto, QString());
    // Without a choice only the main result is known to be emptied here; the second keeps the
    // value it had.
    EXPECT_EQ(c.devuelto2, QStringLiteral("p2"));
}

TEST_F(Like, LivestockMaskIsWrittenOnceWhenMissing) {
    // Measured before the first call, so the growth of the file counts the records added.
    const qint64 antes = QFileInfo(motor_.gRutaMascaraConsultas).size();
    // This lookup returns two fields, DTE and id, and takes them from the list by position: the
    // second, 77, ends up in devuelto2.
    valores_ = QList<vb::Value>{vb::Value(QStringLiteral("D1")), vb::Value(QStringLiteral("77"))};
    const Resultado r = llama(QStringLiteral("V_MV_TROPA"), QString());
    EXPECT_EQ(QFileInfo(motor_.gRutaMascaraConsultas).size(), antes + lookup::kLargoMascara);
    EXPECT_EQ(sql(), QStringLiteral("SELECT top 1000 FechaDte,Dte,IdTropa,Patente,Chofer,NroGuia,CuitVendedor,id FROM "
                                    "V_MV_TROPA  with(nolock) "));
    EXPECT_EQ(vistas_.back().CmpsDevueltos, (QStringList{QStringLiteral("DTE"), QStringLiteral("id")}));
    EXPECT_EQ(r.devuelto2, QStringLiteral("77"));
    llama(QStringLiteral("V_MV_TROPA"), QString());
    // The second call finds the record written by the first one and adds nothing.
    EXPECT_EQ(QFileInfo(motor_.gRutaMascaraConsultas).size(), antes + lookup::kLargoMascara);
}

TEST_F(Like, OtherTablesReturnTheirSearchColumnOrTellThereAreNoColumns) {
    llama(QStringLiteral("MA_UNA"), QStringLiteral("x'"));
    // The mask has a single column, which therefore serves both for searching and as the value
    // returned.
    EXPECT_EQ(sql(), QStringLiteral("SELECT top 1000 Solo FROM MA_UNA with(nolock)    WHERE Solo LIKE '%x''%'"));
    EXPECT_EQ(vistas_.back().CampoDevuelto, QStringLiteral("Solo"));

    ui_->answer(ui::OK);
    const Resultado r = llama(QStringLiteral("MA_CONTACTOS"), QString());
    // Contacts have no mask in this file, so the message replaces the window: the count is still
    // the one from the call above.
    EXPECT_EQ(vistas_.size(), 1u);
    EXPECT_EQ(r.devuelto, QStringLiteral("previo"));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text,
              QStringLiteral("No hay seleccionados campos personalizados para la consulta de Contactos"));
    EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Critical);
}

TEST(TextoParaLike, TypedWildcardsStayOthersAreEscaped) {
    EXPECT_EQ(lookup::textoParaLike(QStringLiteral("O'Brien 5%_[")), QStringLiteral("O''Brien 5%_["));
    // Brackets make each of %, _ and [ an ordinary character for LIKE. textoParaLike leaves the
    // three alone and, like this function, doubles the apostrophe.
    EXPECT_EQ(lookup::escapaComodines(QStringLiteral("O'Brien 5%_[")), QStringLiteral("O''Brien 5[%][_][[]"));
}

TEST(ArmaCamposArticulos, SearchColumnIsTheFirstMaskColumn) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("consultas.kvx"));
    lookup::grabaMascarasDefaultEn(ruta);
    QString campos, busqueda;
    lookup::ArmaCamposArticulos(ruta, QStringLiteral("STK_MA_ARTICULOS"), campos, busqueda, true);
    // The mask's two columns come first, each with its table name, and the stock columns follow
    // without one.
    EXPECT_EQ(campos, QStringLiteral("STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO,Deposito,Stock,PuntoPedido"));
    EXPECT_EQ(busqueda, QStringLiteral("STK_MA_ARTICULOS.DESCRIPCION"));
    // The name below has no mask: blank columns turn into "*", and the search column left over
    // from the previous call has to be cleared.
    campos = QStringLiteral("  ");
    lookup::ArmaCamposArticulos(ruta, QStringLiteral("SIN_MASCARA"), campos, busqueda, false);
    EXPECT_EQ(campos, QStringLiteral("*"));
    EXPECT_EQ(busqueda, QString());
}

} // namespace
