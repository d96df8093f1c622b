// Texts that differ only in their literal values share one translation, with
// the values as parameters; literals the translation depends on stay.
#include "platform/sql/dialect.h"

#include <gtest/gtest.h>

#include <thread>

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

namespace {

// What the parameterisation gives for a text: its translation and values
// (type and value), or nothing.
QString outcome(const std::optional<sql::ParameterisedUnits>& p) {
    if (!p)
        return QStringLiteral("(as written)");
    QString out = p->units->at(0).text;
    for (const QVariant& v : p->values)
        out += QStringLiteral(" | %1:%2").arg(QString::fromLatin1(v.typeName()), v.toString());
    return out;
}

// The same on a thread of its own: one that has run no text of any form,
// so it reads the whole text.
QString outcomeElsewhere(const QString& text, Engine engine) {
    QString out;
    std::thread t([&] { out = outcome(sql::translateParameterised(text, engine)); });
    t.join();
    return out;
}

} // namespace

// A thread that ran a form lately reads the values of its next texts off
// between the form's pieces; whatever the text, the outcome is the one of
// reading it whole.
TEST_F(ParameteriseTest, TextsReadOffALearntFormGiveWhatAWholeReadingGives) {
    const QString prefix = QStringLiteral("INSERT INTO lineas (codigo, nombre, cantidad) VALUES ");
    const char* const variants[] = {
        "(7, N'y''z', -3.25)",
        "(-7, n'y', -.5)",
        "(7, 'y', 5.)",
        "(7, 'y', .5)",
        "(7, 'a?b', 1)",
        "(7, 'x, 1)', 2)",
        "(7, '', 1)",
        "(7, '05/03/2024', 1)",
        "(7, 'y'/*c*/, 1)",
        "(7, 'y', 1e3)",
        "(7, 'y', 1E3)",
        "(7, 'y', 0x1F)",
        "(7, 'y', 1.2.3)",
        "(7, 'y', - 1)",
        "(7, 'y', --1\n2)",
        "(7, 'y', -0.0)",
        "(7, 'y' + 'z', 1)",
        "(7, 'y', 12345678901234567890)",
        "(7, 'y', 0.1234567890123456)",
        "(7, 'y', NULL)",
        "(7, 'y', ?)",
        "(7, 'y', 1), (8, 'z', 2)",
        "(7, 'y', 1);",
        "(7, 'y', 1) --fin",
        "(7, 'y', 1) ",
        "(7,'y', 1)",
        "(7, 'y', 1",
        "(7, 'sin cerrar, 1)",
        "(7, N'y', 1x)",
        "(7, 'y', 1.5)",
    };
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        sql::clearTranslationCache();
        for (const char* v : variants) {
            SCOPED_TRACE(v);
            const QString text = prefix + QString::fromUtf8(v);
            // The text's own form, if any, decided on by now.
            for (int i = 0; i < 2; ++i)
                outcomeElsewhere(text, engine);
            const QString whole = outcomeElsewhere(text, engine);
            // This thread learns the plain form, then reads the text.
            for (int i = 1; i <= 2; ++i)
                sql::translateParameterised(prefix + QStringLiteral("(%1, 'x', 2)").arg(i), engine);
            ASSERT_TRUE(sql::translateParameterised(prefix + QStringLiteral("(3, 'x', 2)"), engine));
            EXPECT_EQ(outcome(sql::translateParameterised(text, engine)), whole);
        }
    }
    // A NUL inside a value: left to the engine layer, both ways.
    const QString nul = prefix + QStringLiteral("(7, 'a") + QChar(0) + QStringLiteral("b', 1)");
    EXPECT_EQ(outcome(sql::translateParameterised(nul, Engine::SQLite)), QStringLiteral("(as written)"));
}
