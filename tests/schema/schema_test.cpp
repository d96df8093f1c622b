/*
 * Tests that the schema library builds, upgrades and fills its database alike on SQLite and
 * PostgreSQL. The Engines fixture opens an empty database per test and engine, createSchema() runs
 * the library's create step on it, and the tests then send plain SQL through run(), count(),
 * scalar() and exists() and compare the results. run() hands back a refusal as data, so a test can
 * expect an error, while scalar() reports one as a test failure. Upgrade tests first build the
 * present schema, strip it back to an earlier shape by hand, and create it again. The sample
 * company tests work the same way on databases filled by the library, some of them on files kept
 * across several connections.
 */
#include "platform/sql/semantics.h"
#include "schema/catalogue.h"
#include "schema/ddl.h"
#include "schema/schema.h"
#include "support/pg_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <sodium.h>

#include <memory>

using sql::Engine;

namespace {

// ------------------------------------------------------------------ helpers

struct Connection {
    QString name;
    QSqlDatabase db;
    // The order matters: Qt keeps a named connection in use for as long as a QSqlDatabase handle
    // refers to it, so db is emptied before the name is removed. Queries made on the connection
    // have to be gone by then too.
    ~Connection() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

// Gives a registered, open connection with the engine's semantics installed, or null with the
// reason in why when the caller passed one. SQLite creates the file if it is missing, but not its
// folder. On an early return the unique_ptr destroys the Connection, which unregisters the name
// again.
std::unique_ptr<Connection> openSqlite(const QString& file, QString* why = nullptr) {
    auto c = std::make_unique<Connection>();
    // Adding a Qt connection under a name already in use replaces the earlier one, so each gets a
    // random name. Tests can then hold several connections at once, as the engine comparison does.
    c->name = QStringLiteral("schema-test-") + QUuid::createUuid().toString(QUuid::Id128);
    c->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->name);
    c->db.setDatabaseName(file);
    // Every connection needs the engine's semantics before it touches the tables.
    if (!c->db.open()) {
        // The text is copied before the return because the connection that holds the error is
        // destroyed there.
        if (why)
            *why = c->db.lastError().text();
        return nullptr;
    }
    if (!sql::installSemantics(c->db, Engine::SQLite, why))
        return nullptr;
    return c;
}

// Same contract as openSqlite, for a database that already exists on the server: connecting does
// not create it, so the callers run createFreshDatabase first.
std::unique_ptr<Connection> openPostgres(const testsupport::PgServer& s, const QString& database,
                                         QString* why = nullptr) {
    auto c = std::make_unique<Connection>();
    c->name = QStringLiteral("schema-test-") + QUuid::createUuid().toString(QUuid::Id128);
    c->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), c->name);
    c->db.setHostName(s.host);
    c->db.setPort(s.port);
    c->db.setUserName(s.user);
    c->db.setPassword(s.password);
    c->db.setDatabaseName(database);
    if (!c->db.open()) {
        if (why)
            *why = c->db.lastError().text();
        return nullptr;
    }
    // A session without the semantics is as good as none for these tests, so a failure here drops
    // the connection although it did open.
    if (!sql::installSemantics(c->db, Engine::PostgreSQL, why))
        return nullptr;
    return c;
}

// What one statement came to, copied out of its query so that it outlives it. The defaults
// describe a failure without a message.
struct Outcome {
    bool ok = false;
    QString text;   // driver text of the error
    QString state;  // native code (SQLSTATE on PostgreSQL)
};

// Runs one statement and returns its outcome without failing the test, since many tests expect a
// refusal. The query dies on return, so it leaves no active statement that could block a later
// DROP or ALTER on the same connection.
Outcome run(QSqlDatabase& db, const QString& statement) {
    QSqlQuery q(db);
    Outcome o;
    o.ok = q.exec(statement);
    o.text = q.lastError().text();
    o.state = q.lastError().nativeErrorCode();
    return o;
}

// Reads the first column of the first row. An SQL error or an empty result is recorded as a test
// failure, and the invalid QVariant returned then converts to 0 or an empty string, so the test
// goes on but cannot pass.
QVariant scalar(QSqlDatabase& db, const QString& statement) {
    QSqlQuery q(db);
    if (!q.exec(statement) || !q.next()) {
        ADD_FAILURE() << statement.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.value(0);
}

// The argument is whatever may follow FROM: a bare table or view name, or a name with an alias and
// a WHERE clause. It is pasted in as it stands, so quoting is up to the caller.
int count(QSqlDatabase& db, const QString& fromWhere) {
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + fromWhere).toInt();
}

// Works for tables and views alike: the engine has to resolve the object and its columns to accept
// the query, while the false condition keeps it from returning rows. A view whose table or column
// is gone therefore counts as not existing. Errors just give false.
bool exists(QSqlDatabase& db, const QString& object) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(object));
}

// A fresh database of either engine, closed and dropped with the fixture.
class Engines : public ::testing::TestWithParam<Engine> {
protected:
    // A fatal failure here makes googletest skip the test body, so the tests may use db() without
    // looking at conn_. The reason is passed through why because the helpers do not fail the test
    // themselves.
    void SetUp() override {
        QString why;
        if (GetParam() == Engine::SQLite) {
            ASSERT_TRUE(dir_.isValid());
            conn_ = openSqlite(dir_.filePath(QStringLiteral("prueba.sqlite")), &why);
        } else {
            REQUIRE_POSTGRES(pg);
            // The name is the same for each PostgreSQL test, so the database has to be made afresh
            // each time for a test to start without the tables of the one before.
            ASSERT_TRUE(testsupport::createFreshDatabase(pg, QStringLiteral("schema_test"), &why)) << why.toStdString();
            conn_ = openPostgres(pg, QStringLiteral("schema_test"), &why);
        }
        ASSERT_TRUE(conn_) << why.toStdString();
    }
    // Closes the connection before the fixture is destroyed. This also runs after a failed SetUp,
    // where conn_ is null and the reset does nothing.
    void TearDown() override { conn_.reset(); }

    QSqlDatabase& db() { return conn_->db; }
    Engine engine() const { return GetParam(); }

    // Runs the creation under test; tests call it again to check that a repeat or an upgrade
    // works. ASSERT_TRUE returns from this helper alone, so a failed creation is recorded but the
    // calling test continues with its next line.
    void createSchema() {
        QString why;
        ASSERT_TRUE(schema::create(db(), engine(), &why)) << why.toStdString();
    }

    // Refused with the server's truncation error, which the data layer maps to 8152.
    void expectTooLong(const Outcome& o) {
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.text.contains(QLatin1String("would be truncated"))) << o.text.toStdString();
        // SQLite has no SQLSTATE, so there the message is the whole check. On PostgreSQL 22001 is
        // the standard state for text too long for its column.
        if (engine() == Engine::PostgreSQL) {
            EXPECT_EQ(o.state, QStringLiteral("22001")) << o.text.toStdString();
        }
    }

    // The engines report a broken unique key differently: SQLite by a fixed message, PostgreSQL by
    // state 23505, which does not depend on the language of the server's messages.
    void expectDuplicate(const Outcome& o) {
        EXPECT_FALSE(o.ok);
        if (engine() == Engine::SQLite)
            EXPECT_TRUE(o.text.contains(QLatin1String("UNIQUE constraint failed"))) << o.text.toStdString();
        else
            EXPECT_EQ(o.state, QStringLiteral("23505")) << o.text.toStdString();
    }

    // Declared before conn_ and so destroyed after it: the SQLite file is closed by the time its
    // folder is deleted.
    QTemporaryDir dir_;
    std::unique_ptr<Connection> conn_;
};

// Gives the suffix of each generated test name. googletest accepts letters, digits and underscores
// there, and the two suffixes must differ.
std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// ------------------------------------------------------------------ catalogue

TEST(Catalogue, RefusesMalformedTextNamingTheLine) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"table T\n  A varchar(10)\n  B decimal\nend\n", 3},          // unknown type
        {"table T\n  A int\n  key B\nend\n", 3},                       // key on a missing column
        {"table T\n  A int\n  A int\nend\n", 3},                       // repeated column
        {"table T\n  A int\n", 1},                                     // no end
        {"table T\n  A varchar(0)\nend\n", 2},                         // zero width
        {"table T\n  ID identity\n  key ID\nend\n", 3},                // two keys
        {"view V\nend\n", 2},                                          // empty view
        {"table T\n  A int\nend\ntable t\n  B int\nend\n", 4},         // same name, other case
        {"table T\n  A int\n  index a A\n  retired ix_T_a\nend\n", 4},  // an index both current and retired
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_FALSE(schema::parseCatalogue(QString::fromLatin1(c.text), &why)) << c.text;
        EXPECT_TRUE(why.contains(QStringLiteral("línea %1:").arg(c.line))) << c.text << " -> " << why.toStdString();
    }
}

