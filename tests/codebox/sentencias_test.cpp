// The code box's statements and stored forms.
#include "codebox/sentencias.h"

#include <gtest/gtest.h>

namespace {

// One ConsultaBusqueda is changed step by step, so each check depends on the fields left by the
// ones before it. Statements are compared whole, runs of blanks included.
TEST(CodeboxSentencias, BusquedaGeneralModelosYArticulosDeUnaLista) {
    codebox::ConsultaBusqueda b{QStringLiteral("ca ro"), QStringLiteral("DESCRIPCION"), QStringLiteral("IDRubro"),
                                QString(), QStringLiteral("V_TA_Rubros"), QString()};
    // The blank typed between the words becomes a wildcard: "ca ro" turns into '%ca%ro%', tried on
    // both the description and the code column.
    EXPECT_EQ(codebox::sentenciaBusqueda(b),
              QStringLiteral("select top 100 DESCRIPCION,IDRubro from V_TA_Rubros where (DESCRIPCION like '%ca%ro%' "
                             "or IDRubro like '%ca%ro%' )   order by DESCRIPCION"));
    // A typed apostrophe stays inside its literal.
    b.buscar = QStringLiteral("O'Hara");
    EXPECT_TRUE(codebox::sentenciaBusqueda(b).contains(QStringLiteral("like '%O''Hara%'")));

    // This table has a form of its own, found even in lower case. It reads and groups by NOMBRE
    // alone, although b still holds DESCRIPCION and IDRubro.
    b.tabla = QStringLiteral("ma_modelos");
    b.buscar = QStringLiteral("fi");
    EXPECT_EQ(codebox::sentenciaBusqueda(b),
              QStringLiteral("select top 100 NOMBRE from MA_MODELOS where NOMBRE like '%fi%'  GROUP BY NOMBRE "));

    // tabla is still ma_modelos here, so a price list takes precedence over the table and gives
    // the article join. The list number is padded to four, "7" to '   7', and the filter goes
    // after the search condition.
    b.idLista = QStringLiteral("7");
    b.filtro = QStringLiteral("and SUSPENDIDO = 0");
    EXPECT_EQ(codebox::sentenciaBusqueda(b),
              QStringLiteral("select top 100 DESCRIPCION, v_ma_articulos.IDarticulo from v_ma_articulos inner join "
                             "v_ma_precios on v_ma_articulos.idarticulo = v_ma_precios.idarticulo and idlista = '   7'"
                             "   where (v_ma_articulos.idarticulo like '%fi%' or Descripcion like '%fi%')  "
                             "and SUSPENDIDO = 0 order by DESCRIPCION "));
}

TEST(CodeboxSentencias, FormaGuardadaDeUnCodigo) {
    // A number shorter than the width is padded on the left, "7" to "   7", while a code with
    // letters stays as typed. A longer one is cut, "12345" to "1234". Width 0 neither pads nor
    // cuts.
    struct {
        const char* codigo;
        int largo;
        const char* esperado;
    } casos[] = {{"7", 4, "   7"}, {"A7", 4, "A7"}, {" 12", 0, " 12"}, {"12345", 4, "1234"}, {"ABC", 10, "ABC"}};
    for (const auto& c : casos)
        EXPECT_EQ(codebox::FmtLeerCodigo(QString::fromLatin1(c.codigo), c.largo), QString::fromLatin1(c.esperado))
            << c.codigo;
}

TEST(CodeboxSentencias, AltaDescripcionTareasEInputs) {
    const QString d = codebox::descripcionAlta(QStringLiteral("  Caño, 'grueso'  "));
    // The 18 typed characters are padded to 50 first, and only then do the comma and two
    // apostrophes go. Cleaning before padding would give 50.
    EXPECT_EQ(d.size(), 47);   // 50 characters before the three removed
    EXPECT_EQ(d.trimmed(), QStringLiteral("Caño grueso"));
    // The duplicate check reads every description holding the cleaned
    // text's characters in order; the typed wildcards are literal.
    EXPECT_EQ(codebox::sentenciaDuplicado(QStringLiteral("V_TA_Rubros"), QStringLiteral("DESCRIPCION"),
                                          QStringLiteral("  a%, b_' ")),
              QStringLiteral("SELECT DESCRIPCION FROM V_TA_Rubros where DESCRIPCION like '%a%[%]% %b%[_]%' "));
    // Case, outer blanks, commas and apostrophes do not count, so both sides reduce to "ohara
    // s.a.". A blank inside the text does count, as the next check shows.
    EXPECT_TRUE(codebox::detalleRepetido(QStringLiteral(" O'HARA, S.A. "), QStringLiteral("o'hara s.a.")));
    EXPECT_FALSE(codebox::detalleRepetido(QStringLiteral("O Hara"), QStringLiteral("OHara")));

    EXPECT_EQ(codebox::tareaAlta(QStringLiteral("v_ta_rubros")), QStringLiteral("D010301"));
    EXPECT_EQ(codebox::tareaAlta(QStringLiteral("V_MA_MANTENIMIENTOS")), QStringLiteral("D010180"));
    EXPECT_EQ(codebox::tareaAlta(QStringLiteral("V_TA_VENDEDORES")), QStringLiteral("D010160"));
    // A table without a task gives an empty string, not a default code.
    EXPECT_TRUE(codebox::tareaAlta(QStringLiteral("MA_CUENTAS")).isEmpty());
    EXPECT_EQ(codebox::anchoCodigoAlta(QStringLiteral("V_MA_MANTENIMIENTOS")), 25);

    EXPECT_EQ(codebox::sentenciaTarea(QStringLiteral("D010301"), QStringLiteral("D'Angelo")),
              QStringLiteral("SELECT tarea FROM ta_tareas where tarea = 'D010301' and usuario = 'D''Angelo'"));

    // The 29 values follow two keys, the padded motive and the statement's own number, which makes
    // 31 columns.
    const QStringList ventas = codebox::sentenciasInputs(QStringLiteral("V_TA_MotivoVta"), QStringLiteral("   5"),
                                                         QStringList(29, QStringLiteral("x")));
    // Stops the test before the indexes 0 and 7 below could run past the list.
    ASSERT_EQ(ventas.size(), 8);
    EXPECT_TRUE(ventas[0].startsWith(QStringLiteral("INSERT INTO [dbo].[V_TA_Input_Ventas] ( [IdMotivoVta],[CondIva],")));
    EXPECT_TRUE(ventas[7].contains(QStringLiteral(" Values  ( '   5' ,'   8' ,'x'")));
    // The 2 are the brackets of [dbo] and of the table name.
    EXPECT_EQ(ventas[0].count(QLatin1Char('[')), 31 + 2);   // 31 columns and the owner
    // With no values passed, the statements are still complete: the third one ends in an empty
    // literal.
    const QStringList compras = codebox::sentenciasInputs(QStringLiteral("V_TA_MotivoCpra"), QStringLiteral("   5"), {});
    EXPECT_EQ(compras[0].count(QLatin1Char('[')), 32);
    EXPECT_TRUE(compras[2].endsWith(QStringLiteral("  ,''  )")));
}

} // namespace
