// A connection runs a text as the dialect translates it now: a translation
// made before the column traits were set is never reused after.
#include "ado_fixture.h"

#include "platform/sql/dialect.h"

namespace {

class TranslationCacheTest : public adotest::AdoFixture {
protected:
    void TearDown() override {
        sql::setDateColumns({});
        AdoFixture::TearDown();
    }
};

TEST_P(TranslationCacheTest, DateColumnsSetLaterApplyToTextsRunBefore) {
    // SQLite only: PostgreSQL reads a day-first text as a date by itself, so
    // there the translation that ran does not show.
    // The same text, often enough to be kept, before `alta` is known as a date.
    const QString select = QStringLiteral("SELECT codigo FROM articulo WHERE alta = '05/03/2024 10:30:00'");
    for (int use = 0; use < 3; ++use) {
        ado::Recordset rs = cn_.Execute(select);
        EXPECT_TRUE(rs.Eof()) << "a day-first text is no ISO date";
    }
    sql::setDateColumns({QStringLiteral("alta")});
    ado::Recordset rs = cn_.Execute(select);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("A1"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TranslationCacheTest, ::testing::Values(sql::Engine::SQLite), adotest::engineName);

} // namespace
