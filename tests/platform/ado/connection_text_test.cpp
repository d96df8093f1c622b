/*
 * Exercises the reading of ADO connection strings and, at the end, the search for a query's single
 * table. One call turns the text into named fields, another into a list of pairs with their
 * offsets in the original text, and a third gives the text back without its password. The strict
 * reading throws a VbError on malformed input, while the lenient one returns what it could split.
 * A password can spill into later pieces, so several cases check that neither errors nor reported
 * text show it.
 */
#include "platform/ado/connection_text.h"
#include "platform/ado/errors.h"

#include <gtest/gtest.h>

using namespace ado;

namespace {

// Keys match whatever their case and the blanks around them, and several spellings feed one field:
// Server, Data Source and Address all give the server, Database and Initial Catalog the database.
TEST(ConnectionText, ReadsTheProgramsTexts) {
    struct Case {
        const char* text;
        const char* provider;
        const char* server;
        const char* database;
        const char* user;
        const char* password;
        // -1 is expected when the text gives no timeout.
        int timeout;
    };
    // In the second row "pwd=;;Connect Timeout=5" gives an empty password, the empty piece between
    // the two semicolons is passed over, and the timeout is still read as 5.
    const Case cases[] = {
        {"PROVIDER=SQLOLEDB;Server=srv;Database =empresa;UId=empresa;Pwd=empresa;Connect Timeout=5;", "SQLOLEDB",
         "srv", "empresa", "empresa", "empresa", 5},
        // The silent reopen appends its timeout after the caller's text.
        {"provider=sqloledb; server = srv ;  DATABASE  =  Gestion ;uid=ana;pwd=;;Connect Timeout=5", "sqloledb", "srv",
         "Gestion", "ana", "", 5},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=tiger;", "OraOLEDB.Oracle.1", "ORCL", "",
         "scott", "tiger", -1},
        {"Initial Catalog=b;Address=h,1433;User=u;Password=p", "", "h,1433", "b", "u", "p", -1},
        // Quoted values may hold ';', '=' and the other quote; a doubled quote is one.
        {"Server=s;Pwd=\"a;b=c\";Database=d", "", "s", "d", "", "a;b=c", -1},
        {"Server=s;Pwd='it''s;x';UId=\"say \"\"hi\"\"\"", "", "s", "", "say \"hi\"", "it's;x", -1},
        {"Pwd=\"  keeps blanks  \" ;Server=s", "", "s", "", "", "  keeps blanks  ", -1},
        // A key given twice keeps its last value.
        {"Server=a;Server=b", "", "b", "", "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectionText t = parseConnectionText(QString::fromUtf8(c.text));
        EXPECT_EQ(t.provider, QString::fromUtf8(c.provider));
        EXPECT_EQ(t.server, QString::fromUtf8(c.server));
        EXPECT_EQ(t.database, QString::fromUtf8(c.database));
        EXPECT_EQ(t.user, QString::fromUtf8(c.user));
        EXPECT_EQ(t.password, QString::fromUtf8(c.password));
        EXPECT_EQ(t.connectTimeout, c.timeout);
    }
    // A key with no field of its own is kept in others, found here in lower case although the text
    // writes "App".
    EXPECT_EQ(parseConnectionText(QStringLiteral("Server=s;App=Contarios;")).others.value(QStringLiteral("app")),
              QStringLiteral("Contarios"));
}

TEST(ConnectionText, RefusesMalformedTexts) {
    // In order: a quote left open, a piece without '=', an empty key, text after a closing quote,
    // and a timeout that is no number.
    for (const char* text : {"Server=s;Pwd=\"open;Database=d", "Server=s;nonsense;Database=d", "=x", "Pwd=\"a\"b;",
                             "Connect Timeout=soon"}) {
        SCOPED_TRACE(text);
        try {
            parseConnectionText(QString::fromUtf8(text));
            // Reached only if the parser returns normally, so a text taken by mistake fails the
            // test instead of passing unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const core::VbError& e) {
            EXPECT_EQ(e.number(), aderr::ArgumentsWrong);
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Texto de conexión no válido")));
        }
    }
}

TEST(ConnectionText, ErrorsNeverRepeatWhatFollowsAPassword) {
    // An unquoted password that holds ';' runs on into pieces of its own;
    // the message must not show them.
    struct Case {
        const char* text;
        // Fragment of the spilled password that the error description must not contain.
        const char* secret;
    } cases[] = {
        {"Server=s;Pwd=ab;cd;", "cd"},
        {"Server=s;Password=ab;c'd;", "c'd"},
        {"Pwd=ab;cd=\"ef;", "cd"},
        {"Pwd=a;b\"c=\"d\"e;", "b\"c"},
        {"Pwd=ab;Connect Timeout=cd;", "cd"},
        {"Pwd=ab;;cd;Server=s", "cd"},
    };
    // In "Pwd=ab;cd;" the piece that fails is "cd", which may be the rest of the password "ab;cd".
    // The other rows put the fragment in a key, beside a stray quote, in a timeout's value and
    // after an empty piece.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseConnectionText(QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const core::VbError& e) {
            EXPECT_EQ(e.number(), aderr::ArgumentsWrong);
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Texto de conexión no válido")));
            EXPECT_FALSE(e.description().contains(QString::fromUtf8(c.secret))) << e.description().toStdString();
        }
    }
    // Before any password the piece is named, so the user can find it.
    try {
        // Here the bad piece comes before Pwd, so quoting it in the message gives nothing away.
        parseConnectionText(QStringLiteral("Server=s;nonsense;Pwd=x"));
        ADD_FAILURE() << "accepted";
    } catch (const core::VbError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("«nonsense»"))) << e.description().toStdString();
    }
}

