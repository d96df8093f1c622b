// The count sheets' statement texts and the personalised layout reader.
#include "counts/diferencia.h"
#include "counts/diseno.h"
#include "counts/sentencias.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using namespace counts;

// Texts are treated differently by field: the free text loses its quotes and outer blanks, while
// the depot is trimmed and has its quotes doubled.
TEST(SentenciasPlanilla, HeaderAndLineWritersKeepTheirFormAndQuoteTexts) {
    EXPECT_EQ(sqlEncabezado(QStringLiteral("V"), 12, QStringLiteral("20240131"), QStringLiteral(" 1 "),
                            QStringLiteral(" Conteo d'O'Hara "), true),
              QStringLiteral("EXEC ABM_InventariosCab  'V', 12,'20240131','1','Conteo dOHara',1,''"));
    // The depot as typed, trimmed: a code typed right-aligned loses its blanks.
    EXPECT_EQ(sqlEncabezado(QStringLiteral("V"), 7, QStringLiteral("20240201"), QStringLiteral("   2"), QString(), false),
              QStringLiteral("EXEC ABM_InventariosCab  'V', 7,'20240201','2','',0,''"));
    // The quote in a code is doubled, not dropped, since dropping it would name another depot.
    EXPECT_EQ(sqlEncabezado(QStringLiteral("V"), 7, QStringLiteral("20240201"), QStringLiteral(" C'N "), QString(), false),
              QStringLiteral("EXEC ABM_InventariosCab  'V', 7,'20240201','C''N','',0,''"));
    // The article keeps its leading blanks, unlike the depot above. The figures arrive as text and
    // go in unquoted, so they must already be valid SQL numbers with a decimal point.
    EXPECT_EQ(sqlDetalle(QStringLiteral("V"), 7, QStringLiteral("  101"), QStringLiteral("U'N"), QStringLiteral("10"),
                         QStringLiteral("12.5"), QStringLiteral("0"), QStringLiteral("3.25")),
              QStringLiteral("EXEC ABM_Inventarios 'V',7,'  101','U''N',10,12.5,0,3.25"));
}

// Sheets merged into the deleted one are reopened by their CONSOLIDADO number, so none is left
// pointing to a sheet that is gone.
TEST(SentenciasPlanilla, SheetDeleteReopensMergedSheetsAndKeepsToItsOwnSettings) {
    const QStringList s = sqlBorraPlanilla(15, QStringLiteral("CAJA'1|CLARA"));
    // Stops the test here if the count is wrong, because the lines below index the list directly.
    ASSERT_EQ(s.size(), 6);
    EXPECT_EQ(s[0], QStringLiteral(" UPDATE PL_CONTARIOSCAB SET CONSOLIDADO = 0, FINALIZADA = 0 WHERE CONSOLIDADO = 15"));
    // The lock row goes only if it is free or held by this owner; another owner's lock stays.
    EXPECT_EQ(s[1], QStringLiteral(" DELETE v_mv_ctrol_cpte WHERE TC='INVE' and SUCURSAL='0000' AND NUMERO= '00000015' "
                                   "AND (USUARIO IS NULL OR USUARIO = '' OR USUARIO = 'CAJA''1|CLARA')"));
    EXPECT_EQ(s[2], QStringLiteral(" DELETE PL_CONTARIOSCAB WHERE IDINVENTARIO =15"));
    EXPECT_EQ(s[3], QStringLiteral(" DELETE PL_CONTARIOS WHERE IDINVENTARIO =15"));
    // The keys are compared whole. A prefix match on PLNV15 would also delete the settings of
    // sheet 150.
    EXPECT_EQ(s[4], QStringLiteral(" DELETE TA_CONFIGURACION WHERE GRUPO = 'DATOS' AND CLAVE = 'PLNV15'"));
    EXPECT_EQ(s[5], QStringLiteral(" DELETE TA_CONFIGURACION WHERE GRUPO = 'DATOS' AND CLAVE = 'PLNV15EI'"));
}

TEST(SentenciasPlanilla, SheetNumbersAreWholePositiveNumbersOnly) {
    // An empty optional means the text is refused. Outer blanks are accepted, while zero,
    // negatives, decimals and trailing text are not. The largest number taken is 2147483647, the
    // top of a signed 32-bit integer; one more is refused rather than wrapped.
    const struct {
        const char* texto;
        std::optional<qint64> numero;
    } casos[] = {{"12", 12},          {"  15 ", 15},      {"0", std::nullopt},        {"-3", std::nullopt},
                 {"1.5", std::nullopt}, {"12a", std::nullopt}, {"1 OR 1=1", std::nullopt}, {"", std::nullopt},
                 {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"99999999999", std::nullopt}};
    for (const auto& c : casos)
        EXPECT_EQ(numeroPlanilla(QString::fromLatin1(c.texto)), c.numero) << c.texto;
    // Locks store the number as eight digits filled with zeros, so 12 must be looked up as
    // 00000012.
    EXPECT_EQ(numeroBloqueo(12), QStringLiteral("00000012"));
}