TEST(Catalogue, DescribesColumnsTheDataLayerAsksAbout) {
    // Table and column are asked for in lower case on purpose, as the lookup has to ignore case.
    // The result points into the catalogue and is null when nothing matches, hence the ASSERT
    // before it is read.
    const schema::Column* art = schema::findColumn(QStringLiteral("pl_contarios"), QStringLiteral("idarticulo"));
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->kind, schema::ColumnKind::Code);
    EXPECT_EQ(art->length, 25);
    // The same lookup with names in capitals, for a code of width 4. Later tests rely on that
    // width when they store depots such as '   1'.
    const schema::Column* dep = schema::findColumn(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("IDDEPOSITO"));
    ASSERT_NE(dep, nullptr);
    EXPECT_EQ(dep->length, 4);
    // A column name may contain a blank, and the lookup takes it without brackets or quotes.
    const schema::Column* asiento = schema::findColumn(QStringLiteral("MV_ASIENTOS"), QStringLiteral("numero asiento"));
    ASSERT_NE(asiento, nullptr);
    EXPECT_EQ(asiento->kind, schema::ColumnKind::Int);
    // An unknown column of a known table gives null, so callers can ask without checking first.
    EXPECT_EQ(schema::findColumn(QStringLiteral("MV_ASIENTOS"), QStringLiteral("nada")), nullptr);
    ASSERT_NE(schema::catalogue().table(QStringLiteral("PL_CONTARIOS"))->identity(), nullptr);
}

// ------------------------------------------------------------------ schema on both engines

TEST_P(Engines, CreatesEveryTableAndViewOnce) {
    createSchema();
    // The expected objects come from the catalogue itself, so a table or view added there is
    // covered without touching this test.
    for (const schema::Table& t : schema::catalogue().tables)
        EXPECT_TRUE(exists(db(), t.name)) << t.name.toStdString();
    for (const schema::View& v : schema::catalogue().views)
        EXPECT_TRUE(exists(db(), v.name)) << v.name.toStdString();

    // Again, with data in it: nothing is lost or doubled.
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES ('   1', 'Central')")).ok);
    // AUX_ESQUEMA holds one row per view of the catalogue. A second creation that added rows
    // instead of recognising its own would change this count, and the last check ties the count to
    // the catalogue.
    const int views = count(db(), QStringLiteral("AUX_ESQUEMA"));
    createSchema();
    EXPECT_EQ(count(db(), QStringLiteral("V_TA_DEPOSITO")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("AUX_ESQUEMA")), views);
    EXPECT_EQ(views, int(schema::catalogue().views.size()));
}

// Forces a failure in the middle of the creation by taking the name of one of its indexes, then
// checks that nothing was kept, and that the same connection can create the schema once the
// obstacle is gone.
TEST_P(Engines, CreatesAllOrNothing) {
    // An index of another table already holds a name the schema needs.
    ASSERT_TRUE(run(db(), QStringLiteral("CREATE TABLE ajena (x integer)")).ok);
    ASSERT_TRUE(run(db(), QStringLiteral("CREATE INDEX ix_V_MA_ARTICULOS_codigobarra ON ajena (x)")).ok);
    QString why;
    EXPECT_FALSE(schema::create(db(), engine(), &why));
    // The reason has to lead to the table at fault. The index name contains it as well, so either
    // form of message passes.
    EXPECT_TRUE(why.contains(QLatin1String("V_MA_ARTICULOS"))) << why.toStdString();
    // Two tables are looked for: the one whose index could not be made and another that has
    // nothing to do with the failure.
    EXPECT_FALSE(exists(db(), QStringLiteral("TA_CONFIGURACION")));
    EXPECT_FALSE(exists(db(), QStringLiteral("V_MA_ARTICULOS")));

    // This also shows that the failed attempt closed its transaction. PostgreSQL refuses each
    // further statement in an aborted one, which would make exists() false above for the wrong
    // reason, but would make this DROP fail.
    ASSERT_TRUE(run(db(), QStringLiteral("DROP INDEX ix_V_MA_ARTICULOS_codigobarra")).ok);
    createSchema();
    EXPECT_TRUE(exists(db(), QStringLiteral("V_MA_ARTICULOS")));
}

TEST_P(Engines, LeavesTheSuitesOwnObjectsOfTheOtherKind) {
    // A database where the document types are a table, and the number books a view.
    ASSERT_TRUE(run(db(), QStringLiteral("CREATE TABLE VT_TA_CPTE (CODIGO varchar(4), DESCRIPCION varchar(100))")).ok);
    // The view needs a table of its own to read, with a name the schema does not use, so that the
    // test can later tell whether the view still reads from it.
    ASSERT_TRUE(run(db(), QStringLiteral("CREATE TABLE libros (CODIGO varchar(4), TALONARIO integer)")).ok);
    ASSERT_TRUE(run(db(), QStringLiteral("CREATE VIEW V_TA_CPTE AS SELECT CODIGO, TALONARIO FROM libros")).ok);
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO VT_TA_CPTE (CODIGO) VALUES ('AJP')")).ok);
    // Created twice because the second run also meets the objects the first one added, and must
    // leave the two foreign ones alone as well.
    createSchema();
    createSchema();
    EXPECT_EQ(count(db(), QStringLiteral("VT_TA_CPTE")), 1);
    // A row put into libros has to appear through V_TA_CPTE, which proves that the view is still
    // the one defined above and was not replaced by an empty table.
    EXPECT_TRUE(run(db(), QStringLiteral("INSERT INTO libros (CODIGO, TALONARIO) VALUES ('AJP', 1)")).ok);
    EXPECT_EQ(count(db(), QStringLiteral("V_TA_CPTE")), 1);
    // Finding an object of the other kind must not stop the creation: the remaining views are
    // still made.
    EXPECT_TRUE(exists(db(), QStringLiteral("VT_PL_CONTARIOS")));
}

TEST(SettingsDatabase, HoldsOnlyTheSettingsTable) {
    QTemporaryDir dir;
    auto c = openSqlite(dir.filePath(QStringLiteral("ZQ_RECOPILACION.sqlite")));
    ASSERT_TRUE(c);
    QString why;
    // Called twice in a row: the second call has to succeed on the table the first one made.
    ASSERT_TRUE(schema::createSettings(c->db, Engine::SQLite, &why)) << why.toStdString();
    ASSERT_TRUE(schema::createSettings(c->db, Engine::SQLite, &why)) << why.toStdString();
    EXPECT_TRUE(run(c->db, QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('BaseDeDatos', 'TIMEOUT', '0')")).ok);
    // The key was stored as 'TIMEOUT' and is found as 'TimeOut', so the comparison rules hold in a
    // database with just the settings as well.
    EXPECT_EQ(count(c->db, QStringLiteral("TA_CONFIGURACION WHERE CLAVE = 'TimeOut'")), 1);
    EXPECT_FALSE(exists(c->db, QStringLiteral("V_MA_ARTICULOS")));
}

// Takes a column, its dependent views and an unrelated index out of a full schema, and checks that
// creating it again restores them all and keeps the row stored before.
TEST_P(Engines, AddsAColumnMissingFromAnOlderDatabaseAndItsViews) {
    createSchema();
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, UBICACION) "
                                         "VALUES ('                        7', 'Yerba', 'P1')")).ok);
    // An older database: the article table without UBICACION, and so none of
    // the views that read the articles.
    if (engine() == Engine::SQLite) {
        // SQLite refuses to drop a column that a view still reads, so the views go first.
        // PostgreSQL does this by itself below through CASCADE.
        for (const char* v : {"VT_PL_CONTARIOS", "STK_MA_ARTICULOS"})
            ASSERT_TRUE(run(db(), QStringLiteral("DROP VIEW %1").arg(QLatin1String(v))).ok);
        ASSERT_TRUE(run(db(), QStringLiteral("DROP INDEX ix_V_MA_ARTICULOS_descripcion")).ok);
        ASSERT_TRUE(run(db(), QStringLiteral("ALTER TABLE V_MA_ARTICULOS DROP COLUMN UBICACION")).ok);
    } else {
        ASSERT_TRUE(run(db(), QStringLiteral("ALTER TABLE V_MA_ARTICULOS DROP COLUMN UBICACION CASCADE")).ok);
        ASSERT_TRUE(run(db(), QStringLiteral("DROP INDEX ix_V_MA_ARTICULOS_descripcion")).ok);
    }
    // Confirms the starting point: without this, the checks after the creation could pass on views
    // that had never gone.
    EXPECT_FALSE(exists(db(), QStringLiteral("VT_PL_CONTARIOS")));

    createSchema();
    EXPECT_TRUE(exists(db(), QStringLiteral("VT_PL_CONTARIOS")));
    EXPECT_TRUE(exists(db(), QStringLiteral("STK_MA_ARTICULOS")));
    // The article stored at the beginning is still there. Its old 'P1' went with the column, so
    // the restored column is empty for it.
    EXPECT_EQ(count(db(), QStringLiteral("V_MA_ARTICULOS WHERE UBICACION IS NULL")), 1);
    EXPECT_TRUE(run(db(), QStringLiteral("UPDATE V_MA_ARTICULOS SET UBICACION = 'P2'")).ok);
    // A column added afterwards must carry its length check like one made with the table: 'P2' was
    // just accepted, and 51 letters are refused.
    expectTooLong(run(db(), QStringLiteral("UPDATE V_MA_ARTICULOS SET UBICACION = '%1'").arg(QString(51, QLatin1Char('U')))));
    // The index is back too: creating it again is refused.
    EXPECT_FALSE(run(db(), QStringLiteral("CREATE INDEX ix_V_MA_ARTICULOS_descripcion ON V_MA_ARTICULOS (DESCRIPCION)")).ok);
}

