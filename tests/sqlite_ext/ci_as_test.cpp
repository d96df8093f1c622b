// The loadable collation: a plain SQLite connection (as the sqlite3 shell
// opens one) reads, compares and changes the embedded database once the
// extension is loaded, and refuses to without it.
#include "schema/schema.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class CiAs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("contalia.sqlite")).toStdString();
        QString why;
        ASSERT_TRUE(schema::ensureSampleDatabase(QString::fromStdString(file_), &why)) << why.toStdString();
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db_), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(db_); }

    // The first column of the first row as text; the error text after "!".
    std::string run(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return std::string("!") + sqlite3_errmsg(db_);
        std::string out;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            out = std::string("!") + sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        return out;
    }

    void load() {
        ASSERT_EQ(sqlite3_enable_load_extension(db_, 1), SQLITE_OK);
        char* error = nullptr;
        // Loaded by its path without the suffix, as the README tells.
        std::string path = CONTARIOS_CI_AS;
        path = path.substr(0, path.rfind('.'));
        const int rc = sqlite3_load_extension(db_, path.c_str(), nullptr, &error);
        ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    }

    QTemporaryDir dir_;
    std::string file_;
    sqlite3* db_ = nullptr;
};

TEST_F(CiAs, WithoutTheExtensionTheTextColumnsCannotBeCompared) {
    EXPECT_EQ(run("SELECT COUNT(*) FROM TA_USUARIOS WHERE NOMBRE = 'deposito'"), "!no such collation sequence: ci_as");
}

TEST_F(CiAs, QueriesCompareAsTheProgramDoes) {
    load();
    const struct {
        const char* sql;
        const char* result;
    } cases[] = {
        {"SELECT COUNT(*) FROM TA_USUARIOS WHERE NOMBRE = 'deposito'", "1"},     // case ignored
        {"SELECT COUNT(*) FROM TA_USUARIOS WHERE NOMBRE = 'Deposito   '", "1"},  // trailing blanks ignored
        {"SELECT COUNT(*) FROM TA_USUARIOS WHERE NOMBRE = 'depósito'", "0"},     // accents kept
        {"SELECT NOMBRE FROM TA_USUARIOS ORDER BY NOMBRE", "ADMIN"},
        {"SELECT COUNT(*) FROM V_MA_ARTICULOS", "300"},
        {"SELECT 'ñandu' < 'oso' COLLATE ci_as", "1"},   // ñ is a letter of its own, after n
        {"SELECT 'Ñ' = 'ñ' COLLATE ci_as", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.sql), c.result) << c.sql;
}

TEST_F(CiAs, RepairsKeepTheColumnsLengthCheck) {
    load();
    EXPECT_EQ(run("UPDATE TA_USUARIOS SET GRUPO = 'Depósito central' WHERE NOMBRE = 'deposito'"), "");
    EXPECT_EQ(run("SELECT GRUPO FROM TA_USUARIOS WHERE NOMBRE = 'DEPOSITO'"), "Depósito central");
    EXPECT_EQ(run("UPDATE TA_USUARIOS SET GRUPO = '" + std::string(51, 'x') + "' WHERE NOMBRE = 'DEPOSITO'"),
              "!String or binary data would be truncated.");
    // Blanks beyond the length are not an excess.
    EXPECT_EQ(run("UPDATE TA_USUARIOS SET GRUPO = 'x" + std::string(60, ' ') + "' WHERE NOMBRE = 'DEPOSITO'"), "");
}

} // namespace
