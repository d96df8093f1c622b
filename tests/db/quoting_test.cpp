/*
 * Pins down the exact SQL text that the quoting helpers make from values, dates and key lookups.
 * Most tests walk a table of inputs and expected texts and compare whole strings, so even a
 * doubled blank in a statement counts. The pieces build on one another: a value becomes a literal,
 * the field type code decides the form of that literal, and the lookup builders set it in a
 * SELECT. Statements are built and compared here, with no database involved.
 */
#include "db/quoting.h"
#include "support/helpers.h"

#include "platform/core/vberror.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace db;

// The tipo argument picks the form: an apostrophe asks for quoted text, "@" for a number that
// falls back to 0, and "#" for a value written without text quotes. Dates come out as {d ...} or
// {ts ...} under both the apostrophe and "#".
TEST(Quoting, SqlValueOfEachKind) {
    // Null and a default-constructed value must stay apart. Under the apostrophe null gives the
    // bare word NULL but empty gives two quotes; under "#" null gives NULL but empty gives no text
    // at all. Only "@" brings both to 0.
    const vb::Value null = vb::Value::null();
    const vb::Value empty;
    // With "@", text is read with a decimal comma, so "1.234,5" loses its thousands dot and gives
    // 1234.5. Numbers keep at most four decimals, 1.23456 becoming 1.2346, and raw currency units
    // are ten-thousandths, so 12345 is 1.2345. Milliseconds appear in a timestamp when there are
    // some, as in .250.
    struct Case {
        vb::Value value;
        const char* tipo;
        const char* expected;
    } cases[] = {
        {"O'Hara", "'", "'O''Hara'"},
        {"'; DROP TABLE T --", "'", "'''; DROP TABLE T --'"},
        {"", "'", "''"},
        {empty, "'", "''"},
        {null, "'", "NULL"},
        {null, "#", "NULL"},
        {empty, "#", ""},
        {null, "@", "0"},
        {empty, "@", "0"},
        {"", "@", "0"},
        {"1234,50", "@", "1234.5"},
        {"1.234,5", "@", "1234.5"},
        {"-0,25", "@", "-0.25"},
        {"abc", "@", "0"},
        {12.5, "@", "12.5"},
        {-3, "@", "-3"},
        {1.23456, "@", "1.2346"},
        {vb::Currency::fromRaw(12345), "@", "1.2345"},
        {12.5, "'", "'12,5'"},
        {QDate(2024, 3, 5), "'", "{d '2024-03-05'}"},
        {QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)), "'", "{ts '2024-03-05 10:20:30'}"},
        {QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30, 250)), "#", "{ts '2024-03-05 10:20:30.250'}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " with " + c.tipo);
        EXPECT_EQ(SQLValue(c.value, QString::fromUtf8(c.tipo)), QString::fromUtf8(c.expected));
    }
    // Without a tipo the value is quoted as text, the same as passing the apostrophe.
    EXPECT_EQ(SQLValue("x"), "'x'");
}

TEST(Quoting, NumberTextOfWholeNumbersIsTheGeneralForm) {
    // Whole numbers take a shorter way; every one is written as the
    // general 15-digit form writes it, up to where that form turns to an
    // exponent.
    for (double v : {1.0, -1.0, 3.0, -3.0, 7.0, 10.0, 100.0, 123456789.0, -2147483648.0, 4294967296.0,
                     999999999999999.0, -999999999999999.0, 1e15, -1e15, 1e16, 123456789012345678.0, 1e300, -0.0, 0.5,
                     2.5, -0.25, 1e-7, 12.3456, 0.1 + 0.2}) {
        SCOPED_TRACE(v);
        // Negative zero compares equal to 0.0, so it is expected as a plain 0 with no sign.
        // Upper-casing is needed because Qt writes the exponent with a small e.
        EXPECT_EQ(db::sqlNumberText(v), v == 0.0 ? QStringLiteral("0") : QString::number(v, 'g', 15).toUpper());
    }
    // These two spell out the turning point without relying on QString::number: fifteen nines
    // still fit in 15 digits, while 1e15 needs sixteen and goes to exponent form.
    EXPECT_EQ(db::sqlNumberText(999999999999999.0), QStringLiteral("999999999999999"));
    EXPECT_EQ(db::sqlNumberText(1e15), QStringLiteral("1E+15"));
}