// What an older database looks like: the articles without their row number,
// and without the views that read every article column.
void dropArticleRowNumber(QSqlDatabase& db, Engine engine) {
    // On SQLite whatever refers to the column has to go before the column itself: the views, the
    // trigger that fills it and its index. On PostgreSQL CASCADE removes the dependent views, and
    // an index goes with its column.
    if (engine == Engine::SQLite) {
        for (const char* s : {"DROP VIEW VT_PL_CONTARIOS", "DROP VIEW STK_MA_ARTICULOS", "DROP TRIGGER rn_V_MA_ARTICULOS_ID",
                              "DROP INDEX ix_V_MA_ARTICULOS_id", "ALTER TABLE V_MA_ARTICULOS DROP COLUMN ID"})
            ASSERT_TRUE(run(db, QString::fromLatin1(s)).ok) << s;
    } else {
        ASSERT_TRUE(run(db, QStringLiteral("ALTER TABLE V_MA_ARTICULOS DROP COLUMN ID CASCADE")).ok);
    }
}

TEST_P(Engines, ArticlesAreNumberedAlsoInAnOlderDatabase) {
    createSchema();
    // Inserts an article without giving an ID, so the number must come from the database. The code
    // is padded on the left to 25 characters: "1" becomes 24 blanks and a 1.
    const auto article = [&](const char* code) {
        return run(db(), QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION) VALUES ('%1', 'x')")
                             .arg(QString::fromLatin1(code).rightJustified(25)));
    };
    ASSERT_TRUE(article("1").ok);
    ASSERT_TRUE(article("2").ok);
    // Numbers start at 1 and follow the order of insertion, so the second article gets 2.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT ID FROM V_MA_ARTICULOS WHERE IDARTICULO = '%1'")
                               .arg(QStringLiteral("2").rightJustified(25)))
                  .toInt(),
              2);

    dropArticleRowNumber(db(), engine());
    // Inserted while the column is missing, so the upgrade meets three rows without a number, one
    // of which never had one.
    ASSERT_TRUE(article("3").ok);
    createSchema();
    // The rows already stored got distinct numbers, and so do new ones.
    ASSERT_TRUE(article("4").ok);
    // Both checks are needed, because COUNT(DISTINCT) passes over NULL. No row without a number
    // and four distinct numbers for four articles together mean that each has its own.
    EXPECT_EQ(count(db(), QStringLiteral("V_MA_ARTICULOS WHERE ID IS NULL")), 0);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(DISTINCT ID) FROM V_MA_ARTICULOS")).toInt(), 4);
    EXPECT_TRUE(exists(db(), QStringLiteral("STK_MA_ARTICULOS")));
    // None of the articles has stock, and the view lists such an article once, so four articles
    // give four rows.
    EXPECT_EQ(count(db(), QStringLiteral("STK_MA_ARTICULOS WHERE ID IS NOT NULL")), 4);
    // Running it again changes nothing.
    createSchema();
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(DISTINCT ID) FROM V_MA_ARTICULOS")).toInt(), 4);
}

// An imported file is the sheet's: a database an earlier version made kept
// one row per file name and content for the whole database. Its key goes,
// the rows it kept stay, and the same file may then go into another sheet
// and, numbered, into the same one again.
TEST_P(Engines, ImportedFilesKeyOfAnOlderDatabaseBecomesTheSheets) {
    createSchema();
    // Turns the present table into the earlier one. The sheet's index goes first because SQLite
    // refuses to drop a column that an index uses. The two rows share the content 'h1' but differ
    // in file name, so the earlier key accepts both.
    const QString older[] = {
        QStringLiteral("DROP INDEX ux_PL_CONTARIOS_ARCHIVOS_planilla_huella"),
        QStringLiteral("ALTER TABLE PL_CONTARIOS_ARCHIVOS DROP COLUMN VEZ"),
        QStringLiteral("ALTER TABLE PL_CONTARIOS_ARCHIVOS DROP COLUMN TERMINADO"),
        QStringLiteral("CREATE UNIQUE INDEX ux_PL_CONTARIOS_ARCHIVOS_huella ON PL_CONTARIOS_ARCHIVOS (HUELLA, ARCHIVO)"),
        QStringLiteral("INSERT INTO PL_CONTARIOS_ARCHIVOS (IDINVENTARIO, ARCHIVO, HUELLA) VALUES (12, 'C.TXT', 'h1')"),
        QStringLiteral("INSERT INTO PL_CONTARIOS_ARCHIVOS (IDINVENTARIO, ARCHIVO, HUELLA) VALUES (12, 'D.TXT', 'h1')"),
    };
    // The text after << is evaluated only when the statement fails, so the second run() is there
    // to fetch the error and does not execute on success.
    for (const QString& s : older)
        ASSERT_TRUE(run(db(), s).ok) << s.toStdString() << ": " << run(db(), s).text.toStdString();
    // Proves that the earlier key is in force: sheet 13 is refused a file that sheet 12 already
    // has. If this passed, the checks after the upgrade would show nothing.
    expectDuplicate(run(db(), QStringLiteral("INSERT INTO PL_CONTARIOS_ARCHIVOS (IDINVENTARIO, ARCHIVO, HUELLA) "
                                             "VALUES (13, 'C.TXT', 'h1')")));

    createSchema();
    createSchema();   // a second run finds nothing to do
    // The upgrade has to give the rows already stored values for the columns it adds: first time,
    // not finished.
    EXPECT_EQ(count(db(), QStringLiteral("PL_CONTARIOS_ARCHIVOS WHERE VEZ = 1 AND TERMINADO = 0")), 2);
    const QString row = QStringLiteral("INSERT INTO PL_CONTARIOS_ARCHIVOS (IDINVENTARIO, ARCHIVO, HUELLA, VEZ) "
                                       "VALUES (%1, 'C.TXT', 'h1', %2)");
    // The new key in three steps: C.TXT goes into sheet 13 as its first time and into sheet 12 as
    // its second, and only the repeat of sheet 12 with number 2 is a duplicate.
    EXPECT_TRUE(run(db(), row.arg(13).arg(1)).ok);
    EXPECT_TRUE(run(db(), row.arg(12).arg(2)).ok);
    expectDuplicate(run(db(), row.arg(12).arg(2)));
    // Creating an index under the earlier name works only if the old one was dropped. It is made
    // on ID because the file name and content now repeat between rows.
    EXPECT_TRUE(run(db(), QStringLiteral("CREATE UNIQUE INDEX ux_PL_CONTARIOS_ARCHIVOS_huella ON PL_CONTARIOS_ARCHIVOS "
                                         "(ID)")).ok)
        << "the earlier key is gone";
}

