/*
 * Checks the connection texts built for SQL Server, Oracle and Access, and the functions that read
 * such texts to find the database name, the provider, the timeout or the passwords. Builders and
 * readers have to agree on quoting: a value holding a semicolon or a quote is wrapped on the way
 * in and must come back whole. Several tests therefore build a text and split it again with the
 * platform's reader. Nothing here opens a connection, and the tests share no state.
 */
#include "db/connection_text.h"
#include "platform/ado/connection_text.h"
#include "support/helpers.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QStringList>

using namespace db;

namespace {

// The database object reads texts with the platform's reader, leniently.
std::vector<ado::ConnectionPair> parseConnectionText(const QString& text) {
    return ado::connectionPairs(text, ado::ConnectionReading::Lenient);
}

// Keeps the order and any repeats, so a keyword that slipped in from a value would show up as an
// extra entry.
QStringList keysOf(const QString& text) {
    QStringList keys;
    for (const ado::ConnectionPair& p : parseConnectionText(text))
        keys << p.key;
    return keys;
}

QString valueOf(const QString& text, const QString& key) {
    for (const ado::ConnectionPair& p : parseConnectionText(text))
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return p.value;
    return QStringLiteral("<none>");
}

} // namespace

// The login holds server, database, user, password and extra text, in that order. SQL Server texts
// get a timeout of 5 and then the extra text; Oracle texts get neither, which is why "ignored"
// does not appear. Empty fields still write their keywords.
TEST(ConnectionText, ServerTextsForOrdinaryValues) {
    struct Case {
        ServerLogin login;
        const char* expected;
    } cases[] = {
        {{"SRV01", "EMPRESA", "EMPRESA", "EMPRESA", ""},
         "PROVIDER=SQLOLEDB;Server=SRV01;Database =EMPRESA;UId=EMPRESA;Pwd=EMPRESA;Connect Timeout=5;"},
        {{"SRV01\\SQL2019", "Base 2", "ana", "", "Application Name=contarios;"},
         "PROVIDER=SQLOLEDB;Server=SRV01\\SQL2019;Database =Base 2;UId=ana;Pwd=;Connect Timeout=5;"
         "Application Name=contarios;"},
        {{"", "", "", "", ""}, "PROVIDER=SQLOLEDB;Server=;Database =;UId=;Pwd=;Connect Timeout=5;"},
        // A '#' anywhere selects Oracle; the server itself does not enter the text.
        {{"ORASRV#", "ORCL", "scott", "tiger", "ignored"},
         "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=tiger;"},
        {{"ora#1", "ORCL", "scott", "tiger", ""},
         "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=tiger;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(serverConnectionText(c.login), QString::fromUtf8(c.expected));
    }
}

// Every text goes in as database, user and password at once, then the result is split again. The
// list of keys must be exactly the builder's own, and the values must come back as typed.
TEST(ConnectionText, TypedValuesCannotAddKeywords) {
    const QString hostile[] = {
        QStringLiteral("x;Server=evil"),
        QStringLiteral("a\"b;Trusted_Connection=yes"),
        QStringLiteral("{abc};Database=master"),
        QStringLiteral("'quoted'"),
        QStringLiteral("x;Connect Timeout=600"),
    };
    for (const QString& v : hostile) {
        SCOPED_TRACE(v.toStdString());
        // The server stays a plain name, so a second Server keyword could come only from the typed
        // values.
        const QString sql = serverConnectionText({QStringLiteral("SRV01"), v, v, v, QString()});
        EXPECT_EQ(keysOf(sql), (QStringList{"PROVIDER", "Server", "Database", "UId", "Pwd",
                                            "Connect Timeout"}));
        EXPECT_EQ(valueOf(sql, "Server"), "SRV01");
        EXPECT_EQ(valueOf(sql, "Database"), v);
        EXPECT_EQ(valueOf(sql, "Pwd"), v);
        // The default timeout is still added: the typed text is a value, not a keyword.
        EXPECT_EQ(valueOf(sql, "Connect Timeout"), "5");

        // The '#' selects the Oracle text, which has four keywords and no place for the server.
        const QString ora = serverConnectionText({QStringLiteral("ORA#"), v, v, v, QString()});
        EXPECT_EQ(keysOf(ora), (QStringList{"Provider", "Data Source", "User Id", "Password"}));
        EXPECT_EQ(valueOf(ora, "Password"), v);
    }
    // The value is wrapped in double quotes because of its semicolon, and its inner quote is
    // doubled: p;w"d becomes "p;w""d".
    EXPECT_EQ(serverConnectionText({"S", "D", "U", "p;w\"d", ""}),
              "PROVIDER=SQLOLEDB;Server=S;Database =D;UId=U;Pwd=\"p;w\"\"d\";Connect Timeout=5;");
}

TEST(ConnectionText, AccessFileTexts) {
    EXPECT_EQ(pJETOLEDB40(), "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(pJETOLEDB35(), "Microsoft.Jet.OLEDB.3.51");
    EXPECT_EQ(pSQLOLEDB(), "SQLOLEDB");
    EXPECT_EQ(accessConnectionText(pJETOLEDB40(), "C:\\Datos\\base.mdb", "Admin", "", ""),
              "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =C:\\Datos\\base.mdb;User Id=Admin;"
              "Password=;");
    // The path is quoted here because it holds a semicolon; the plain path above is not. The last
    // two arguments replace the keywords User Id and Password, and the file's password clause
    // comes after the extra text.
    EXPECT_EQ(accessConnectionText("SQLOLEDB", "C:\\a;b\\base.mdb", "Admin", "pw", "X=1;",
                                   accessPasswordClause("clave", false), "UID", "PWD"),
              "PROVIDER=SQLOLEDB;Data Source =\"C:\\a;b\\base.mdb\";UID=Admin;PWD=pw;X=1;"
              "Jet OLEDB:Database Password=clave;");
    // The flag puts a blank before the clause; without it the clause starts directly with its
    // keyword.
    EXPECT_EQ(accessPasswordClause("tecleada", true), " Jet OLEDB:Database Password=tecleada;");
}

// A name is found when a Database key has a non-blank value and a semicolon after it. Outer blanks
// are cut and inner ones kept, so "   EMPRESA   " gives EMPRESA and "Base 2" stays whole. Initial
// Catalog is not taken as a synonym.
TEST(ConnectionText, DatabaseNameFromCallerText) {
    struct Case {
        const char* text;
        std::optional<QString> name;
    } cases[] = {
        {"Provider=SQLOLEDB;Server=S;Database =   EMPRESA   ;UId=u;", QStringLiteral("EMPRESA")},
        {"provider=sqloledb;DATABASE=Base 2;", QStringLiteral("Base 2")},
        {"Provider=SQLOLEDB;Server=S;Database=EMPRESA", std::nullopt},   // no ';' after it
        {"Provider=SQLOLEDB;Initial Catalog=EMPRESA;", std::nullopt},
        {"Provider=SQLOLEDB;Database;Server=S;", std::nullopt},
        {"Database =  ;Server=S;", std::nullopt},
        // Quoted values are read as values: the ';' inside belongs to the name.
        {"Server=S;Database=\"Base;2\";UId=u;", QStringLiteral("Base;2")},
        {"Server=S;Database= 'it''s' ;", QStringLiteral("it's")},
        // The word inside another key or inside a value is no "Database" key.
        {"Jet OLEDB:Database Password=x;Database=real;", QStringLiteral("real")},
        {"App=\"Database=falsa;\";Server=S;", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing optionals keeps "no name" apart from an empty name, which a plain text could
        // not do.
        EXPECT_EQ(databaseNameFromConnectionText(QString::fromUtf8(c.text)), c.name);
    }
}

// The timeout is appended behind a semicolon and the rest of the text is left as it came, so a
// text already ending in one gets two in a row; the reader passes over the empty part. A timeout
// already given, in any letter case, keeps its value, such as 30.
TEST(ConnectionText, ReconnectTextAddsTimeoutOnlyWhenMissing) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Provider=SQLOLEDB;Server=S;Database=D", "Provider=SQLOLEDB;Server=S;Database=D;Connect Timeout=5"},
        {"Provider=SQLOLEDB;Server=S;", "Provider=SQLOLEDB;Server=S;;Connect Timeout=5"},
        {"Provider=SQLOLEDB;connect timeout=30;Server=S", "Provider=SQLOLEDB;connect timeout=30;Server=S"},
        {"PROVIDER=SQLOLEDB;Server=S;Database =D;UId=U;Pwd=P;Connect Timeout=5;",
         "PROVIDER=SQLOLEDB;Server=S;Database =D;UId=U;Pwd=P;Connect Timeout=5;"},
        // Inside a quoted password the words are data.
        {"Server=S;Pwd=\"Connect Timeout=1\"", "Server=S;Pwd=\"Connect Timeout=1\";Connect Timeout=5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reconnectConnectionText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

TEST(ConnectionText, OracleConnections) {
    // Only the provider the text names, as the connection reads it, makes it Oracle.
    struct Case {
        const char* text;
        bool oracle;
    };
    // The rows put the word oracle in the server, database, user, password and application name,
    // none of which counts. Blanks, letter case and quotes around the provider do not matter.
    const Case cases[] = {
        {"Provider=OraOLEDB.Oracle.1;Data Source=X;", true},
        {"provider=oraoledb.oracle.1", true},
        {" Provider = \"OraOLEDB.Oracle.1\" ;User Id=u;", true},
        {"PROVIDER=SQLOLEDB;Provider=OraOLEDB.Oracle.1;", true},   // the last one given is the one opened
        {"Oracle", false},
        {"PROVIDER=SQLOLEDB;Server=S;", false},
        {"PROVIDER=SQLOLEDB;Server=S;Database =ventas_oracle_2024;UId=ventas_oracle_2024;Pwd=x;", false},
        {"PROVIDER=SQLOLEDB;Server=oracle-srv;Database =ventas;UId=ventas;Pwd=x;", false},
        {"PROVIDER=SQLOLEDB;Server=S;Database =ventas;UId=ORACLE_ADM;Pwd=oracle;", false},
        {"PROVIDER=SQLOLEDB;Server=S;Database =ventas;UId=u;Pwd=\"x;Provider=OraOLEDB.Oracle.1\";", false},
        {"Server=S;Database =ventas;Application Name=ORACLE-pruebas;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isOracleConnection(QString::fromUtf8(c.text)), c.oracle);
    }
    // This test looks at the server name, before any text exists: a '#' anywhere in it means
    // Oracle.
    EXPECT_TRUE(isOracleServer("a#b"));
    EXPECT_FALSE(isOracleServer("SRV01"));
    // The mark is appended when the name has none, so applying it twice gives the same result, and
    // a name with '#' in the middle is left alone.
    EXPECT_EQ(withOracleMark("ORASRV"), "ORASRV#");
    EXPECT_EQ(withOracleMark(withOracleMark("ORASRV")), "ORASRV#");
    EXPECT_EQ(withOracleMark("a#b"), "a#b");
}

// The whole value is replaced, quotes included: the semicolon in se;cr"et must not end the masking
// early and leave the rest readable.
TEST(ConnectionText, SecretsAreMasked) {
    const QString sql = serverConnectionText({"SRV", "DB", "USR", "se;cr\"et", ""});
    EXPECT_EQ(maskSecrets(sql),
              "PROVIDER=SQLOLEDB;Server=SRV;Database =DB;UId=USR;Pwd=****;Connect Timeout=5;");
    const QString ora = serverConnectionText({"O#", "ORCL", "scott", "tiger", ""});
    EXPECT_EQ(maskSecrets(ora), "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=****;");
    // An Access text can hold two passwords, the user's and the file's, and both have to go.
    const QString mdb = accessConnectionText(pJETOLEDB40(), "a.mdb", "Admin", "uno",
                                             QString(), accessPasswordClause("dos", true));
    const QString masked = maskSecrets(mdb);
    EXPECT_FALSE(masked.contains("uno"));
    EXPECT_FALSE(masked.contains("dos"));
    EXPECT_TRUE(masked.endsWith(" Jet OLEDB:Database Password=****;"));
    // An empty password stays empty, so a masked text still shows that none was given.
    EXPECT_EQ(maskSecrets("Server=S;Pwd=;"), "Server=S;Pwd=;");
}

// Blanks around keys and unquoted values are cut, and a doubled quote inside a quoted value counts
// as one. The empty part between two semicolons yields no pair, while a word without an equals
// sign becomes a key with an empty value.
TEST(ConnectionText, ReaderFollowsOleDbQuoting) {
    const auto pairs = parseConnectionText(
        " Provider = SQLOLEDB ;Pwd='it''s;x' ; Data Source=\"a\"\"b\";;Flag;Last=  v  ");
    // The test stops here on a wrong count, because the checks below index the pairs directly.
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs[0].key, "Provider");
    EXPECT_EQ(pairs[0].value, "SQLOLEDB");
    EXPECT_EQ(pairs[1].value, "it's;x");
    EXPECT_EQ(pairs[2].key, "Data Source");
    EXPECT_EQ(pairs[2].value, "a\"b");
    EXPECT_EQ(pairs[3].key, "Flag");
    EXPECT_EQ(pairs[3].value, "");
    EXPECT_EQ(pairs[4].value, "v");
}