// With an empty tipo or "#" nothing encloses the text, so it must itself be a number with a
// decimal point. Accepted text is copied as it came: " -1.5E3 " keeps its blanks and its exponent.
TEST(Quoting, UnquotedKindsWriteNumbersOnly) {
    const vb::Value empty;
    struct Case {
        vb::Value value;
        const char* tipo;
        const char* expected;
    } written[] = {
        {"12", "", "12"},
        {" -1.5E3 ", "#", " -1.5E3 "},
        {".5", "", ".5"},
        {12.5, "", "12.5"},                 // a number value takes '.' whatever the locale
        {vb::Currency::fromRaw(12345), "", "1.2345"},
        {empty, "", ""},
    };
    for (const Case& c : written) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(SQLValue(c.value, QString::fromUtf8(c.tipo)), QString::fromUtf8(c.expected));
    }
    // Text that is no number would be SQL of its own: refused, never written.
    const vb::Value refused[] = {QStringLiteral("abc"), QStringLiteral("1; DELETE FROM MA_ARTICULOS"),
                                 QStringLiteral("1 OR 1=1"), QStringLiteral("12,5"), QStringLiteral("0x10"),
                                 QStringLiteral("1--"), QStringLiteral("1\n"), QString(QChar(0x0661)),
                                 vb::Value(true)};
    // Near misses count as much as whole statements: a decimal comma, a hexadecimal form, a
    // trailing line feed, and a non-ASCII digit that a Unicode digit test would accept. A Boolean
    // is refused too, although it is not text.
    for (const vb::Value& v : refused) {
        SCOPED_TRACE(v.text().toStdString());
        // Error 13 is the Visual Basic type mismatch. Both unquoted forms are tried, since each
        // must refuse the same values.
        EXPECT_EQ(testsupport::errorOf([&] { SQLValue(v, QStringLiteral("#")); }), 13);
        EXPECT_EQ(testsupport::errorOf([&] { SQLValue(v, QString()); }), 13);
    }
}

// Day comes before month unless the year leads, so 05/03/2024 is 5 March, and the two-digit year
// 24 is read as 2024. A time in the text switches the literal from {d} to {ts}, with missing
// seconds written as 00.
TEST(Quoting, DatesReadFromStatements) {
    EXPECT_EQ(sqlDateLiteral(*readDateText("2024-03-05")), "{d '2024-03-05'}");
    EXPECT_EQ(sqlDateLiteral(*readDateText("05/03/2024 7:05")), "{ts '2024-03-05 07:05:00'}");
    EXPECT_EQ(sqlDateLiteral(*readDateText("5-3-24")), "{d '2024-03-05'}");
    // A time alone, a partial date, a day the calendar lacks and a complete date with a letter
    // after it all give an empty optional. The whole text has to be a date, not just its
    // beginning.
    for (const char* notDate : {"10:30", "1.2.10", "31/02/2024", "2024", "05/03", "abc", "5/3/2024x"}) {
        SCOPED_TRACE(notDate);
        EXPECT_FALSE(readDateText(QString::fromUtf8(notDate)).has_value());
    }
}

TEST(Quoting, FieldTypePredicates) {
    const int dates[] = {7, 64, 133, 134, 135, 137};
    const int texts[] = {8, 129, 130, 200, 201, 202, 203};
    const int numbers[] = {2, 3, 4, 5, 14, 16, 17, 18, 19, 20, 21, 131};
    // Sweeping the whole range, rather than just the listed codes, also catches a predicate that
    // says yes to a code it should not know.
    for (int t = 0; t <= 210; ++t) {
        SCOPED_TRACE(t);
        const bool isDate = std::find(std::begin(dates), std::end(dates), t) != std::end(dates);
        const bool isText = std::find(std::begin(texts), std::end(texts), t) != std::end(texts);
        const bool isNumber = std::find(std::begin(numbers), std::end(numbers), t) != std::end(numbers);
        EXPECT_EQ(adodate(t), isDate);
        EXPECT_EQ(ADOText(t), isText);
        EXPECT_EQ(ADONumeric(t), isNumber);
        // Codes 6 and 11 stand in none of the three lists, so currency and Boolean fields must
        // also answer no to ADONumeric.
        EXPECT_EQ(ADOCurrency(t), t == 6);
        EXPECT_EQ(ADOBoolean(t), t == 11);
        EXPECT_EQ(ADOComilla(t), (isDate || isText) ? "'" : "");
    }
}