// Checks the text comparison that both engines must share: letter case and trailing blanks do not
// count, leading blanks and accents do. 'KG' equals 'kg' and 'KG  ', but '1' is not '   1'.
TEST_P(Engines, CodesCompareAsTheServerDoes) {
    createSchema();
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('KG', 'Kilogramo')")).ok);
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('   1', 'Unidad')")).ok);
    // Needed for the cases beyond ASCII, since SQLite's own NOCASE folds just the 26 plain letters
    // and would not match 'ñ' with 'Ñ'.
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('ÑA', 'Ñandú')")).ok);
    struct Case {
        const char* where;
        int rows;
    };
    const Case cases[] = {
        {"IDUNIDAD = 'kg'", 1},        // case ignored
        {"IDUNIDAD = 'KG  '", 1},      // trailing blanks ignored
        {"IDUNIDAD = '   1'", 1},
        {"IDUNIDAD = '1'", 0},         // leading blanks are part of the code
        {"IDUNIDAD = 'ña'", 1},        // accented capitals too
        {"IDUNIDAD = 'NA'", 0},        // but accents count
        {"DESCRIPCION = 'ÑANDÚ'", 1},
    };
    // The conditions are UTF-8 literals. Read as Latin-1, each 'ñ' would turn into two characters
    // and match nothing.
    for (const Case& c : cases)
        EXPECT_EQ(count(db(), QStringLiteral("V_TA_UNIDAD WHERE ") + QString::fromUtf8(c.where)), c.rows) << c.where;
    // The key follows the same rule.
    expectDuplicate(run(db(), QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD) VALUES ('kg ')")));
}

TEST_P(Engines, RefusesTextLongerThanItsColumn) {
    createSchema();
    // One character more than IDARTICULO holds. It is made of digits without blanks, so there is
    // nothing at the end to be ignored.
    const QString tooLong = QString(26, QLatin1Char('9'));
    expectTooLong(run(db(), QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO) VALUES (1, '%1')").arg(tooLong)));
    expectTooLong(run(db(), QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO) VALUES ('12345')")));
    expectTooLong(run(db(), QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE) VALUES ('DATOS', '%1')")
                                .arg(QString(101, QLatin1Char('X')))));
    // Exactly the width, and a value padded with blanks beyond it, are taken.
    EXPECT_TRUE(run(db(), QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO) VALUES (1, '%1')")
                              .arg(QString(25, QLatin1Char('9')))).ok);
    // Seven characters into a width of 4: without the trailing blanks '   7' is left, which fits
    // exactly. Leading blanks count towards the width.
    EXPECT_TRUE(run(db(), QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO) VALUES ('   7   ')")).ok);
    // The first insert of this test went to the same table, so a count of 1 also shows that a
    // refused row leaves nothing behind.
    EXPECT_EQ(count(db(), QStringLiteral("PL_CONTARIOS")), 1);
}

// The server checks a table's text lengths in one check of the whole row
// (one check per column cost a one-row write several times the write). A
// database an older program made, with a check per column, gets the row
// check when the program next prepares it: its rows stay, and every value
// is taken or refused as before, with the same error and state.
TEST_P(Engines, OlderLengthChecksGiveWayToOneCheckPerTable) {
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite keeps a check per column: it costs it little";
    createSchema();
    // Counts the checks made per column by the definition PostgreSQL prints back, where a call to
    // sqlserver_fits follows directly after the opening bracket.
    const auto columnChecks = [&] {
        return scalar(db(), QStringLiteral("SELECT COUNT(*) FROM pg_constraint WHERE contype = 'c' "
                                           "AND pg_get_constraintdef(oid) LIKE 'CHECK (sqlserver_fits(%'"))
            .toInt();
    };
    // Counts the row checks by name. The doubled backslash reaches the server as one and makes the
    // underscore literal, as a bare one in LIKE matches any character.
    const auto rowChecks = [&] {
        return scalar(db(), QStringLiteral("SELECT COUNT(*) FROM pg_constraint WHERE contype = 'c' AND conname LIKE 'fits\\_%'"))
            .toInt();
    };
    // The tables that should have a row check are those with at least one length-bound text
    // column. A table without such a column needs none.
    int bounded = 0;
    for (const schema::Table& t : schema::catalogue().tables)
        bounded += schema::ddl::boundedText(t, Engine::PostgreSQL).isEmpty() ? 0 : 1;
    // Guards the comparisons with bounded: were boundedText() to return nothing for each table, 0
    // row checks would equal 0 expected ones and the test would pass empty.
    ASSERT_GT(bounded, 10);
    EXPECT_EQ(columnChecks(), 0);
    EXPECT_EQ(rowChecks(), bounded);

    // What an older program left in two tables: a check per column, and rows.
    for (const char* name : {"PL_CONTARIOS", "V_TA_DEPOSITO"}) {
        const schema::Table* t = schema::catalogue().table(QString::fromLatin1(name));
        ASSERT_TRUE(t);
        const QString table = schema::ddl::name(t->name, Engine::PostgreSQL);
        // The constraint goes before its function, since PostgreSQL will not drop a function that
        // a constraint still uses.
        ASSERT_TRUE(run(db(), QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(table, sql::rowFitsConstraint(table))).ok);
        ASSERT_TRUE(run(db(), QStringLiteral("DROP FUNCTION %1").arg(sql::rowFitsFunction(table))).ok);
        // Adds the earlier form, one unnamed check per bounded column, taking the widths from the
        // catalogue so that both forms enforce the same limits.
        for (const sql::BoundedText& b : schema::ddl::boundedText(*t, Engine::PostgreSQL))
            ASSERT_TRUE(run(db(), QStringLiteral("ALTER TABLE %1 ADD CHECK (sqlserver_fits(%2, %3))").arg(table, b.column).arg(b.length)).ok);
    }
    ASSERT_GT(columnChecks(), 2);
    // These rows are stored under the earlier checks and looked for after the upgrade, which must
    // not rewrite or lose them.
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES ('   1', 'Central')")).ok);
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD) VALUES (1, 'A', 'UN')")).ok);

    // Codes of 25 and units of 4: at the width, blanks past it, one letter
    // past it (after blanks too), letters of two and three bytes, nothing.
    const QString over25 = QString(25, QLatin1Char('9')) + QLatin1Char('X');
    // Each value is an SQL literal and is tried in both columns, which gives 20 outcomes. The
    // non-ASCII ones tell a limit in characters from one in bytes: 25 times 'ñ' fits a width of 25
    // although it takes 50 bytes in UTF-8.
    const QStringList values = {
        QStringLiteral("'%1'").arg(QString(25, QLatin1Char('9'))),
        QStringLiteral("'%1     '").arg(QString(25, QLatin1Char('9'))),
        QStringLiteral("'%1'").arg(over25),
        QStringLiteral("'%1  x'").arg(QString(23, QLatin1Char('9'))),
        QStringLiteral("'%1'").arg(QString(25, QChar(0x00F1))),
        QStringLiteral("'%1'").arg(QString(26, QChar(0x20AC))),
        QStringLiteral("'ÑAÑA'"), QStringLiteral("'ÑAÑA '"), QStringLiteral("'ÑAÑAS'"), QStringLiteral("NULL"),
    };
    // Sheet numbers for the trial rows. They start well above the 1 used before, so the final
    // count of sheet 1 still finds a single row, and they run on through both calls of outcomes().
    int next = 100;
    // Tries each value in each column and writes down what the database answered. Calling it
    // before and after the upgrade gives two lists that must be equal, entry by entry.
    const auto outcomes = [&] {
        QStringList out;
        for (const QString& v : values)
            for (const char* column : {"IDARTICULO", "IDUNIDAD"}) {
                // The column not under test gets a short valid value, so a refusal can come only
                // from the value being tried.
                const bool code = qstrcmp(column, "IDARTICULO") == 0;
                const Outcome o = run(db(), QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD) "
                                                           "VALUES (%1, %2, %3)")
                                                .arg(next++)
                                                .arg(code ? v : QStringLiteral("'B'"), code ? QStringLiteral("'UN'") : v));
                // Only the first line of the error is kept: PostgreSQL can append details about
                // the row or the failing function, which may differ between the two runs. The
                // sheet number is left out for the same reason.
                out << QStringLiteral("%1 %2: %3 %4 %5").arg(QLatin1String(column), v).arg(o.ok).arg(o.state, o.text.section(u'\n', 0, 0));
            }
        return out;
    };
    const QStringList before = outcomes();
    // Ten of the 20 are too long. For codes of 25 these are the three values of 26 characters. For
    // units of 4 they are the first six values and 'ÑAÑAS'. That makes 3 + 7, so the list compared
    // later really contains refusals.
    EXPECT_EQ(before.filter(QStringLiteral("would be truncated")).size(), 10) << before.join(u'\n').toStdString();

    createSchema();
    EXPECT_EQ(columnChecks(), 0);
    EXPECT_EQ(rowChecks(), bounded);
    // Compares result, state and message of all 20 attempts, so a row check that decided the same
    // but reported another error would be noticed.
    EXPECT_EQ(outcomes(), before);
    EXPECT_EQ(count(db(), QStringLiteral("V_TA_DEPOSITO WHERE DESCRIPCION = 'Central'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("PL_CONTARIOS WHERE IDINVENTARIO = 1")), 1);
    // The checks before used INSERT, so this covers UPDATE on the other converted table.
    expectTooLong(run(db(), QStringLiteral("UPDATE V_TA_DEPOSITO SET IDDEPOSITO = '12345'")));
    // Running it again changes nothing.
    createSchema();
    EXPECT_EQ(rowChecks(), bounded);
}

TEST_P(Engines, RefusesDuplicateKeys) {
    createSchema();
    // The template varies just the user, so the second insert repeats the document's type, branch,
    // number and letter and must hit the key.
    const QString lock = QStringLiteral("INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA, USUARIO) "
                                        "VALUES ('INVE', '0000', '00000042', 'X', '%1')");
    ASSERT_TRUE(run(db(), lock.arg(QStringLiteral("PC1|ANA"))).ok);
    expectDuplicate(run(db(), lock.arg(QStringLiteral("PC2|LUIS"))));
    // The refused attempt must not replace the holder: the row still names the user who came
    // first.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT USUARIO FROM V_MV_CTROL_CPTE")).toString(), QStringLiteral("PC1|ANA"));

    const QString sheet = QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, IDDEPOSITO) VALUES (42, '   1')");
    ASSERT_TRUE(run(db(), sheet).ok);
    expectDuplicate(run(db(), sheet));
    // The same key in another group is another setting.
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'THEME', '1')")).ok);
    EXPECT_TRUE(run(db(), QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('OTRO', 'THEME', '2')")).ok);
    // The key is the group together with the key name, compared without regard to case: 'datos'
    // and 'theme' collide with 'DATOS' and 'THEME', while the same name under 'OTRO' was accepted.
    expectDuplicate(run(db(), QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE) VALUES ('datos', 'theme')")));
}

TEST_P(Engines, SheetTablesKeepTheirRules) {
    createSchema();
    // A new header starts open with an empty adjustment number.
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, IDDEPOSITO) VALUES (5, '   1')")).ok);
    // Neither flag was named in the insert, so the zeros come from the column defaults. toInt()
    // would turn NULL into 0 as well, so this shows how a reader sees the value.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT CONSOLIDADO FROM PL_CONTARIOScab")).toInt(), 0);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab")).toInt(), 0);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT AJUSTESTOCK FROM PL_CONTARIOScab")).toString(), QString());
    // No state below "posting", and no sheet without a number.
    EXPECT_FALSE(run(db(), QStringLiteral("UPDATE PL_CONTARIOScab SET CONSOLIDADO = -3")).ok);
    EXPECT_FALSE(run(db(), QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO) VALUES (NULL)")).ok);
    // The rule sets a lower bound and must not refuse this higher state.
    EXPECT_TRUE(run(db(), QStringLiteral("UPDATE PL_CONTARIOScab SET CONSOLIDADO = 9")).ok);

    // Lines get increasing identities, also after the last one is deleted.
    const QString line = QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, CONTEO1) VALUES (5, '%1', 2)");
    ASSERT_TRUE(run(db(), line.arg(QStringLiteral("                        1"))).ok);
    ASSERT_TRUE(run(db(), line.arg(QStringLiteral("                        2"))).ok);
    // Remembers the highest identity so that its row can be deleted. A plain SQLite rowid would
    // hand the number out again: after deleting 2 from 1 and 2, the next row would be 2 once more,
    // and the last check would fail.
    const int second = scalar(db(), QStringLiteral("SELECT MAX(ID) FROM PL_CONTARIOS")).toInt();
    ASSERT_TRUE(run(db(), QStringLiteral("DELETE FROM PL_CONTARIOS WHERE ID = %1").arg(second)).ok);
    ASSERT_TRUE(run(db(), line.arg(QStringLiteral("                        3"))).ok);
    EXPECT_GT(scalar(db(), QStringLiteral("SELECT MAX(ID) FROM PL_CONTARIOS")).toInt(), second);
}

// Fills the base tables with a few rows whose sums can be done by hand and reads them back through
// the views. Article 1 has movements in two depots, article 2 only movements with a lot, added
// later in the test.
TEST_P(Engines, ViewsDeriveStockSheetsAndRestrictedRows) {
    createSchema();
    const QString a1 = QStringLiteral("                        1");
    const QString a2 = QStringLiteral("                        2");
    // SQLite stores the date as ISO text, so a plain string does. PostgreSQL gets a typed literal.
    const QString at = engine() == Engine::SQLite ? QStringLiteral("'2025-01-02 08:00:00'")
                                                  : QStringLiteral("TIMESTAMP '2025-01-02 08:00:00'");
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, IDUNIDAD, IDFAMILIA) "
                                         "VALUES ('%1', 'Yerba', '        7791234567895', '   1', 'ALM')").arg(a1)).ok);
    // This article gets no barcode and no family, and its unit differs from the first one's, so
    // that rows of the two can be told apart in the views.
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD) "
                                         "VALUES ('%1', 'Queso', '   2')").arg(a2)).ok);
    // Placeholder 4 is used twice, so the quantity and its equivalent in the base unit are equal.
    // Placeholder 5 is the void mark.
    const QString move = QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, FECHA, IDDEPOSITO, IDARTICULO, "
                                        "IDUNIDAD, CANTIDAD, CANTIDADUD, IDUNIDADBASE, ANULADO) "
                                        "VALUES ('SI', '000100000001X', %1, '%2', '%3', '   1', %4, %4, '   1', %5)");
    ASSERT_TRUE(run(db(), move.arg(at, QStringLiteral("   1"), a1, QStringLiteral("10"), QStringLiteral("0"))).ok);
    ASSERT_TRUE(run(db(), move.arg(at, QStringLiteral("   1"), a1, QStringLiteral("-3.5"), QStringLiteral("0"))).ok);
    // A voided movement of 100: if a view counted it, the balance of depot 1 would be 106.5
    // instead of 6.5.
    ASSERT_TRUE(run(db(), move.arg(at, QStringLiteral("   1"), a1, QStringLiteral("100"), QStringLiteral("1"))).ok);
    ASSERT_TRUE(run(db(), move.arg(at, QStringLiteral("   2"), a1, QStringLiteral("4"), QStringLiteral("0"))).ok);

    // Depot 1 holds 10 - 3.5 = 6.5. The voided 100 and the 4 of depot 2 stay out.
    EXPECT_DOUBLE_EQ(scalar(db(), QStringLiteral("SELECT STOCK FROM STK_SALDOS_UNIDADES WHERE IDARTICULO = '%1' "
                                                  "AND EQUIVALENCIA = '   1' AND IDDEPOSITO = '   1'").arg(a1)).toDouble(),
                     6.5);
    EXPECT_DOUBLE_EQ(scalar(db(), QStringLiteral("SELECT CANTIDADUD FROM STK_STOCK_UDKG WHERE IDARTICULO = '%1' "
                                                  "AND IDDEPOSITO = '   2'").arg(a1)).toDouble(),
                     4.0);
    // Articles with their stock per depot, and an article without stock once, without depot.
    EXPECT_EQ(count(db(), QStringLiteral("STK_MA_ARTICULOS WHERE IDARTICULO = '%1'").arg(a1)), 2);
    // Article 2 has no movement yet at this point, which is why this check comes before the lot
    // rows are inserted.
    EXPECT_EQ(count(db(), QStringLiteral("STK_MA_ARTICULOS WHERE IDARTICULO = '%1' AND DEPOSITO IS NULL "
                                         "AND IDUNIDAD = '   2'").arg(a2)), 1);
    // Lower-case column names and trailing blanks after the code must also work through a view,
    // where the comparison rules have to be inherited from the tables.
    EXPECT_EQ(count(db(), QStringLiteral("STK_MA_ARTICULOS WHERE idunidad = '   1  ' AND deposito = '   2'")), 1);

    // Balances by lot and position: rows written with an empty position have none.
    const QString lot = QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, FECHA, IDDEPOSITO, IDARTICULO, IDUNIDAD, "
                                       "CANTIDAD, CANTIDADUD, IDUNIDADBASE, NROLOTE, IDPOSICION) "
                                       "VALUES ('IR', '000100000001X', %1, '   1', '%2', '   2', %3, %3, '   2', '%4', '%5')");
    ASSERT_TRUE(run(db(), lot.arg(at, a2, QStringLiteral("5"), QStringLiteral("L1"), QString())).ok);
    ASSERT_TRUE(run(db(), lot.arg(at, a2, QStringLiteral("2"), QStringLiteral("L1"), QStringLiteral("A-01"))).ok);
    // Written as 'l1 ' to show that it belongs to lot 'L1': case and trailing blanks do not make
    // another lot.
    ASSERT_TRUE(run(db(), lot.arg(at, a2, QStringLiteral("-1"), QStringLiteral("l1 "), QString())).ok);
    // The rows without a position add up to 5 - 1 = 4. The 2 units at A-01 are a balance of their
    // own, read next. IS NULL finds them although an empty string was stored.
    EXPECT_DOUBLE_EQ(scalar(db(), QStringLiteral("SELECT SUM(CANTIDAD) FROM STK_SERIES_Y_LOTES WHERE IDARTICULO = '%1' "
                                                  "AND NROLOTE = 'L1' AND IDPOSICION IS NULL").arg(a2)).toDouble(),
                     4.0);
    EXPECT_DOUBLE_EQ(scalar(db(), QStringLiteral("SELECT SALDO FROM AC_SALDOSLAYOUT WHERE IDARTICULO = '%1' "
                                                  "AND idposicion = 'a-01'").arg(a2)).toDouble(),
                     2.0);

    // Sheet lines read through the view with header and article data.
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO) VALUES (3, %1, '   1')").arg(at)).ok);
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1) "
                                         "VALUES (3, '%1', '   1', 6.5, 7)").arg(a1)).ok);
    QSqlQuery q(db());
    // The sheet number was stored as 3 and is asked for as text padded with blanks, and the depot
    // with blanks after it. Both engines have to match them all the same.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DESCRIPCION, CODIGOBARRA, IDFAMILIA, IDDEPOSITO, FINALIZADA, CONTEO1 "
                                      "FROM VT_PL_CONTARIOS WHERE IDINVENTARIO = '            3' AND iddeposito = '   1  '")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Yerba"));
    // The barcode is stored with blanks in front, so it is trimmed before the comparison.
    EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("7791234567895"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("ALM"));
    EXPECT_EQ(q.value(4).toInt(), 0);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 7.0);

    // Restricted views leave out the rows marked confidential.
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES ('   1', 'Central')")).ok);
    ASSERT_TRUE(run(db(), QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION, CONFIDENCIAL) VALUES ('   9', 'Reservado', 1)")).ok);
    // The first depot was stored without a value for CONFIDENCIAL and must stay visible: an unset
    // mark counts as not confidential. The base table still shows both.
    EXPECT_EQ(count(db(), QStringLiteral("SS_V_TA_DEPOSITO")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("V_TA_DEPOSITO")), 2);
}