TEST(ConnectionText, LenientReadingKeepsEveryPieceAndItsPlace) {
    // Four pieces, three of them malformed: Flag has no '=', Pwd has text after its closing quote,
    // and Open has a quote that is not closed. The strict reading must throw on this same text.
    const QString text = QStringLiteral(" Provider = SQLOLEDB ;Flag;Pwd='it''s;x' junk;Open=\"no end");
    EXPECT_THROW(connectionPairs(text), core::VbError);
    const auto pairs = connectionPairs(text, ConnectionReading::Lenient);
    // Fatal on purpose, since the checks below index up to pairs[3].
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].key, QStringLiteral("Provider"));
    // valueStart and valueEnd are offsets into the original text, the end exclusive, and they
    // leave out the blanks around the value.
    EXPECT_EQ(text.mid(pairs[0].valueStart, pairs[0].valueEnd - pairs[0].valueStart), QStringLiteral("SQLOLEDB"));
    EXPECT_TRUE(pairs[0].terminated);
    EXPECT_EQ(pairs[1].key, QStringLiteral("Flag"));
    EXPECT_EQ(pairs[1].value, QString());
    EXPECT_EQ(pairs[2].value, QStringLiteral("it's;x"));
    // The range covers the raw text with its quotes, so its length differs from the value's: 9
    // characters here against the 6 of it's;x.
    EXPECT_EQ(text.mid(pairs[2].valueStart, pairs[2].valueEnd - pairs[2].valueStart), QStringLiteral("'it''s;x'"));
    EXPECT_EQ(pairs[3].value, QStringLiteral("no end"));
    // The open quote takes the rest of the text as its value, so the piece ends at text.size() and
    // is marked as not terminated.
    EXPECT_FALSE(pairs[3].terminated);
    EXPECT_EQ(pairs[3].end, text.size());
}

TEST(ConnectionText, PasswordsAreLeftOutOfTheReportedText) {
    // The whole pair goes, with its key and one semicolon, and the rest keeps its spelling, even
    // the blank in "Database =e".
    EXPECT_EQ(withoutPassword(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =e;UId=e;Pwd=secreto;Connect Timeout=5;")),
              QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =e;UId=e;Connect Timeout=5;"));
    // The second Pwd lies inside the quoted value, so cutting at the first ';' would leave part of
    // the password behind.
    EXPECT_EQ(withoutPassword(QStringLiteral("Server=s;Password=\"x;Pwd=y\";UId=u")), QStringLiteral("Server=s;UId=u"));
    // With the quote left open there is no telling where the password ends, so nothing of the text
    // is reported, not even the server.
    EXPECT_EQ(withoutPassword(QStringLiteral("Server=s;Pwd=\"sin cerrar")), QString());
}

} // namespace

#include "platform/ado/detail.h"

namespace {

// Drivers that do not name a column's table leave it to the query's text.
TEST(SingleTable, FindsTheOneTableOfAQuery) {
    // An empty table means the query has no single answer: a join, a comma list, a subquery as
    // source, or no FROM.
    struct Case {
        const char* sql;
        const char* table;
    };
    // Qualifiers and brackets are dropped, so dbo.[Detalle Planilla] gives Detalle Planilla. A
    // comma inside a literal, or a join inside a WHERE subquery, must not count as a second table.
    const Case cases[] = {
        {"SELECT TOP 1 * FROM AUX_ERR  with(nolock) ", "AUX_ERR"},
        {"select * from dbo.[Detalle Planilla] d where d.id = 1", "Detalle Planilla"},
        {"SELECT * FROM [base].dbo.V_MA_ARTICULOS WHERE IDARTICULO = 'a,b'", "V_MA_ARTICULOS"},
        {"SELECT * FROM t WHERE x IN (SELECT y FROM u INNER JOIN v ON 1 = 1)", "t"},
        {"SELECT * FROM a INNER JOIN b ON a.x = b.x", ""},
        {"SELECT * FROM a, b WHERE a.x = b.x", ""},
        {"SELECT * FROM (SELECT 1 AS x) s", ""},
        {"SELECT 1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ado::detail::singleTable(QString::fromLatin1(c.sql)), QString::fromLatin1(c.table)) << c.sql;
}

} // namespace
