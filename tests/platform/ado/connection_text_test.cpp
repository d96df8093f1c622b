#include "platform/ado/connection_text.h"
#include "platform/ado/errors.h"

#include <gtest/gtest.h>

using namespace ado;

namespace {

TEST(ConnectionText, ReadsTheProgramsTexts) {
    struct Case {
        const char* text;
        const char* provider;
        const char* server;
        const char* database;
        const char* user;
        const char* password;
        int timeout;
    };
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
    EXPECT_EQ(parseConnectionText(QStringLiteral("Server=s;App=Contarios;")).others.value(QStringLiteral("app")),
              QStringLiteral("Contarios"));
}

TEST(ConnectionText, RefusesMalformedTexts) {
    for (const char* text : {"Server=s;Pwd=\"open;Database=d", "Server=s;nonsense;Database=d", "=x", "Pwd=\"a\"b;",
                             "Connect Timeout=soon"}) {
        SCOPED_TRACE(text);
        try {
            parseConnectionText(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted";
        } catch (const core::VbError& e) {
            EXPECT_EQ(e.number(), aderr::ArgumentsWrong);
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Texto de conexión no válido")));
        }
    }
}

TEST(ConnectionText, PasswordsAreLeftOutOfTheReportedText) {
    EXPECT_EQ(withoutPassword(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =e;UId=e;Pwd=secreto;Connect Timeout=5;")),
              QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =e;UId=e;Connect Timeout=5;"));
    EXPECT_EQ(withoutPassword(QStringLiteral("Server=s;Password=\"x;Pwd=y\";UId=u")), QStringLiteral("Server=s;UId=u"));
    EXPECT_EQ(withoutPassword(QStringLiteral("Server=s;Pwd=\"sin cerrar")), QString());
}

} // namespace

#include "platform/ado/detail.h"

namespace {

// Drivers that do not name a column's table leave it to the query's text.
TEST(SingleTable, FindsTheOneTableOfAQuery) {
    struct Case {
        const char* sql;
        const char* table;
    };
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