TEST(SqliteSchema, KeepsDatesInIsoForm) {
    QTemporaryDir dir;
    auto c = openSqlite(dir.filePath(QStringLiteral("fechas.sqlite")));
    ASSERT_TRUE(c);
    QString why;
    ASSERT_TRUE(schema::create(c->db, Engine::SQLite, &why)) << why.toStdString();
    // The date is inserted as a complete SQL literal, quotes included, so that a bare number and
    // NULL can be tried with the same template.
    const QString insert = QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA) VALUES (%1, %2)");
    EXPECT_TRUE(run(c->db, insert.arg(1).arg(QStringLiteral("'2026-03-31 00:00:00'"))).ok);
    EXPECT_TRUE(run(c->db, insert.arg(2).arg(QStringLiteral("'2026-03-31'"))).ok);
    EXPECT_TRUE(run(c->db, insert.arg(3).arg(QStringLiteral("NULL"))).ok);
    // SQLite would store any of these in the column, because its types do not bind. The list
    // covers day-first text, compact text, a bare number and an empty string, and the table's own
    // check has to refuse each.
    for (const char* bad : {"'31/03/2026'", "'20260331'", "20260331", "''"}) {
        // The number 9 can be used again for each value because a refused row is not stored.
        const Outcome o = run(c->db, insert.arg(9).arg(QLatin1String(bad)));
        EXPECT_FALSE(o.ok) << bad;
        // The constraint's name in the message proves that the date check refused the row and not
        // some other rule, such as the key.
        EXPECT_TRUE(o.text.contains(QLatin1String("date_PL_CONTARIOScab_FECHA"))) << o.text.toStdString();
    }
}

