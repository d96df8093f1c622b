#pragma once
// Compact storage of a buffered result: column descriptions and rows of
// 16-byte cells, texts and binary values kept in one byte arena. Cells hold
// what the engine gave (an integer, a real, a text, …) so that the values
// read can be compared back exactly in an optimistic update; the field's
// type decides how a cell reads as a value.
#include "platform/vb/value.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado::detail {

struct Cell {
    enum Tag : std::uint8_t { Null, Int, Real, Text, Blob, Date };
    std::uint8_t tag = Null;
    std::uint32_t len = 0;   // bytes of Text (UTF-8) and Blob
    union {
        std::int64_t i = 0;
        double d;            // Real; Date as a day serial
        std::uint64_t off;   // arena offset of Text and Blob
    };
};
static_assert(sizeof(Cell) == 16);

// Type, size and digits of a column as the field reports them.
struct TypeInfo {
    long type = 0;           // ado::DataType; 0 while unknown
    long definedSize = 0;
    int precision = 0;
    int scale = 0;
};

// A declared SQL type ("varchar(25)", "numeric(19,4)", "datetime", "int4", …)
// as a field type. numeric(19,4) and money are currency. Unknown names give
// type 0.
TypeInfo typeFromDeclared(const QString& declared);

struct ColumnInfo {
    QString name;
    QString baseTable;       // table the value comes from; empty for expressions
    QString baseColumn;
    QString declared;        // declared type as the engine reports it
    TypeInfo type;
};

class Rowset;

// The rest of a result the engine is still giving: a rowset read lazily
// holds one, and takes rows from it only as they are asked for.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Appends the next rows (one or more) to `into`; false (and done) once the
    // result has ended. A failure of the engine is thrown as ProviderFailure.
    virtual bool fetch(Rowset& into) = 0;
    // The rowset the rows go to; it follows the rowset when that is moved.
    Rowset* target = nullptr;
};

class Rowset {
public:
    Rowset() = default;
    // A copy has every row: the source is read to its end first.
    Rowset(const Rowset& other);
    Rowset& operator=(const Rowset& other);
    Rowset(Rowset&& other) noexcept;
    Rowset& operator=(Rowset&& other) noexcept;
    ~Rowset();

    std::vector<ColumnInfo> columns;
    std::vector<Cell> cells;   // row-major
    std::string arena;

    size_t columnCount() const { return columns.size(); }
    // The rows read so far (all of them once complete()).
    size_t rowCount() const { return columns.empty() ? 0 : cells.size() / columns.size(); }

    // Rows still to come from the engine, read on demand.
    void setSource(std::shared_ptr<RowSource> source);
    bool complete() const { return !source_; }
    // Reads until row r (from 0) is here or the result ends; whether it is.
    bool reach(size_t r);
    // Reads the rest of the result.
    void fetchAll();
    // The engine's rows with one more: appending needs every row read first.
    size_t totalRows() {
        fetchAll();
        return rowCount();
    }
    Cell* row(size_t r) { return cells.data() + r * columns.size(); }
    const Cell* row(size_t r) const { return cells.data() + r * columns.size(); }

    void setText(Cell& c, const char* utf8, size_t len) {
        c.tag = Cell::Text;
        c.len = std::uint32_t(len);
        c.off = arena.size();
        arena.append(utf8, len);
    }
    void setText(Cell& c, const QString& s) {
        const QByteArray u = s.toUtf8();
        setText(c, u.constData(), size_t(u.size()));
    }
    void setBlob(Cell& c, const char* data, size_t len) {
        setText(c, data, len);
        c.tag = Cell::Blob;
    }
    QString text(const Cell& c) const { return QString::fromUtf8(arena.data() + c.off, qsizetype(c.len)); }
    QByteArray bytes(const Cell& c) const { return QByteArray(arena.data() + c.off, qsizetype(c.len)); }

    // Settles the types of columns the engine gave no declared type for
    // (expressions), from the values they hold: integers, reals, texts, or
    // dates when every text is an ISO date.
    void inferTypes();

    // A column's value as the program reads it.
    vb::Value value(const Cell& c, const ColumnInfo& col) const;
    // A cell as a statement parameter, exactly as stored.
    QVariant parameter(const Cell& c) const;
    // A value assigned to a field, stored the way the column reads it back.
    // Raises 0x80040E21 when the value does not fit the column (a text longer
    // than its declared size, a text that is no number for a number column).
    Cell fromValue(const vb::Value& v, const ColumnInfo& col);

private:
    void copyFrom(const Rowset& other);
    std::shared_ptr<RowSource> source_;
};

// ISO date text "yyyy-MM-dd", optionally with " HH:mm[:ss[.fff]]" (or 'T').
bool parseIsoDate(const char* s, size_t len, double* serial);
// The ISO text SQLite stores dates as.
QString isoDateText(const vb::Date& d);

// A value as a statement parameter for the engine (Currency as exact text,
// dates as date-times, Booleans as 1/0, Empty and Null as NULL).
QVariant toParameter(const vb::Value& v);

} // namespace ado::detail
