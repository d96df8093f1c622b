// The suite's own tables keep their types as the server would on every
// engine: bit columns read and write as Booleans, number columns refuse text
// that is no number with the server's conversion error, and a text with a NUL
// character is refused instead of cut short or left running.
#include "ado_fixture.h"

#include "schema/schema.h"

using adotest::expectError;
using namespace ado;

namespace {

// Builds the suite's schema on the engine under test and seeds one article, A1, and one count row
// with CONTEO1 = 3. The tests below rely on these exact values and on there being one row in each
// table.
class EngineTypes : public adotest::AdoFixture {
protected:
    void SetUp() override {
        AdoFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the code below would go on with a connection that may not be ready.
        if (IsSkipped() || HasFatalFailure()) return;
        QSqlDatabase db = cn_.database();
        QString why;
        ASSERT_TRUE(schema::create(db, GetParam(), &why)) << why.toStdString();
        cn_.Execute(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, COSTO, SUSPENDIDO) "
                                   "VALUES ('A1', 'Tornillo', 10, 0)"));
        // FINALIZADA is not given here, so its later reading as False also checks the column's
        // default.
        cn_.Execute(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, CONTEO1) VALUES (1, 'A1', 3)"));
    }

    // Native number of the first error in the connection's collection, or 0 when it is empty.
    // Errors from earlier statements would be read too, so the tests clear the collection before
    // each statement.
    long nativeError() const { return cn_.Errors().Count() ? cn_.Errors().Item(0).NativeError() : 0; }
};

// Checks both the type the field declares and the type of the value it returns, since either could
// come back as a plain number.
TEST_P(EngineTypes, BitColumnsAreBooleansReadAndWritten) {
    // Read through the table, a view and a query of the program's own dialect.
    for (const char* sql : {"SELECT SUSPENDIDO FROM V_MA_ARTICULOS", "SELECT FINALIZADA FROM PL_CONTARIOS",
                            "SELECT SUSPENDIDO FROM STK_MA_ARTICULOS WHERE IDARTICULO = 'A1'"}) {
        SCOPED_TRACE(sql);
        Recordset rs = cn_.Execute(QString::fromLatin1(sql));
        // Fatal, because without a row there is no field value to read below.
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.Fields(0).Type(), adBoolean);
        const vb::Value v = rs.Fields(0).Value();
        EXPECT_TRUE(v.isBoolean()) << v.text().toStdString();
        EXPECT_FALSE(v.toBool());
    }
    // Written as a Boolean through an updatable recordset and as the
    // program's 1 in a statement, read back as True.
    Recordset rs;
    // The dynamic cursor with optimistic locking lets the row be edited; the new value goes to the
    // table with Update.
    rs.Open(QStringLiteral("SELECT * FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'"), cn_, adOpenDynamic, adLockOptimistic);
    rs.Fields(QStringLiteral("SUSPENDIDO")).setValue(vb::Value(true));
    rs.Update();
    rs.Close();
    // Comparing with 1 in SQL shows how True was stored: kept as Visual Basic's -1, the row would
    // not match and the count would be 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 1")).toDouble(), 1.0);
    cn_.Execute(QStringLiteral("UPDATE PL_CONTARIOS SET FINALIZADA = 1"));
    const vb::Value fin = scalar(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOS"));
    EXPECT_TRUE(fin.isBoolean());
    EXPECT_TRUE(fin.toBool());
}

// The rows run in order on the same data, so each expected sum includes the effect of the
// statements before it.
TEST_P(EngineTypes, NumberColumnsRefuseTextThatIsNoNumber) {
    struct Case {
        const char* sql;
        bool taken;
        double sum;   // SUM(CONTEO1) afterwards
    };
    // The sum stays at 3 through the refused rows, goes to 12.5 and then to 42, and remains 42
    // after the last one, which touches only the other table. '12,5' is refused because a decimal
    // comma does not make a number here.
    const Case cases[] = {
        {"UPDATE PL_CONTARIOS SET CONTEO1 = 'abc'", false, 3},
        {"UPDATE PL_CONTARIOS SET CONTEO1 = '12,5'", false, 3},
        {"UPDATE PL_CONTARIOS SET CONTEO1 = ''", false, 3},
        {"UPDATE PL_CONTARIOS SET COSTO = 'caro'", false, 3},
        {"UPDATE V_MA_ARTICULOS SET COSTO = 'caro'", false, 3},
        {"INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, CONTEO1) VALUES ('uno', 'A2', 1)", false, 3},
        {"INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, CONTEO1) VALUES (2, 'A2', 'x1')", false, 3},
        // Well-formed numbers written as text are converted, as the server does.
        {"UPDATE PL_CONTARIOS SET CONTEO1 = '12.5'", true, 12.5},
        {"UPDATE PL_CONTARIOS SET CONTEO1 = ' 42'", true, 42},
        {"UPDATE V_MA_ARTICULOS SET COSTO = '7.25'", true, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Empties the collection so that the native number read below belongs to this statement.
        cn_.Errors().Clear();
        if (c.taken) {
            EXPECT_NO_THROW(cn_.Execute(QString::fromLatin1(c.sql)));
        } else {
            const core::VbError e =
                expectError(core::hresult(0x80040E07), [&] { cn_.Execute(QString::fromLatin1(c.sql)); });
            EXPECT_EQ(nativeError(), 245) << e.description().toStdString();
        }
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SUM(CONTEO1) FROM PL_CONTARIOS")).toDouble(), c.sum);
        // Still one row, which shows that the two refused INSERTs left nothing behind.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")).toDouble(), 1.0);
    }
    // The cost began at 10; 7.25 shows that the text was stored as a number and read back as
    // currency.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COSTO FROM V_MA_ARTICULOS")).toCurrency().toString(), QStringLiteral("7.25"));
}

TEST_P(EngineTypes, TextWithANulCharacterIsRefusedNotRun) {
    const QChar nul(0);
    struct Case {
        // A QString because it carries its own length; a plain C string would end at the NUL and
        // the case would lose what it tests.
        QString sql;
        const char* says;
    };
    // The message depends on where the NUL lies: inside a quoted value it speaks of that value,
    // elsewhere of the statement. The second row has more SQL after the NUL, which must be neither
    // run nor silently dropped.
    const Case cases[] = {
        {QStringLiteral("SELECT 1") + nul, "La sentencia contiene un carácter nulo"},
        {QStringLiteral("SELECT 1") + nul + QStringLiteral("; SELECT 2"), "La sentencia contiene un carácter nulo"},
        {QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 9") + nul, "La sentencia contiene un carácter nulo"},
        {QStringLiteral("UPDATE V_MA_ARTICULOS SET DESCRIPCION = 'Tor") + nul + QStringLiteral("nillo largo'"),
         "Un valor entre comillas de la sentencia contiene un carácter nulo"},
    };
    for (const Case& c : cases) {
        // Traces the expected message instead of the statement, which has a NUL in it.
        SCOPED_TRACE(c.says);
        cn_.Errors().Clear();
        const core::VbError e = expectError(hr::ErrorsInCommand, [&] { cn_.Execute(c.sql); });
        EXPECT_EQ(nativeError(), native::Syntax);
        EXPECT_TRUE(e.description().startsWith(QString::fromUtf8(c.says))) << e.description().toStdString();
    }
    // The seeded values are intact, so neither UPDATE ran: the first would have left 9, and the
    // second a changed description.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS")).toDouble(), 3.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT DESCRIPCION FROM V_MA_ARTICULOS")).toString(), QStringLiteral("Tornillo"));
}

ADO_ON_ENGINES(EngineTypes);

} // namespace
