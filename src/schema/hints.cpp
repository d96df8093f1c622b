/*
 * Works out from the catalogue which column names have a property in each table that uses them,
 * and hands the lists of date and not-null names to the dialect layer.
 */
#include "schema/hints.h"

#include "schema/catalogue.h"
#include "platform/sql/dialect.h"

#include <QHash>

namespace schema {

namespace {

// Names for which `holds` is true in every table that has a column of that name.
template <typename Pred>
QStringList namesWhereAlways(Pred holds) {
    // One table where the test fails settles the name for good, as the flag is never set back to
    // true.
    QHash<QString, bool> all;   // upper-case name -> holds everywhere so far
    QHash<QString, QString> spelling;
    for (const Table& t : catalogue().tables) {
        for (const Column& c : t.columns) {
            const QString key = c.name.toUpper();
            auto it = all.find(key);
            if (it == all.end()) {
                all.insert(key, holds(c));
                spelling.insert(key, c.name);
            } else if (!holds(c)) {
                it.value() = false;
            }
        }
    }
    QStringList out;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it.value())
            out << spelling.value(it.key());
    // The hash has no fixed order; sorting makes the list the same on each run.
    out.sort(Qt::CaseInsensitive);
    return out;
}

} // namespace

QStringList dateColumnNames() {
    return namesWhereAlways([](const Column& c) { return c.kind == ColumnKind::DateTime; });
}

QStringList notNullColumnNames() {
    // Identity columns count even if their notNull flag is not set.
    return namesWhereAlways([](const Column& c) { return c.notNull || c.kind == ColumnKind::Identity; });
}

void installDialectHints() {
    sql::setDateColumns(dateColumnNames());
    sql::setNotNullColumns(notNullColumnNames());
}

} // namespace schema
