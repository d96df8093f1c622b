// Texts that differ only in their literal values share one translation, with
// the values as parameters; literals the translation depends on stay.
#include "platform/sql/dialect.h"

#include <gtest/gtest.h>

using sql::Engine;

namespace {

// The third text of a form, after two that differ from it in the key value:
// by then the form is trusted when it is going to be.
std::optional<sql::ParameterisedUnits> thirdOfForm(const QString& form, Engine engine) {
    for (int i = 1; i <= 2; ++i)
        sql::translateParameterised(form.arg(i), engine);
    return sql::translateParameterised(form.arg(3), engine);
}

class ParameteriseTest : public ::testing::Test {
protected:
    void SetUp() override { sql::clearTranslationCache(); }
    void TearDown() override { sql::clearTranslationCache(); }
};

} // namespace

TEST_F(ParameteriseTest, TextsDifferingInLiteralsShareOneTranslation) {
    const QString a = QStringLiteral("INSERT INTO lineas (codigo, nombre, cantidad, costo) VALUES ('A1', N'It''s', 12, 0.25)");
    const QString b = QStringLiteral("INSERT INTO lineas (codigo, nombre, cantidad, costo) VALUES ('B7', N'Tuerca', -3, 10.5)");
    const QString c = QStringLiteral("INSERT INTO lineas (codigo, nombre, cantidad, costo) VALUES ('C', 'x', 0, 1.125);");
    // A form is first seen, then checked, then shared.
    EXPECT_FALSE(sql::translateParameterised(a, Engine::SQLite));
    const auto second = sql::translateParameterised(b, Engine::SQLite);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->units->at(0).text,
              "INSERT INTO lineas (codigo, nombre, cantidad, costo) VALUES (?, ?, ?, ?)");
    ASSERT_EQ(second->values.size(), 4u);
    EXPECT_EQ(second->values[0], QVariant(QStringLiteral("B7")));
    EXPECT_EQ(second->values[1], QVariant(QStringLiteral("Tuerca")));
    EXPECT_EQ(second->values[2], QVariant(qlonglong(-3)));
    EXPECT_EQ(second->values[3], QVariant(10.5));
    // A ';' at the end is the same statement, of another form.
    EXPECT_FALSE(sql::translateParameterised(c, Engine::SQLite));
    const auto third = sql::translateParameterised(a, Engine::SQLite);
    const auto fourth = sql::translateParameterised(b, Engine::SQLite);
    ASSERT_TRUE(third && fourth);
    EXPECT_EQ(third->units.get(), fourth->units.get()) << "one translation, kept once";
    EXPECT_EQ(third->values[1], QVariant(QStringLiteral("It's")));
}

TEST_F(ParameteriseTest, LiteralsTheTranslationDependsOnStay) {
    // `X` stands for the value under test beside a key that is always taken out.
    const struct {
        const char* value;
        Engine engine;
    } kept[] = {
        {"'05/03/2024'", Engine::SQLite},   // a date, ISO on a date column
        {"'2024-03-05 10:30'", Engine::PostgreSQL},
        {"''", Engine::SQLite},             // the server's date for an empty text
        {"NULL", Engine::SQLite},
        {"1e3", Engine::SQLite},
        {"0x1F", Engine::SQLite},
        {"12345678901234567890", Engine::SQLite},
        {"0.1234567890123456", Engine::SQLite},
        {"12.5", Engine::PostgreSQL},       // an exact numeric literal there
        {"CONVERT(INT, '5')", Engine::SQLite},
        {"'a' + 'b'", Engine::PostgreSQL},
        {"-(2)", Engine::SQLite},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(k.value);
        const QString form = QStringLiteral("INSERT INTO t (k, x) VALUES ('key%1', ") + QString::fromLatin1(k.value)
                           + QStringLiteral(")");
        const auto p = thirdOfForm(form, k.engine);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->values.size(), 1u);
        EXPECT_EQ(p->values[0], QVariant(QStringLiteral("key3")));
    }
}

TEST_F(ParameteriseTest, OtherStatementsKeepTheirText) {
    for (const char* form : {
             "SELECT TOP %1 * FROM t WHERE a = 'x'",
             "SELECT * FROM t WHERE a LIKE 'x%1%'",
             "UPDATE t SET a = %1 WHERE b = 'k'",
             "DELETE FROM t WHERE a = %1",
             "INSERT INTO t SELECT %1",
             "INSERT INTO t (a) VALUES (%1); INSERT INTO t (a) VALUES (2)",
             "INSERT INTO t (a, b) VALUES (%1, ?)",
             "IF NOT EXISTS (SELECT 1 FROM t) INSERT INTO t (a) VALUES (%1)",
         }) {
        SCOPED_TRACE(form);
        for (Engine e : {Engine::SQLite, Engine::PostgreSQL, Engine::SqlServer})
            EXPECT_FALSE(thirdOfForm(QString::fromLatin1(form), e));
    }
    // SQL Server receives every text unchanged.
    EXPECT_FALSE(thirdOfForm(QStringLiteral("INSERT INTO t (a) VALUES (%1)"), Engine::SqlServer));
}
