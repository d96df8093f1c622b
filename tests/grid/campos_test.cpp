// Aliases and select lists of the grid, the per-user column key and the
// column chooser's protocol, without a database.
#include "app/startup.h"
#include "grid/campos.h"
#include "support/helpers.h"
#include "grid/columnas_usuario.h"
#include "grid/exportar.h"
#include "grid/frmcampos.h"

#include <QListWidget>

#include <gtest/gtest.h>

using namespace grid;

namespace {

// Eight columns of which three have an alias: a plain rename written with a small "as", and two
// conversions whose alias repeats the column name. The commas inside convert() must not be taken
// for column separators.
const QString kHoja = QStringLiteral(
    "SELECT IdArticulo, Descripcion, idunidad as Unidad, convert(money,Stock) AS Stock, "
    "convert(money,Conteo1) AS Conteo1, ID, CodigoBarra, IdFamilia FROM VT_PL_CONTARIOS WHERE IdInventario = 5 Order by Id ");

} // namespace

// Equias gives one pair per aliased column, both sides in brackets, and a closing empty record.
// Columns without an alias leave no pair.
TEST(AliasTest, PairsOfTheCountSheetStatement) {
    const std::vector<Equivalencia> eq = Equias(kHoja);
    ASSERT_EQ(eq.size(), 4u);
    EXPECT_EQ(eq[0].Expresion, QStringLiteral("[idunidad]"));
    EXPECT_EQ(eq[0].Alias, QStringLiteral("[Unidad]"));
    // The conversion is dropped from the expression: convert(money,Stock) AS Stock gives [Stock]
    // on both sides.
    EXPECT_EQ(eq[1].Expresion, QStringLiteral("[Stock]"));
    EXPECT_EQ(eq[1].Alias, QStringLiteral("[Stock]"));
    EXPECT_EQ(eq[2].Alias, QStringLiteral("[Conteo1]"));
    EXPECT_TRUE(eq[3].Expresion.isEmpty() && eq[3].Alias.isEmpty()) << "the list ends with an empty record";

    // The flag sets the direction: false goes from alias to expression, true from expression to
    // alias. Blanks inside the brackets are ignored, and a name without a pair comes back
    // unchanged.
    EXPECT_EQ(EquiCampo(eq, QStringLiteral("[ Unidad ]"), false), QStringLiteral("[idunidad]"));
    EXPECT_EQ(EquiCampo(eq, QStringLiteral("[idunidad]"), true), QStringLiteral("[Unidad]"));
    EXPECT_EQ(EquiCampo(eq, QStringLiteral("[Codigo]"), false), QStringLiteral("[Codigo]"));
    // Items are split at the bar and keep their leading blank, which is why two blanks follow
    // "as": one belongs to the joining text, the other to the item.
    EXPECT_EQ(ExpandirAlias(eq, QStringLiteral("[IdArticulo]| [Descripcion]| [Unidad]| [Stock]")),
              QStringLiteral("[IdArticulo]| [Descripcion]|[idunidad] as  [Unidad]|[Stock] as  [Stock]"))
        << "an item with a blank before it differs from its expression and is written out too";
}

// Each of these lists breaks the pattern the parser looks for around "as". It must still finish,
// and still close the list with the empty record that callers can stop at.
TEST(AliasTest, ParseEndsOnMalformedSelectLists) {
    const char* entradas[] = {
        "SELECT a  as  b FROM t",   // two blanks on both sides of "as"
        "SELECT a as",              // nothing after "as"
        " as as as as ",
        "SELECT a as [b FROM t",    // bracket never closed
        "SELECT a as b, c as",
        "as as,as",
        "SELECT x AS y",            // alias ends the statement
        "",
    };
    for (const char* e : entradas) {
        const std::vector<Equivalencia> eq = Equias(QString::fromLatin1(e));
        EXPECT_GE(eq.size(), 1u) << e;
        EXPECT_TRUE(eq.back().Alias.isEmpty()) << e;
    }
    // An alias that runs to the end of the text, with no comma or blank after it, is still taken
    // whole.
    EXPECT_EQ(Equias(QStringLiteral("SELECT x AS y")).front().Alias, QStringLiteral("[y]"));
}

