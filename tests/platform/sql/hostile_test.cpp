// Texts no one writes by hand: nesting far beyond any statement of the
// program, and a stream of large texts. They are refused or forgotten,
// never a crash or a heap that only grows.
#include "platform/sql/dialect.h"

#include <gtest/gtest.h>

#include <functional>

using sql::Engine;

namespace {

// `levels` nestings of one form around a plain statement.
struct Nesting {
    const char* name;
    // Builds the whole statement for a given depth. In the bracketing forms the closing part is
    // repeated as often as the opening one, so the text stays well formed at any depth and only
    // the nesting can be refused.
    std::function<QString(int levels)> text;
};

QString repeat(const char* text, int n) { return QString::fromLatin1(text).repeated(n); }

const std::vector<Nesting>& nestings() {
    // Built once, on the first call, and shared by the tests below through a const reference.
    static const std::vector<Nesting> forms = {
        {"parentheses", [](int n) { return "SELECT " + repeat("(", n) + "1" + repeat(")", n) + " FROM T"; }},
        {"ISNULL", [](int n) { return "SELECT " + repeat("ISNULL(", n) + "A" + repeat(", 0)", n) + " FROM T"; }},
        {"CASE",
         [](int n) { return "SELECT " + repeat("CASE WHEN A = 1 THEN ", n) + "'x'" + repeat(" ELSE 'y' END", n) + " FROM T"; }},
        {"sub-selects",
         [](int n) { return "SELECT * FROM T WHERE A IN " + repeat("(SELECT A FROM T WHERE A IN ", n) + "(1)" + repeat(")", n); }},
        {"IF EXISTS ... ELSE",
         [](int n) { return repeat("IF EXISTS (SELECT 1 FROM T) DELETE T ELSE ", n) + "DELETE U"; }},
        {"BEGIN ... END", [](int n) { return repeat("BEGIN ", n) + "DELETE T " + repeat("END ", n); }},
    };
    return forms;
}

// Passes only on a TranslationError with the expected number and wording. An exception of another
// type is not caught here and fails the test through GoogleTest.
void expectRefused(const QString& text, Engine e) {
    try {
        sql::translate(text, e);
        // Reached only when translate() returned, since a refusal jumps to the handler.
        ADD_FAILURE() << "translated";
    } catch (const sql::TranslationError& err) {
        EXPECT_EQ(err.number(), 102);
        EXPECT_TRUE(err.description().startsWith(QStringLiteral("Construcción SQL no soportada en ")))
            << err.description().toStdString();
        EXPECT_TRUE(err.description().contains(QStringLiteral("anidamiento"))) << err.description().toStdString();
    }
}

TEST(Hostile, NestingWithinTheLimitTranslates) {
    for (const Nesting& f : nestings()) {
        SCOPED_TRACE(f.name);
        // 150 levels pass and 201 are refused below, so the limit may move between them without
        // breaking these tests.
        for (Engine e : {Engine::SQLite, Engine::PostgreSQL})
            EXPECT_NO_THROW(sql::translate(f.text(150), e));
    }
}

TEST(Hostile, DeepNestingIsRefusedWithTheDialectsError) {
    for (const Nesting& f : nestings()) {
        SCOPED_TRACE(f.name);
        // 201 probes just past the limit. 20000 is deep enough that recursing without a check
        // could exhaust the stack before any error was thrown.
        for (int levels : {201, 1000, 20000}) {
            SCOPED_TRACE(levels);
            expectRefused(f.text(levels), Engine::SQLite);
        }
        expectRefused(f.text(1000), Engine::PostgreSQL);
    }
}

TEST(Hostile, NestedCaseTakesTheTypeOfItsInnerBranches) {
    // The type found deep inside decides the outer +: texts are joined with ||.
    const QString deep = "SELECT " + repeat("CASE WHEN A = 1 THEN ", 150) + "'x'" + repeat(" END", 150) + " + B FROM T";
    // No CASE here has an ELSE, so the innermost 'x' is the one clue to the type of the left
    // operand; the text says nothing about the type of B.
    const QString out = sql::translate(deep, Engine::SQLite).at(0).text;
    EXPECT_TRUE(out.endsWith(QStringLiteral(" END || B FROM T"))) << out.right(40).toStdString();
}

TEST(Hostile, TheCacheIsBoundedInBytesAndSkipsLargeTexts) {
    sql::clearTranslationCache();
    // Texts of 1 MB, each used twice: none is kept.
    const QString filler = QString(1 << 20, u'x');
    // The number makes eight different texts, so each is translated twice under its own key rather
    // than sixteen times under one.
    for (int i = 0; i < 8; ++i) {
        const QString big = QStringLiteral("SELECT %1, '%2' FROM T").arg(i).arg(filler);
        sql::translate(big, Engine::SQLite);
        sql::translate(big, Engine::SQLite);
    }
    EXPECT_EQ(sql::translationCacheStats().entries, 0);

    // Many texts of 30 kB, each used three times: kept, but within the bound.
    const QString medium = QString(30 << 10, u'y');
    // 400 texts of 30720 characters come to 12288000 characters, about 24.6 MB at two bytes each.
    // That exceeds the 16 MiB allowed below, so they cannot all stay.
    for (int i = 0; i < 400; ++i) {
        const QString t = QStringLiteral("SELECT %1, '%2' FROM T").arg(i).arg(medium);
        for (int use = 0; use < 3; ++use)
            sql::translate(t, Engine::SQLite);
    }
    const sql::CacheStats s = sql::translationCacheStats();
    EXPECT_GT(s.entries, 10);
    EXPECT_LE(s.bytes, qsizetype(16) << 20);
    sql::clearTranslationCache();
}

TEST(Hostile, TextsUsedOnceAreNotKept) {
    sql::clearTranslationCache();
    // One arg() call fills both places marked %1, which gives a thousand distinct texts, each used
    // once.
    for (int i = 0; i < 1000; ++i)
        sql::translate(QStringLiteral("UPDATE T SET A = %1 WHERE B = 'c%1'").arg(i), Engine::PostgreSQL);
    EXPECT_EQ(sql::translationCacheStats().entries, 0);
    const QString again = QStringLiteral("SELECT A FROM T WHERE B = 1");
    // Repeated use earns a place, and the three uses share a single entry.
    for (int use = 0; use < 3; ++use)
        sql::translate(again, Engine::PostgreSQL);
    EXPECT_EQ(sql::translationCacheStats().entries, 1);
    sql::clearTranslationCache();
}

} // namespace