// An extra condition replaces the key comparison in the ExisteEnTabla builders but is joined to it
// with AND in DatosTablaSql. Trimming differs as well: ExisteEnTablaSql trims column and value,
// ExisteEnTablaSTSql neither, and ExisteEnTablaSSSql the column alone, so 'ANA ' keeps its blank.
TEST(Quoting, KeyLookupTexts) {
    // The type code after the column name defaults to text. Types 3, 4 and 5 take the number the
    // text begins with, so "12abc" gives 12 and "abc" gives 0. Type 2 instead needs the whole text
    // to be a number and otherwise quotes it, as with '1 OR 1=1'.
    struct Case {
        QString built;
        const char* expected;
    } cases[] = {
        {ExisteEnTablaSql("v_ta_unidadNegocio", "   1", "codigo"),
         "SELECT TOP 1  * FROM v_ta_unidadNegocio with(nolock)  WHERE LTRIM(RTRIM(codigo)) ='1'"},
        {ExisteEnTablaSTSql("v_ta_unidadNegocio", "   1", "codigo"),
         "SELECT * FROM v_ta_unidadNegocio with(nolock)   WHERE codigo ='   1'"},
        {ExisteEnTablaSql("v_ta_unidadNegocio", "x", "codigo", 8, "Activo = 1"),
         "SELECT TOP 1 * FROM v_ta_unidadNegocio with(nolock)  WHERE Activo = 1"},
        {ExisteEnTablaSql("T", "x", "codigo", 8, "A INNER JOIN B ON A.X = B.X where B.Y = 1"),
         "SELECT TOP 1 * FROM T with(nolock)  A INNER JOIN B ON A.X = B.X where B.Y = 1"},
        {ExisteEnTablaSTSql("T", "x", "c", 8, "Activo = 1"),
         "SELECT * FROM T with(nolock)   WHERE Activo = 1"},
        {DatosTablaSql("ta_usuarios", "ANA", "nombre"),
         "SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='ANA' "},
        {DatosTablaSql("ta_usuarios", "ANA", "nombre", 8, "Activo = 1"),
         "SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='ANA'  AND Activo = 1"},
        {DatosTablaSql("ta_usuarios", " ANA ", "nombre", 8, "  ", false),
         "SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE nombre =' ANA '   "},
        {DatosTablaSql("T", "12abc", "Id", 3), "SELECT TOP 1 * FROM T with(nolock)  WHERE Id = 12"},
        {ExisteEnTablaSSSql("TA_USUARIOS", "ANA ", "nombre"),
         "SELECT * FROM TA_USUARIOS  with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='ANA '"},
        {ExisteEnTablaSSSql("T", "", "c", 8, " WHERE X = 1"), "SELECT * FROM T with(nolock)    WHERE X = 1"},
        {ExisteEnTablaSSSql("T", "", "c", 8, "X = 1"), "SELECT * FROM T with(nolock)   WHERE X = 1"},
        // A condition that begins with its own WHERE does not get a second one.
        {ExisteEnTablaSSSql("T", "", "c", 8, "WHERE X = 1"), "SELECT * FROM T with(nolock)   WHERE X = 1"},
        {ExisteEnTablaSql("T", "", "c", 8, "WHERE X = 1"), "SELECT TOP 1 * FROM T with(nolock)  WHERE X = 1"},
        // Values from windows are quoted, never SQL of their own.
        {ExisteEnTablaSql("T", "O'Hara", "nombre"),
         "SELECT TOP 1  * FROM T with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='O''Hara'"},
        {ExisteEnTablaSTSql("T", "x' OR '1'='1", "c"), "SELECT * FROM T with(nolock)   WHERE c ='x'' OR ''1''=''1'"},
        {DatosTablaSql("T", "' OR 1=1 --", "c", 8, "", false),
         "SELECT TOP 1 * FROM T with(nolock)  WHERE c =''' OR 1=1 --' "},
        {ExisteEnTablaSql("T", "5", "c", 2), "SELECT TOP 1 * FROM T with(nolock)  WHERE c = 5"},
        {ExisteEnTablaSql("T", "1 OR 1=1", "c", 2), "SELECT TOP 1 * FROM T with(nolock)  WHERE c = '1 OR 1=1'"},
        {ExisteEnTablaSTSql("T", "-2.5", "c", 11), "SELECT * FROM T with(nolock)   WHERE c = -2.5"},
        // Dates, whatever way the caller wrote them.
        {ExisteEnTablaSql("T", " 05/03/2024 ", "F", 7), "SELECT TOP 1 * FROM T with(nolock)  WHERE F = {d '2024-03-05'} "},
        {ExisteEnTablaSTSql("T", "'2024-03-05 10:00'", "F", 7),
         "SELECT * FROM T with(nolock)   WHERE F = {ts '2024-03-05 10:00:00'} "},
        {DatosTablaSql("T", "#05/03/2024#", "F", 7, "A = 1"),
         "SELECT TOP 1 * FROM T with(nolock)  WHERE F = {d '2024-03-05'}  AND A = 1"},
        {ExisteEnTablaSSSql("T", "{d '2024-03-05'}", "F", 7), "SELECT * FROM T  with(nolock)  WHERE F = {d '2024-03-05'} "},
        {ExisteEnTablaSql("T", "'20240305'", "F", 7), "SELECT TOP 1 * FROM T with(nolock)  WHERE F = {d '2024-03-05'} "},
        // Number keys: the number the text begins with, with a decimal point.
        {ExisteEnTablaSql("T", "12abc", "Id", 3), "SELECT TOP 1 * FROM T with(nolock)  WHERE Id = 12"},
        {ExisteEnTablaSql("T", "abc", "Id", 5), "SELECT TOP 1 * FROM T with(nolock)  WHERE Id = 0"},
        {ExisteEnTablaSTSql("T", " 1.5 kg", "Id", 4), "SELECT * FROM T with(nolock)   WHERE Id = 1.5"},
        {ExisteEnTablaSSSql("T", "-7", "Id", 3), "SELECT * FROM T  with(nolock)  WHERE Id = -7"},
        // Greatest and smallest values.
        {BuscaMaximoSql("PL_CONTARIOS", "Numero"), "SELECT MAX(Numero) AS MAYOR FROM PL_CONTARIOS"},
        {BuscaMaximoSql("PL_CONTARIOS", "Numero", "   "), "SELECT MAX(Numero) AS MAYOR FROM PL_CONTARIOS"},
        {BuscaMaximoSql("PL_CONTARIOS", "Numero", "  IdDeposito = 3 "),
         "SELECT MAX(Numero) AS MAYOR FROM PL_CONTARIOS WHERE IdDeposito = 3"},
        {BuscaMinimoSql("T", "F"), "SELECT MIN(F) AS MENOR FROM T  with(nolock) "},
        {BuscaMinimoSql("T", "F", " A = 1 "), "SELECT MIN(F) AS MENOR FROM T  with(nolock)  WHERE A = 1"},
        {BuscaUltimoCodigoSql("V_MA_ARTICULOS", "IdArticulo", "   "),
         "SELECT MAX(IdArticulo) AS MAYOR FROM V_MA_ARTICULOS"},
        {BuscaUltimoCodigoSql("V_MA_ARTICULOS", "IdArticulo", " x = 1"),
         "SELECT MAX(IdArticulo) AS MAYOR FROM V_MA_ARTICULOS WHERE  x = 1"},
    };
    // For the greatest and smallest values, a condition of blanks must add no WHERE.
    // BuscaMaximoSql and BuscaMinimoSql trim the condition, while BuscaUltimoCodigoSql keeps its
    // leading blank, hence the two blanks after WHERE in the last case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.built, QString::fromUtf8(c.expected));
    }
}