// From the field types CargarCampos builds the select list, the plain list, the date positions and
// the filter choices, which must agree on the fields they cover.
TEST(ListasTest, FieldsGiveSelectListsWithConversions) {
    EntradaCampos e;
    e.sqlCampos = QStringLiteral("SELECT TOP 1 Codigo, Fecha, Importe, Nota, convert(money,P) AS Precio FROM T ");
    e.campos = {{QStringLiteral("Codigo"), 202},
                {QStringLiteral("Fecha"), adDBTimeStamp},
                {QStringLiteral("Importe"), adNumeric},
                {QStringLiteral("Nota"), adLongVarWChar},
                {QStringLiteral("Precio"), adCurrency}};
    const ListasCampos r = CargarCampos(e);
    EXPECT_EQ(r.campos, QStringLiteral("[Codigo], CONVERT(NVARCHAR,[Fecha],103) AS [Fecha], "
                                       "CONVERT(Decimal(14\u00e22),[Importe]) AS [Importe], [Precio], ID"));
    EXPECT_EQ(r.listaCampos, QStringLiteral("[Codigo],[Fecha],[Importe],[Precio], ID"));
    // Positions count from zero and have a bar on both sides, so a search for |1| cannot match
    // inside |11|.
    EXPECT_EQ(r.columnasFecha, QStringLiteral("|1|"));
    EXPECT_EQ(r.filtro, (QStringList{QStringLiteral("Todos"), QStringLiteral("Codigo"), QStringLiteral("Fecha"),
                                     QStringLiteral("Importe"), QStringLiteral("Precio")}));

    QString sel;
    QString campos = r.campos;
    EXPECT_EQ(listaParaPagina(sel, campos),
              QStringLiteral("[Codigo]| CONVERT(NVARCHAR|[Fecha]|103) AS [Fecha]| CONVERT(Decimal(14,2)|[Importe]) AS "
                             "[Importe]| [Precio]| ID"));

    // A numeric in first place is written with a leading blank and a small "decimal", unlike one
    // further on.
    e.campos = {{QStringLiteral("Importe"), adNumeric}, {QStringLiteral("ID"), 3}};
    EXPECT_EQ(CargarCampos(e).campos, QStringLiteral(" CONVERT(decimal(14\u00e22),[Importe]) AS [Importe], [ID]"))
        << "[ID] in the list: no key appended";
}

// After a choice the lists are rebuilt from the fields actually read, with the key's name and the
// date style passed in.
TEST(ListasTest, ChoiceRebuildsListsFromTheOneRowQuery) {
    const EleccionAplicada a = listasEleccion(
        {{QStringLiteral("Codigo"), 202}, {QStringLiteral("Fecha"), adDBTimeStamp}, {QStringLiteral("ID"), 3}},
        QStringLiteral("ID"), 103);
    // The key is among the fields yet appears once, at the end and without brackets.
    EXPECT_EQ(a.camposSel, QStringLiteral("[Codigo], CONVERT(NVARCHAR,[Fecha],103) AS [Fecha], ID"));
    EXPECT_EQ(a.listaCamposSel, QStringLiteral("[Codigo],[Fecha], ID"));
    // The stored form loses every blank and has bars for commas, so "103) AS [Fecha]" becomes
    // "103)AS[Fecha]".
    EXPECT_EQ(valorGuardado(a.camposSel), QStringLiteral("[Codigo]|CONVERT(NVARCHAR|[Fecha]|103)AS[Fecha]|ID"));
    const EleccionAplicada vacia = listasEleccion({}, QString(), 103);
    EXPECT_EQ(vacia.camposSel, QStringLiteral("ID")) << "no field read: the key alone";
}