// ------------------------------------------------------------------ sample company

// Fingerprint of the sample's data, passwords left out.
QByteArray sampleFingerprint(QSqlDatabase& db) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    // Each query sorts its rows, so the fingerprint does not depend on the order in which an
    // engine happens to store or return them.
    const char* queries[] = {
        "SELECT IDARTICULO, DESCRIPCION, CODIGOBARRA, CODIGOBARRADUN, IDUNIDAD, COSTO, PRECIO1, PRECIO2, SUSPENDIDO "
        "FROM V_MA_ARTICULOS ORDER BY IDARTICULO",
        "SELECT IDDEPOSITO, IDARTICULO, CANTIDAD FROM V_MV_STOCK ORDER BY IDDEPOSITO, IDARTICULO",
        "SELECT GRUPO, CLAVE, VALOR FROM TA_CONFIGURACION ORDER BY CLAVE",
    };
    for (const char* text : queries) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QLatin1String(text))) << q.lastError().text().toStdString();
        // The separator after each value keeps neighbouring fields apart: without it 'ab' and 'c'
        // would give the same hash as 'a' and 'bc'. A NULL and an empty text count as equal, since
        // both become an empty string.
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                h.addData(q.value(i).toString().toUtf8() + '|');
    }
    return h.result();
}

// Weights the first twelve digits 1 and 3 in turn and compares the last digit with what is missing
// to the next ten. For 1234567890128 the sum is 92, so 10 - 2 = 8 is right. The outer remainder
// turns 10 into 0 when the sum ends in 0. A last character that is no digit has the value -1 and
// never matches.
bool validEan13(const QString& code) {
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!code[i].isDigit())
            return false;
        sum += code[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    }
    return code[12].digitValue() == (10 - sum % 10) % 10;
}