TEST(Quoting, DateKeyThatIsNoDateIsRefused) {
    // A number key falls back to 0 when unreadable, but a date key has no fallback. Even
    // GETDATE(), which the server would understand, is refused because it is not a date text.
    for (const char* value : {"x' OR 1=1 --", "GETDATE()", "", "31/02/2024"}) {
        SCOPED_TRACE(value);
        try {
            // The returned text is ignored because only the raise matters; FAIL ends the test at
            // the first value that gets through.
            ExisteEnTablaSql("T", QString::fromUtf8(value), "F", 7);
            FAIL();
        } catch (const core::VbError& e) {
            EXPECT_EQ(e.number(), core::err::TypeMismatch);
            EXPECT_EQ(e.description(), QStringLiteral("El valor \"%1\" no es una fecha válida.")
                                           .arg(QString::fromUtf8(value)));
        }
    }
}

// The second argument is the field type, which decides what null turns into: 0.0 for type 0, empty
// text for the date type 7. MAX and MIN give null when no row matches.
TEST(Quoting, GreatestAndSmallestValues) {
    EXPECT_EQ(extremeValue(vb::Value::null(), 0), vb::Value(0.0));
    EXPECT_EQ(extremeValue(vb::Value::null(), 7), vb::Value(QString()));
    EXPECT_EQ(extremeValue(vb::Value(QDate(2024, 3, 5)), 7), vb::Value(QDate(2024, 3, 5)));
    // Codes are stored right-aligned with leading blanks.
    EXPECT_EQ(extremeValue(vb::Value("   120"), 8), vb::Value(120.0));
    // An integer comes back as a double, like the code text above, so both compare against
    // floating values.
    EXPECT_EQ(extremeValue(vb::Value(41), 3), vb::Value(41.0));
}