// The connection line is part of the key under which a user's columns are stored, so the
// password's value must be gone from it while the other parameters stay.
TEST(ColumnasUsuarioTest, KeyNeverHoldsThePassword) {
    const QString linea = QStringLiteral("@server=S; @dbname=D; @usuario=U; @PASSWORD=secreto; @Caja=1");
    EXPECT_EQ(sinClave(linea), QStringLiteral("@server=S; @dbname=D; @usuario=U; @PASSWORD=; @Caja=1"));
    EXPECT_EQ(sinClave(QStringLiteral("@Password=abc")), QStringLiteral("@Password="));
    // Whatever the start-up takes as the password goes, in any of the forms
    // its reader accepts.
    for (const char* forma : {"@Password =s3cr3t;", "@PASSWORD  =  s3cr3t ;", "@password= s3cr3t ;", "@Password s3cr3t;",
                              "@Password=s3cr3t; @Caja=1; @Password=s3cr3t;", "@Password =s3cr3t"}) {
        const QString l = QStringLiteral("@server=S; @usuario=U; ") + QString::fromLatin1(forma);
        // Ties the forms to the start-up reader: where it finds a password, it must be this one. A
        // form in which it finds none passes through value_or and still has to be blanked below.
        ASSERT_EQ(app::valorParametro(l, QStringLiteral("@Password")).value_or(QStringLiteral("s3cr3t")),
                  QStringLiteral("s3cr3t")) << forma;
        EXPECT_FALSE(sinClave(l).contains(QStringLiteral("s3cr3t"))) << forma;
        EXPECT_FALSE(claveFormulario(QStringLiteral("contarios"), l).contains(QStringLiteral("s3cr3t"))) << forma;
    }
    // The blanks around the equals sign and the value go too, while the separator and the
    // parameters after it remain.
    EXPECT_EQ(sinClave(QStringLiteral("@usuario=U; @PASSWORD  =  s3cr3t ; @Caja=1")),
              QStringLiteral("@usuario=U; @PASSWORD=; @Caja=1"));
    const QString f = claveFormulario(QStringLiteral("contarios"), linea);
    EXPECT_EQ(f.size(), 100);
    EXPECT_FALSE(f.contains(QStringLiteral("secreto")));
    EXPECT_TRUE(f.startsWith(QStringLiteral("contarios@server=S;")));

    EXPECT_EQ(sqlLeeColumnas(QStringLiteral("F"), QStringLiteral("U"), QStringLiteral("N")),
              QStringLiteral("SELECT * FROM TA_CONFIG_FORM WHERE FORMULARIO = 'F' AND USUARIO= 'U' and Nombre = 'N'"));
    // A quote in a user name is doubled, or it would end the SQL literal early.
    EXPECT_EQ(sqlBorraColumnas(QStringLiteral("F"), QStringLiteral("O'Hara"), QStringLiteral("N")),
              QStringLiteral("DELETE TA_CONFIG_FORM WHERE FORMULARIO = 'F' AND USUARIO= 'O''Hara' and Nombre = 'N'"));
    // Nine characters and 41 blanks: the object type and the property name are written padded to
    // 50.
    const QString t = QStringLiteral("@QvDbGrid") + QString(41, QLatin1Char(' '));
    const QString p = QStringLiteral("CamposSel") + QString(41, QLatin1Char(' '));
    // The list is stored with bars and without blanks, and the padded type is written twice, as
    // TIPOOBJETO and as DATAFIELD.
    EXPECT_EQ(sqlGrabaColumnas(QStringLiteral("F"), QStringLiteral("U"), QStringLiteral("N"), QStringLiteral("[A], [B]")),
              QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,DATAFIELD,VALOR) "
                             "VALUES ('F','U','") + t + QStringLiteral("','N','") + p + QStringLiteral("','") + t +
                  QStringLiteral("','[A]|[B]')"));
}

