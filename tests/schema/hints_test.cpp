#include "schema/catalogue.h"
#include "schema/hints.h"

#include <gtest/gtest.h>

// A name counts only when every table agrees: a column that is a date in one
// table and text in another must keep its texts as written.
TEST(DialectHints, NamesCountOnlyWhenEveryTableAgrees) {
    const QStringList dates = schema::dateColumnNames();
    const QStringList notNull = schema::notNullColumnNames();
    EXPECT_FALSE(dates.isEmpty());
    for (const QString& name : dates) {
        for (const schema::Table& t : schema::catalogue().tables) {
            if (const schema::Column* c = t.column(name)) {
                EXPECT_EQ(c->kind, schema::ColumnKind::DateTime) << t.name.toStdString() << "." << name.toStdString();
            }
        }
    }
    for (const QString& name : notNull) {
        for (const schema::Table& t : schema::catalogue().tables) {
            if (const schema::Column* c = t.column(name)) {
                EXPECT_TRUE(c->notNull || c->kind == schema::ColumnKind::Identity) << t.name.toStdString() << "." << name.toStdString();
            }
        }
    }
}