// A lock is a row inserted with its owner, read back through USUARIO. The owner's name may hold a
// quote, which has to be doubled in each statement that compares or stores it.
TEST(SentenciasPlanilla, LockStatementsNameTheOwnerQuoted) {
    const QString dueno = QStringLiteral("PC1|O'Hara");
    EXPECT_EQ(sqlTomaBloqueo(12, dueno),
              QStringLiteral("INSERT INTO V_MV_CTROL_CPTE (TC,SUCURSAL,NUMERO,LETRA,USUARIO) VALUES('INVE','0000','00000012','X','PC1|O''Hara')"));
    EXPECT_EQ(sqlLeeBloqueo(12),
              QStringLiteral("SELECT USUARIO FROM V_MV_CTROL_CPTE  with(nolock) WHERE TC='INVE' AND SUCURSAL='0000' AND NUMERO='00000012'"));
    // Releasing names no sheet, so it frees all the INVE locks of that owner at once. The rows
    // stay with a null USUARIO, which is why the sheet delete accepts a null owner.
    EXPECT_EQ(sqlLiberaBloqueos(dueno),
              QStringLiteral("UPDATE v_mv_ctrol_cpte SET usuario=NULL WHERE TC='INVE' and usuario='PC1|O''Hara'"));
}

TEST(SentenciasPlanilla, CellStatementsComeFromTheFixedMap) {
    // Writing a count also recomputes the difference in the same statement, so the two cannot
    // drift apart. valorSqlCampo must convert the typed text first, as the value is placed in the
    // statement as it comes.
    EXPECT_EQ(sqlActualizaCelda(QStringLiteral("Conteo1"), valorSqlCampo(QStringLiteral("Conteo1"), QStringLiteral("12")), 57),
              QStringLiteral("UPDATE PL_CONTARIOS SET Conteo1 = 12, diferencia = ") + expresionDiferencia(QStringLiteral("12"))
                  + QStringLiteral(" WHERE ID = 57"));
    // A cost does not enter the difference, so only its own column is set; the decimal comma typed
    // becomes a point.
    EXPECT_EQ(sqlActualizaCelda(QStringLiteral("Costo"), valorSqlCampo(QStringLiteral("Costo"), QStringLiteral("3,5")), 9),
              QStringLiteral("UPDATE PL_CONTARIOS SET Costo = 3.5 WHERE ID = 9"));
    // Counts are read in the workstation's locale; an empty count is 0.
    EXPECT_EQ(valorSqlCampo(QStringLiteral("conteo2"), QStringLiteral("12,5")), QStringLiteral("12.5"));
    EXPECT_EQ(valorSqlCampo(QStringLiteral("Conteo1"), QString()), QStringLiteral("0"));
    // An empty text field becomes NULL, where an empty count becomes 0.
    EXPECT_EQ(valorSqlCampo(QStringLiteral("Descripcion"), QString()), QStringLiteral("NULL"));
    // Article codes are right-aligned to 25 characters: 22 blanks and the three of 101.
    EXPECT_EQ(valorSqlCampo(QStringLiteral("IdArticulo"), QStringLiteral("101")),
              QStringLiteral("'") + QString(22, QLatin1Char(' ')) + QStringLiteral("101'"));
    EXPECT_EQ(valorSqlCampo(QStringLiteral("CodigoBarra"), QStringLiteral("7'9")), QStringLiteral("'7''9'"));
    // ID picks the row to update, so it yields no value and is not writable.
    EXPECT_TRUE(valorSqlCampo(QStringLiteral("ID"), QStringLiteral("5")).isEmpty());
    EXPECT_FALSE(campoGrabable(QStringLiteral("ID")));
    // Having an SQL value is not enough to be written: Descripcion converts to NULL above, yet it
    // is refused here.
    EXPECT_FALSE(campoGrabable(QStringLiteral("Descripcion")));
    EXPECT_FALSE(campoGrabable(QString()));
    // Accepted in lower case as well as in the spelling the column map uses.
    EXPECT_TRUE(campoGrabable(QStringLiteral("conteo1")));
    // The position in the list is the grid column. Columns 0, 3 and 12 have no field behind them,
    // so an empty name is expected there.
    const QStringList campos{QString(), QStringLiteral("IdArticulo"), QStringLiteral("Descripcion"), QString(),
                             QStringLiteral("Stock"), QStringLiteral("Conteo1"), QStringLiteral("Conteo2"),
                             QStringLiteral("Diferencia"), QStringLiteral("ID"), QStringLiteral("CodigoBarra"),
                             QStringLiteral("IdFamilia"), QStringLiteral("Costo"), QString()};
    for (int c = 0; c < campos.size(); ++c)
        EXPECT_EQ(campoDeColumna(c), campos[c]) << c;
}