// The index counts from zero. There are 26 + 26 * 26 = 702 names of one or two letters, so 701 is
// ZZ and 702 the first with three. A negative index gives an empty name.
TEST(ExportarTest, ColumnLettersGoPastAZ) {
    const std::pair<int, const char*> casos[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"},
                                                 {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {-1, ""}};
    for (const auto& [i, letra] : casos)
        EXPECT_EQ(LetraColumnaExcel(i), QString::fromLatin1(letra)) << i;
}

namespace {

// Holds a chooser and shows its list as texts, with "+" before each checked entry, so that order
// and checks are compared at once.
struct Elector {
    FrmCampos f;
    QStringList lista() const {
        QStringList l;
        for (int i = 0; i < f.cantidad(); ++i)
            l << (f.marcado(i) ? QStringLiteral("+") : QString()) + f.texto(i);
        return l;
    }
};

} // namespace

// The g fields are the chooser's protocol: the grid fills them before Form_Load and reads them
// back after CmdAplica_Click.
TEST(FrmCamposTest, FirstOpeningApplyAndReopen) {
    Elector e;
    e.f.gCampos = QStringLiteral("[A]|[B]|[C]|ID|");
    e.f.Form_Load();
    EXPECT_EQ(e.lista(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // The last entry is the key. It is kept apart as the fixed field and not offered in the list,
    // so the clerk cannot uncheck it.
    EXPECT_EQ(e.f.CampoFijo(), QStringLiteral("ID"));
    e.f.marca(0, true);
    e.f.marca(2, true);
    e.f.CmdAplica_Click();
    EXPECT_FALSE(e.f.Cancelar);
    // Input comes with bars, output goes out with commas and the key added in brackets.
    EXPECT_EQ(e.f.gCamposSel, QStringLiteral("[A], [C], [ID]"));
    // Ordinals count from one, so rows 0 and 2 give 1 and 3.
    EXPECT_EQ(e.f.gOrdinalSel, QStringLiteral("1|3|"));
    // The order list holds every field, checked or not.
    EXPECT_EQ(e.f.gCamposOrden, QStringLiteral("[A], [B], [C], [ID]"));

    // The grid reopens it with its display list of the choice.
    Elector otra;
    otra.f.gCampos = QStringLiteral("[A]|[B]|[C]|ID|");
    otra.f.gCamposSel = QStringLiteral("[A], [C], ID");
    otra.f.gOrdinalSel = QStringLiteral("1|3|");
    otra.f.Form_Load();
    // The chosen fields come first and checked, the remaining ones after them, so B drops below C.
    EXPECT_EQ(otra.lista(), (QStringList{QStringLiteral("+A"), QStringLiteral("+C"), QStringLiteral("B")}));

    // Nothing checked.
    Elector nada;
    nada.f.gCampos = QStringLiteral("[A]|[B]|ID|");
    nada.f.Form_Load();
    nada.f.CmdAplica_Click();
    // With nothing checked the selection is empty and does not even hold the key, though the order
    // list still does.
    EXPECT_EQ(nada.f.gCamposSel, QString());
    EXPECT_EQ(nada.f.gOrdinalSel, QString());
    EXPECT_EQ(nada.f.gCamposOrden, QStringLiteral("[A], [B], [ID]"));
}

TEST(FrmCamposTest, MovesAllAndClose) {
    Elector e;
    e.f.gCampos = QStringLiteral("[A]|[B]|[C]|ID|");
    e.f.Form_Load();
    e.f.selecciona(0);
    e.f.ImgSube_Click();
    e.f.selecciona(2);
    e.f.ImgBaja_Click();
    EXPECT_EQ(e.lista(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}))
        << "first up and last down do nothing";
    e.f.marca(0, true);
    e.f.selecciona(0);
    e.f.ImgBaja_Click();
    EXPECT_EQ(e.lista(), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}))
        << "a moved entry arrives unchecked";
    // The selection follows the moved entry, so the next click moves the same one; the
    // ImgSube_Click below relies on it.
    EXPECT_EQ(e.f.LstLista()->currentRow(), 1);
    e.f.ImgSube_Click();
    EXPECT_EQ(e.lista(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    e.f.CmdAll_Click();
    // No entry is checked at this point, yet all are chosen, and the result is filled in without a
    // call to CmdAplica_Click.
    EXPECT_EQ(e.f.gCamposSel, QStringLiteral("[A], [B], [C], [ID]"));
    EXPECT_EQ(e.f.gOrdinalSel, QStringLiteral("1|2|3|"));

    // Closing needs a fresh form, since the one above has already handed over a choice. Cancelar
    // set to true is how the caller tells a closed chooser from an applied one.
    Elector cierra;
    cierra.f.gCampos = QStringLiteral("[A]|ID|");
    cierra.f.Form_Load();
    cierra.f.ImgCancelar_Click();
    EXPECT_TRUE(cierra.f.Cancelar);
}
