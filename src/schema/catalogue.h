#pragma once
// The catalogue of the suite's tables and views as the program uses them,
// read from catalogue.txt. Every engine's DDL is generated from it, and the
// data layer can ask it what a column is (kind, width) where the engine
// itself cannot tell (SQLite keeps no widths).
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace schema {

enum class ColumnKind {
    Code,      // a code in its stored width (numeric codes right-aligned)
    Varchar,   // text with a maximum length
    Text,      // text without limit
    Int,
    SmallInt,
    BigInt,
    Bit,       // 0 or 1
    Float,
    Money,     // four decimals
    Numeric,   // precision and scale given
    DateTime,
    Blob,
    Identity,  // the table's key, numbered by the database
    RowNumber, // numbered by the database on insert (1, 2, …) beside the table's own key
};

struct Column {
    QString name;           // as written in the catalogue ("NUMERO ASIENTO" without brackets)
    ColumnKind kind = ColumnKind::Varchar;
    int length = 0;         // Code, Varchar: maximum characters; Numeric: precision
    int scale = 0;          // Numeric
    bool notNull = false;
    std::optional<QString> defaultValue;  // SQL literal as written, or "now"

    bool isText() const {
        return kind == ColumnKind::Code || kind == ColumnKind::Varchar || kind == ColumnKind::Text;
    }
};

struct Index {
    QString name;           // full name: ix_<table>_<suffix> or ux_<table>_<suffix>
    QStringList columns;
    bool unique = false;
};

struct Check {
    QString name;           // chk_<table>_<suffix>
    QString expression;     // portable SQL
};

struct Table {
    QString name;
    std::vector<Column> columns;
    QStringList key;        // primary key (empty when an identity column is the key)
    std::vector<Index> indexes;
    std::vector<Check> checks;
    QStringList retiredIndexes;   // made by an earlier version; dropped where found

    const Column* column(const QString& name) const;  // case ignored
    const Column* identity() const;
};

struct View {
    QString name;
    QString select;         // with the {COLLATE} and {columns:...} markers unexpanded
};

struct Catalogue {
    std::vector<Table> tables;
    std::vector<View> views;

    const Table* table(const QString& name) const;  // case ignored
    const View* view(const QString& name) const;     // case ignored
};

// Parses catalogue text. Returns nullopt with the line and reason in *why.
std::optional<Catalogue> parseCatalogue(const QString& text, QString* why = nullptr);

// The program's catalogue (the embedded catalogue.txt), parsed once.
const Catalogue& catalogue();

// What the catalogue says of a column, or nullptr (names compared case-blind).
const Column* findColumn(const QString& table, const QString& column);

} // namespace schema