// Checks the loaded sample against the counts the library publishes and against the relations
// between its tables, so that the contents may change without this test as long as those hold.
TEST_P(Engines, SampleCompanyHoldsWhatItPromises) {
    QString why;
    ASSERT_TRUE(schema::createSample(db(), engine(), &why)) << why.toStdString();

    EXPECT_EQ(count(db(), QStringLiteral("V_TA_DEPOSITO")), schema::sample::kDepositos);
    EXPECT_EQ(count(db(), QStringLiteral("V_TA_UNIDAD")), schema::sample::kUnidades);
    EXPECT_EQ(count(db(), QStringLiteral("V_MA_ARTICULOS")), schema::sample::kArticulos);
    EXPECT_EQ(count(db(), QStringLiteral("V_MA_PRECIOS WHERE IDLISTA = '   1' AND TIPOLISTA = 'V'")), schema::sample::kArticulos);
    // Counts the offenders: an article without a positive cost, or with a first price not above
    // its cost.
    EXPECT_EQ(count(db(), QStringLiteral("V_MA_ARTICULOS WHERE COSTO <= 0 OR PRECIO1 <= COSTO")), 0);
    // A counter tells the articles apart by their description alone (no two
    // share one), and the description names neither the brand nor the
    // presentation, which a line typed into a sheet adds after it.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(DISTINCT DESCRIPCION) FROM V_MA_ARTICULOS")).toInt(),
              schema::sample::kArticulos);
    {
        // The query has its own block so that it is finished before the statements that follow.
        QSqlQuery partes(db());
        ASSERT_TRUE(partes.exec(QStringLiteral("SELECT a.DESCRIPCION, m.DESCRIPCION, a.PRESENTACION FROM V_MA_ARTICULOS a "
                                               "JOIN V_TA_TIPOARTICULO m ON m.IDTIPO = a.IDTIPO")));
        int leidos = 0;
        while (partes.next()) {
            ++leidos;
            const QString descripcion = partes.value(0).toString();
            // Blanks around the brand are trimmed because they would hide a match. An empty brand
            // or presentation fails here too, as every string contains the empty one.
            EXPECT_FALSE(descripcion.contains(partes.value(1).toString().trimmed(), Qt::CaseInsensitive)) << descripcion.toStdString();
            EXPECT_FALSE(descripcion.contains(partes.value(2).toString().trimmed(), Qt::CaseInsensitive)) << descripcion.toStdString();
        }
        // The join silently drops an article whose brand does not exist. Counting the rows read
        // makes sure that the loop looked at all articles.
        EXPECT_EQ(leidos, schema::sample::kArticulos);
    }
    EXPECT_EQ(count(db(), QStringLiteral("V_MA_ARTICULOS WHERE DESCRIPCION = 'Arroz largo fino' AND "
                                         "PRESENTACION = 'x 1 kg' AND DESCRIPABREV = 'ARROZ LARGO FINO DAN'")),
              1);
    // Both depots hold stock of many articles.
    EXPECT_GT(count(db(), QStringLiteral("STK_SALDOS_UNIDADES WHERE IDDEPOSITO = '   1' AND STOCK > 0")), 200);
    EXPECT_GT(count(db(), QStringLiteral("STK_SALDOS_UNIDADES WHERE IDDEPOSITO = '   2' AND STOCK > 0")), 100);
    // Box barcodes have their unit equivalence.
    EXPECT_GT(count(db(), QStringLiteral("V_MA_ARTICULOS WHERE CODIGOBARRADUN IS NOT NULL")), 0);
    // Counts box barcodes whose transport unit has no equivalence row for that article. The check
    // before makes sure that there are box barcodes at all, as otherwise 0 would prove nothing.
    EXPECT_EQ(count(db(), QStringLiteral("V_MA_ARTICULOS a WHERE CODIGOBARRADUN IS NOT NULL AND NOT EXISTS "
                                         "(SELECT 1 FROM S_TA_EQUIV e WHERE e.IDARTICULO = a.IDARTICULO AND e.IDUNIDAD = a.UD_TTE)")),
              0);

    // Every barcode is a valid, unique EAN-13 in its stored, right-aligned form.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS")));
    QSet<QString> seen;
    while (q.next()) {
        const QString stored = q.value(0).toString();
        // 13 digits after 12 blanks. The length is checked on the stored form and the digits on
        // the trimmed one.
        EXPECT_EQ(stored.size(), 25);
        EXPECT_TRUE(validEan13(stored.trimmed())) << stored.toStdString();
        EXPECT_FALSE(seen.contains(stored)) << stored.toStdString();
        seen.insert(stored);
    }

    // The two users, with their passwords as salted hashes that verify.
    struct User {
        const char* name;
        const char* password;
        int admin;
    };
    // Each entry gives the user, the expected password and the administrator flag. The sample must
    // hold one user with the flag and one without.
    for (const User& u : {User{schema::sample::kAdministrador, "admin", 1}, User{schema::sample::kEncargado, "deposito", 0}}) {
        QSqlQuery uq(db());
        uq.prepare(QStringLiteral("SELECT PASSWORD, ADMINISTRADOR FROM TA_USUARIOS WHERE NOMBRE = ? AND SISTEMA = ?"));
        uq.addBindValue(QString::fromLatin1(u.name));
        uq.addBindValue(QString::fromLatin1(schema::sample::kSistema));
        ASSERT_TRUE(uq.exec() && uq.next()) << u.name;
        const QByteArray hash = uq.value(0).toString().toLatin1();
        EXPECT_NE(hash, QByteArray(u.password));
        // libsodium returns 0 when the password matches. The salt is part of the stored string, so
        // the hash cannot be compared with a fixed text. The next check makes sure that another
        // password does not pass.
        EXPECT_EQ(crypto_pwhash_str_verify(hash.constData(), u.password, strlen(u.password)), 0) << u.name;
        EXPECT_NE(crypto_pwhash_str_verify(hash.constData(), "otra", 4), 0) << u.name;
        EXPECT_EQ(uq.value(1).toInt(), u.admin) << u.name;
    }

    // What the start-up, the settings loader and the closing of a sheet read.
    for (const char* key : {"CFONDO", "CLETRA", "PERIODO", "NOMBRE", "PIVA", "CLASEPRECIOVENTA", "MOTIVOSTOCKDEFAULT"})
        EXPECT_EQ(count(db(), QStringLiteral("TA_CONFIGURACION WHERE GRUPO = 'DATOS' AND CLAVE = '%1'").arg(QLatin1String(key))), 1)
            << key;
    // The two settings must differ from each other, whatever their values are. A missing row is
    // reported by scalar() itself.
    EXPECT_NE(scalar(db(), QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'CFondo'")),
              scalar(db(), QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'CLetra'")));
    EXPECT_EQ(count(db(), QStringLiteral("V_TA_CPTE WHERE CODIGO = 'AJP' AND X_ULTIMO_NRO > 0")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("V_TA_UNIDADNEGOCIO WHERE CODIGO = '   1'")), 1);
    EXPECT_EQ(count(db(), QStringLiteral("TA_TAREAS t INNER JOIN TA_MENU m ON t.TAREA = m.CLAVE WHERE m.PROCESO = 'CONTARIOS'")), 2);

    // A second load is refused and changes nothing.
    EXPECT_FALSE(schema::createSample(db(), engine(), &why));
    // The refusal must come with a reason, as the caller has nothing else to show.
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(count(db(), QStringLiteral("V_MA_ARTICULOS")), schema::sample::kArticulos);
}

// A server database is prepared in one transaction: when the sample company
// cannot be loaded, not even the tables stay behind; the next run does it all
// and a third changes nothing.
TEST_P(Engines, PreparesTablesAndSampleAllOrNothing) {
    // The number books are a view of the suite's own that takes no rows.
    ASSERT_TRUE(run(db(), QStringLiteral("CREATE TABLE libros (CODIGO varchar(4), TALONARIO integer)")).ok);
    // The view occupies the name of a table the sample writes to. Creating the schema accepts it,
    // as an earlier test shows, so the failure comes when the sample is loaded, after the tables
    // were made.
    ASSERT_TRUE(run(db(), QStringLiteral("CREATE VIEW V_TA_CPTE AS SELECT CODIGO, TALONARIO FROM libros")).ok);
    QString why;
    // Starts as true so that the check after the failed call proves that the function sets it to
    // false.
    bool cargada = true;
    EXPECT_FALSE(schema::prepareDatabase(db(), engine(), &cargada, &why));
    EXPECT_FALSE(cargada);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(exists(db(), QStringLiteral("V_MA_ARTICULOS")));
    EXPECT_FALSE(exists(db(), QStringLiteral("TA_USUARIOS")));

    // Succeeds only if the failed attempt left no aborted transaction on the connection. With the
    // view gone, the same call can make the real table.
    ASSERT_TRUE(run(db(), QStringLiteral("DROP VIEW V_TA_CPTE")).ok);
    ASSERT_TRUE(schema::prepareDatabase(db(), engine(), &cargada, &why)) << why.toStdString();
    EXPECT_TRUE(cargada);
    EXPECT_EQ(count(db(), QStringLiteral("V_MA_ARTICULOS")), schema::sample::kArticulos);
    // On a prepared database the call still succeeds, but reports that it loaded nothing this
    // time, and the number of articles stays the same.
    ASSERT_TRUE(schema::prepareDatabase(db(), engine(), &cargada, &why)) << why.toStdString();
    EXPECT_FALSE(cargada);
    EXPECT_EQ(count(db(), QStringLiteral("V_MA_ARTICULOS")), schema::sample::kArticulos);
}

TEST(SampleCompany, IsTheSameOnEveryRunAndEveryEngine) {
    QTemporaryDir dir;
    QByteArray first;
    // Two separate files filled one after the other: anything random or taken from the clock in
    // the hashed columns would make the fingerprints differ.
    for (int i = 0; i < 2; ++i) {
        auto c = openSqlite(dir.filePath(QStringLiteral("muestra%1.sqlite").arg(i)));
        ASSERT_TRUE(c);
        QString why;
        ASSERT_TRUE(schema::createSample(c->db, Engine::SQLite, &why)) << why.toStdString();
        const QByteArray f = sampleFingerprint(c->db);
        if (i == 0)
            first = f;
        else
            EXPECT_EQ(f, first);
    }
    // From here on a PostgreSQL server is needed. The comparison of the two SQLite files is
    // already done by then.
    REQUIRE_POSTGRES(pg);
    QString why;
    ASSERT_TRUE(testsupport::createFreshDatabase(pg, QStringLiteral("schema_sample"), &why)) << why.toStdString();
    auto c = openPostgres(pg, QStringLiteral("schema_sample"));
    ASSERT_TRUE(c);
    ASSERT_TRUE(schema::createSample(c->db, Engine::PostgreSQL, &why)) << why.toStdString();
    // Numbers read back as the engine keeps them: compare through the same text form.
    QSqlQuery q(c->db);
    // The engines are compared by totals and not by fingerprint, because the text of a number can
    // differ between them while its value is the same.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT SUM(CANTIDAD), SUM(COSTO) FROM V_MV_STOCK")));
    ASSERT_TRUE(q.next());
    // Opens the first file again, since its connection was closed at the end of the loop body.
    auto lite = openSqlite(dir.filePath(QStringLiteral("muestra0.sqlite")));
    QSqlQuery l(lite->db);
    ASSERT_TRUE(l.exec(QStringLiteral("SELECT SUM(CANTIDAD), SUM(COSTO) FROM V_MV_STOCK")));
    ASSERT_TRUE(l.next());
    // The totals are compared as floating point values with a small tolerance, because adding in
    // another order or type can change the last digits.
    EXPECT_NEAR(q.value(0).toDouble(), l.value(0).toDouble(), 1e-6);
    EXPECT_NEAR(q.value(1).toDouble(), l.value(1).toDouble(), 1e-4);
}

TEST(SampleDatabase, IsCreatedWholeOnlyWhenMissing) {
    QTemporaryDir dir;
    // The folder 'datos' does not exist yet, so the function has to create it: SQLite would not.
    const QString file = dir.filePath(QStringLiteral("datos/EJEMPLO.sqlite"));
    QString why;
    ASSERT_TRUE(schema::ensureSampleDatabase(file, &why)) << why.toStdString();
    ASSERT_TRUE(QFile::exists(file));
    // No file with this suffix may be left beside the finished one.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".nuevo")));
    {
        auto c = openSqlite(file);
        ASSERT_TRUE(c);
        EXPECT_EQ(count(c->db, QStringLiteral("V_MA_ARTICULOS")), schema::sample::kArticulos);
        // Emptying the table marks the file as changed by its user. The count of 0 after the next
        // call shows that the sample was neither loaded again nor replaced.
        ASSERT_TRUE(run(c->db, QStringLiteral("DELETE FROM V_MA_ARTICULOS")).ok);
    }
    // An existing file is the user's: left as it is.
    ASSERT_TRUE(schema::ensureSampleDatabase(file, &why)) << why.toStdString();
    {
        auto c = openSqlite(file);
        EXPECT_EQ(count(c->db, QStringLiteral("V_MA_ARTICULOS")), 0);
    }
    // A folder that cannot be made: refused with a reason, nothing left behind.
    const QString blocker = dir.filePath(QStringLiteral("archivo"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString impossible = blocker + QStringLiteral("/sub/EJEMPLO.sqlite");
    // Cleared so that the text checked below must come from this call.
    why.clear();
    EXPECT_FALSE(schema::ensureSampleDatabase(impossible, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(impossible));
}

// Takes one sample file through several upgrades. Each step opens it in its own block, changes it
// by hand and closes it before ensureSampleDatabase opens it again, as would happen between two
// runs of the program.
TEST(SampleDatabase, AnOlderFileGetsWhatTheSchemaGained) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("EJEMPLO.sqlite"));
    QString why;
    ASSERT_TRUE(schema::ensureSampleDatabase(file, &why)) << why.toStdString();
    {
        auto c = openSqlite(file);
        ASSERT_TRUE(c);
        dropArticleRowNumber(c->db, Engine::SQLite);
    }
    // At the next start the file keeps its articles and numbers them.
    ASSERT_TRUE(schema::ensureSampleDatabase(file, &why)) << why.toStdString();
    {
        auto c = openSqlite(file);
        EXPECT_EQ(count(c->db, QStringLiteral("V_MA_ARTICULOS")), schema::sample::kArticulos);
        // Distinct numbers for as many articles as the sample holds mean that the upgrade numbered
        // each row, because NULL is not counted.
        EXPECT_EQ(scalar(c->db, QStringLiteral("SELECT COUNT(DISTINCT ID) FROM V_MA_ARTICULOS")).toInt(),
                  schema::sample::kArticulos);
        EXPECT_TRUE(exists(c->db, QStringLiteral("VT_PL_CONTARIOS")));
    }
    // Samples made when the six articles of a line shared one name, bare or
    // followed by brand and presentation, get the varieties' descriptions and
    // abbreviations; an article the user renamed keeps his name.
    const auto id = [](int n) { return QStringLiteral("'%1'").arg(QString::number(n).rightJustified(25, QLatin1Char(' '))); };
    // The second field is an SQL expression, not a plain value: the longer form looks up each
    // article's brand, as the earlier names contained it.
    const struct {
        const char* nombre;
        const char* descripcion;   // what the earlier sample gave the line's articles 2 to 6
    } anteriores[] = {
        {"bare", "'Arroz largo fino'"},
        {"brand and presentation", "'Arroz largo fino ' || (SELECT m.DESCRIPCION FROM V_TA_TIPOARTICULO m "
                                   "WHERE m.IDTIPO = V_MA_ARTICULOS.IDTIPO) || ' x 1 kg'"},
    };
    for (const auto& anterior : anteriores) {
        SCOPED_TRACE(anterior.nombre);
        {
            // The block closes this connection before the upgrade runs on the file.
            auto c = openSqlite(file);
            // Articles 2 to 6 get the shared name. The abbreviation keeps its last three letters,
            // so 'ARROZ DOBLE CARO LPR' becomes 'ARROZ LARGO FINO LPR'. The codes are text of
            // equal width, so BETWEEN orders them like numbers.
            ASSERT_TRUE(run(c->db, QStringLiteral("UPDATE V_MA_ARTICULOS SET DESCRIPCION = %1, "
                                                  "DESCRIPABREV = 'ARROZ LARGO FINO ' || substr(DESCRIPABREV, -3) "
                                                  "WHERE IDARTICULO BETWEEN %2 AND %3")
                                       .arg(QString::fromLatin1(anterior.descripcion), id(2), id(6))).ok);
            // Six and not five, because article 1 carries this name by right. It confirms the
            // earlier state before the upgrade is tried.
            ASSERT_EQ(count(c->db, QStringLiteral("V_MA_ARTICULOS WHERE DESCRIPCION LIKE 'Arroz largo fino%'")), 6);
            ASSERT_TRUE(run(c->db, QStringLiteral("UPDATE V_MA_ARTICULOS SET DESCRIPCION = 'Arroz de la casa' "
                                                  "WHERE IDARTICULO = %1").arg(id(3))).ok);
        }
        ASSERT_TRUE(schema::ensureSampleDatabase(file, &why)) << why.toStdString();
        {
            auto c = openSqlite(file);
            // Only article 1 is left with the name: four of the others got their own back, and
            // article 3 had been renamed by the user.
            EXPECT_EQ(count(c->db, QStringLiteral("V_MA_ARTICULOS WHERE DESCRIPCION LIKE 'Arroz largo fino%'")), 1);
            // Description and abbreviation are both restored, the latter with the brand's three
            // letters at its end.
            EXPECT_EQ(count(c->db, QStringLiteral("V_MA_ARTICULOS WHERE IDARTICULO = %1 AND DESCRIPCION = 'Arroz doble "
                                                  "carolina' AND DESCRIPABREV = 'ARROZ DOBLE CARO LPR'").arg(id(2))),
                      1);
            EXPECT_EQ(count(c->db, QStringLiteral("V_MA_ARTICULOS WHERE IDARTICULO = %1 AND DESCRIPCION = 'Arroz yamaní'")
                                       .arg(id(5))),
                      1);
            // The upgrade recognises the names earlier samples gave and leaves any other, so the
            // user's own name survives.
            EXPECT_EQ(count(c->db, QStringLiteral("V_MA_ARTICULOS WHERE DESCRIPCION = 'Arroz de la casa'")), 1);
            // Put back as the sample made it, for the next earlier form.
            ASSERT_TRUE(run(c->db, QStringLiteral("UPDATE V_MA_ARTICULOS SET DESCRIPCION = 'Arroz parboil' "
                                                  "WHERE IDARTICULO = %1").arg(id(3))).ok);
        }
    }
    // A file that is no database is reported, not taken for one.
    const QString ajeno = dir.filePath(QStringLiteral("AJENO.sqlite"));
    {
        QFile f(ajeno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file needs some content: SQLite takes an empty one for a new database and would
        // simply fill it. With foreign bytes, opening may still work, and the error comes when the
        // file is first read.
        f.write("esto no es una base de datos, es un texto bastante largo para que no parezca vacio");
    }
    why.clear();
    EXPECT_FALSE(schema::ensureSampleDatabase(ajeno, &why));
    // The fixed beginning tells that the upgrade of an existing file failed, and not the creation
    // of a new one.
    EXPECT_TRUE(why.startsWith(QStringLiteral("No se pudo actualizar la base de datos"))) << why.toStdString();
}

// Runs each TEST_P of the fixture once per engine. A test name then ends in /SQLite or
// /PostgreSQL, which can be used to filter for one engine.
INSTANTIATE_TEST_SUITE_P(Schema, Engines, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