TEST(SentenciasPlanilla, StockQueries) {
    const QString a = QStringLiteral("A1");
    EXPECT_EQ(sqlStockActual(a, QStringLiteral("UN"), QStringLiteral("   1"), false, false),
              QStringLiteral("SELECT STOCK AS STOCK FROM STK_SALDOS_UNIDADES WHERE IDARTICULO = 'A1' AND EQUIVALENCIA = 'UN' AND IDDEPOSITO = '   1'"));
    // The first flag asks for all depots: the depot condition disappears and the balances are
    // summed.
    EXPECT_EQ(sqlStockActual(a, QStringLiteral("UN"), QString(), true, false),
              QStringLiteral("SELECT SUM(STOCK) AS STOCK  FROM STK_SALDOS_UNIDADES WHERE IDARTICULO = 'A1' AND EQUIVALENCIA = 'UN' "));
    // The second flag switches to the units table and takes precedence over the first. The unit
    // condition goes, but the depot is still compared, even when blank.
    EXPECT_EQ(sqlStockActual(a, QStringLiteral("UN"), QStringLiteral("    "), true, true),
              QStringLiteral("SELECT CantidadUd AS STOCK FROM STK_STOCK_UDKG WHERE IDARTICULO = 'A1' AND IDDEPOSITO = '    '"));
    // The limit is the day after, 2024-02-01, so movements at any hour of 31 January are in.
    // Annulled ones are left out.
    EXPECT_EQ(sqlStockAFecha(a, QStringLiteral("   1"), QDate(2024, 1, 31)),
              QStringLiteral("SELECT SUM(CANTIDADUD) AS STOCK FROM V_MV_STOCK  with(nolock) WHERE IDARTICULO='A1' AND IDDEPOSITO='   1' AND FECHA<{d '2024-02-01'} AND ANULADO=0"));
    // The form that takes a unit adds just the IDUNIDADBASE condition; the shorter form sums over
    // all units.
    EXPECT_EQ(sqlStockAFecha(a, QStringLiteral("UN"), QStringLiteral("   1"), QDate(2024, 1, 31)),
              QStringLiteral("SELECT SUM(CANTIDADUD) AS STOCK FROM V_MV_STOCK  with(nolock) WHERE IDARTICULO='A1' AND IDDEPOSITO='   1' AND FECHA<{d '2024-02-01'} AND ANULADO=0 AND IDUNIDADBASE='UN'"));
}

// A blank setting counts as no saved layout: the nine fields are all on, in positions '1' to '9'.
TEST(DisenoInterfazPlanilla, DefaultsWhenNoLayoutIsSaved) {
    const DisenoInterfaz d = LeeDisenoInterfaz(QStringLiteral(" "));
    EXPECT_FALSE(d.guardado);
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(d.campos[size_t(i)]);
        EXPECT_EQ(d.posiciones[size_t(i)], QChar(u'1' + i));
    }
    EXPECT_TRUE(d.tipoDatos[1]);
    EXPECT_EQ(d.calificador, 2);
}

TEST(DisenoInterfazPlanilla, ReadsSeparatorAndEveryWidth) {
    // The fixed part is 25 characters: nine pairs of field flag and position, then groups of 2, 3,
    // 1 and 1. The pair 23 therefore gives the second field position 3, and 00 turns the third
    // off.
    const QString fijo = QStringLiteral("112300000000000000") + QStringLiteral("10") + QStringLiteral("010") + QStringLiteral("1")
                         + QStringLiteral("2");
    // What follows the fixed part is split at the bars: first the separator, then eight widths, so
    // ";;" is the separator and 4 the first width.
    DisenoInterfaz d = LeeDisenoInterfaz(fijo + QStringLiteral(";;|4|25|40|4|10|10|10|10"));
    ASSERT_TRUE(d.valido);
    EXPECT_TRUE(d.campos[0]);
    EXPECT_EQ(d.posiciones[0], QLatin1Char('1'));
    EXPECT_EQ(d.posiciones[1], QLatin1Char('3'));
    EXPECT_FALSE(d.campos[2]);
    EXPECT_TRUE(d.tipoDatos[0]);
    EXPECT_TRUE(d.separadores[1]);
    EXPECT_TRUE(d.otroSeparador);
    EXPECT_EQ(d.separador, QStringLiteral(";;"));
    EXPECT_EQ(d.anchos[0], QStringLiteral("4"));
    EXPECT_EQ(d.anchos[7], QStringLiteral("10"));
    // An empty separator still has its bar, so the widths do not shift and the eighth is still the
    // last one.
    d = LeeDisenoInterfaz(fijo + QStringLiteral("|1|2|3|4|5|6|7|8"));
    EXPECT_TRUE(d.separador.isEmpty());
    EXPECT_EQ(d.anchos[7], QStringLiteral("8"));
    // Three characters cannot fill the fixed part, so the layout is reported as not valid.
    EXPECT_FALSE(LeeDisenoInterfaz(QStringLiteral("11x")).valido);
}

} // namespace
