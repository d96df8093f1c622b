/*
 * Buffers a query's rows and converts values between what the engine stored and what the program
 * reads. While a rowset has a source, reach() calls its fetch() until the wanted row has been
 * appended to cells and arena. Column types come from the declared SQL type or, where that gives
 * none, from inferTypes(), which looks at the rows already read. The type then steers value() on
 * the way out and fromValue() on the way in, while parameter() ignores it and hands on the stored
 * cell. Text and binary cells hold offsets into the arena, so a cell has meaning only with its own
 * rowset.
 */
#include "platform/ado/rowset.h"

#include "platform/ado/errors.h"
#include "platform/ado/types.h"
#include "platform/vb/convert.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace ado::detail {

namespace {

// Sizes reported for types without a length of their own: 2^31-1 for narrow text and binary,
// 2^30-1 for wide text. fromValue() does not check lengths against them.
constexpr long LongText = 2147483647;
constexpr long LongWText = 1073741823;

// Groups the field types by how a cell is converted, so value() and fromValue() must treat the
// same kind in matching ways: what one stores, the other has to read back.
enum class Kind { Unknown, Boolean, Integer, Real, Currency, Date, Text, Binary, Guid };

// Decimal and numeric count as Real, so their values reach the program as doubles; only adCurrency
// keeps exact decimals. Type 0 and types not listed are Unknown, which makes both conversions go
// by the cell or the value alone.
Kind kindOf(long type) {
    switch (type) {
    case adBoolean: return Kind::Boolean;
    case adSmallInt: case adInteger: case adTinyInt: case adUnsignedTinyInt: case adUnsignedSmallInt:
    case adUnsignedInt: case adBigInt: case adUnsignedBigInt:
        return Kind::Integer;
    case adSingle: case adDouble: case adDecimal: case adNumeric: case adVarNumeric:
        return Kind::Real;
    case adCurrency: return Kind::Currency;
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: case adFileTime: case adDBFileTime:
        return Kind::Date;
    case adBSTR: case adChar: case adWChar: case adVarChar: case adLongVarChar: case adVarWChar: case adLongVarWChar:
        return Kind::Text;
    case adBinary: case adVarBinary: case adLongVarBinary: return Kind::Binary;
    case adGUID: return Kind::Guid;
    default: return Kind::Unknown;
    }
}

// The one error fromValue() gives for a value the column cannot take. Being noreturn, it may end a
// switch case without a break.
[[noreturn]] void refuse() { raise(hr::MultipleStep, QStringLiteral("ADODB.Field")); }

int digit(char c) { return (c >= '0' && c <= '9') ? c - '0' : -1; }

// Reads exactly n digits from s[at]. The caller must have checked that they lie within the text;
// *out is written only when every character is a digit.
bool number(const char* s, size_t at, size_t n, int* out) {
    int v = 0;
    for (size_t k = 0; k < n; ++k) {
        const int d = digit(s[at + k]);
        if (d < 0) return false;
        v = v * 10 + d;
    }
    *out = v;
    return true;
}

// Accepts blanks around the number but nothing else after it; *out is left alone on failure.
bool parseDouble(const QString& text, double* out) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (ok) *out = d;
    return ok;
}

} // namespace

Rowset::Rowset(const Rowset& other) { copyFrom(other); }

Rowset& Rowset::operator=(const Rowset& other) {
    if (this != &other) {
        // The old source goes first: it belongs to the rows being replaced and must not append to
        // the new ones.
        source_.reset();
        copyFrom(other);
    }
    return *this;
}

// source_ is not copied, so the copy is complete. Offsets in the copied cells stay right because
// the arena is copied whole with them.
void Rowset::copyFrom(const Rowset& other) {
    // Two rowsets must not share what is still to come: the original reads
    // it all first, so both hold the same rows.
    const_cast<Rowset&>(other).fetchAll();
    columns = other.columns;
    cells = other.cells;
    arena = other.arena;
}

Rowset::Rowset(Rowset&& other) noexcept
    : columns(std::move(other.columns)), cells(std::move(other.cells)), arena(std::move(other.arena)),
      source_(std::move(other.source_)) {
    // The source keeps a plain pointer to its rowset. Without this, the backend completing pending
    // reads would call fetchAll() on the emptied rowset.
    if (source_) source_->target = this;
}

Rowset& Rowset::operator=(Rowset&& other) noexcept {
    if (this != &other) {
        columns = std::move(other.columns);
        cells = std::move(other.cells);
        arena = std::move(other.arena);
        // Replacing source_ releases the hold on the source this rowset had; its remaining rows
        // are not read.
        source_ = std::move(other.source_);
        if (source_) source_->target = this;
    }
    return *this;
}

Rowset::~Rowset() = default;

// Passing null leaves the rowset complete with the rows it holds, which is how the backend clears
// one before refilling it.
void Rowset::setSource(std::shared_ptr<RowSource> source) {
    source_ = std::move(source);
    if (source_) source_->target = this;
}

// Each fetch() may append several rows, so more than r + 1 can be here afterwards. With no columns
// rowCount() is 0, and the loop then runs until the source ends.
bool Rowset::reach(size_t r) {
    while (source_ && rowCount() <= r) {
        // Held here: the source may end itself (and its owner's hold) while it reads.
        const std::shared_ptr<RowSource> src = source_;
        bool more = false;
        try {
            more = src->fetch(*this);
        } catch (...) {
            // Rows read before the failure stay, and without a source the rowset counts as
            // complete: the error is thrown once, and later calls answer from what is here.
            source_.reset();
            throw;
        }
        if (!more) {
            source_.reset();
            // Complete: give back what growing by doubling left spare.
            cells.shrink_to_fit();
            arena.shrink_to_fit();
        }
    }
    return r < rowCount();
}

// Asks for an index no result gets to, so only the end of the source, or its failure, stops the
// loop in reach().
void Rowset::fetchAll() { reach(std::numeric_limits<size_t>::max() - 1); }

// Splits the text into a bare lower-case name and its arguments, then looks the name up:
// "Numeric(10, 2)" becomes "numeric" with "10" and "2". Without a closing bracket, everything
// after the opening one is taken as arguments.
TypeInfo typeFromDeclared(const QString& declared) {
    QString d = declared.simplified().toLower();
    QStringList args;
    const int open = int(d.indexOf(QLatin1Char('(')));
    if (open >= 0) {
        const int close = int(d.indexOf(QLatin1Char(')'), open));
        args = d.mid(open + 1, close < 0 ? -1 : close - open - 1).split(QLatin1Char(','));
        for (QString& a : args) a = a.trimmed();
        // What follows the bracket is kept: "timestamp(3) without time zone" becomes "timestamp
        // without time zone", whose ending is cut off below to leave "timestamp".
        d = (d.left(open) + (close < 0 ? QString() : d.mid(close + 1))).simplified();
    }
    // Gives the default both for a missing argument and for one that is no integer: "numeric(10)"
    // has precision 10 and scale 0, plain "numeric" 18 and 0.
    const auto arg = [&](int i, int dflt) {
        bool ok = false;
        const int v = i < args.size() ? args[i].toInt(&ok) : 0;
        return ok ? v : dflt;
    };
    const bool isMax = !args.isEmpty() && args[0] == QLatin1String("max");
    const auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (d == QLatin1String(n)) return true;
        return false;
    };
    // Trailing qualifiers of PostgreSQL's type names.
    if (d.endsWith(QLatin1String(" without time zone")))
        d.chop(18);
    else if (d.endsWith(QLatin1String(" with time zone")))
        d.chop(15);
    if (d.startsWith(QLatin1String("unsigned ")))
        d = d.mid(9);

    if (is({"int", "integer", "int4", "mediumint", "serial", "serial4"})) return {adInteger, 4, 10, 0};
    if (is({"smallint", "int2", "smallserial"})) return {adSmallInt, 2, 5, 0};
    if (is({"tinyint"})) return {adUnsignedTinyInt, 1, 3, 0};
    if (is({"bigint", "int8", "bigserial", "serial8"})) return {adBigInt, 8, 19, 0};
    // sqlbit: the domain over smallint a schema may give the server's bit columns.
    if (is({"bit", "boolean", "bool", "sqlbit"})) return {adBoolean, 2, 0, 0};
    if (is({"money", "smallmoney"})) return {adCurrency, 8, 19, 4};
    if (is({"numeric", "decimal", "number", "dec"})) {
        const int p = arg(0, 18), s = arg(1, 0);
        // Has to come before the general case: as adNumeric the column would read as a double, as
        // adCurrency it reads as an exact vb::Currency.
        if (p == 19 && s == 4) return {adCurrency, 8, 19, 4};
        return {adNumeric, 19, p, s};
    }
    if (is({"float", "double", "double precision", "float8"})) return {adDouble, 8, 15, 0};
    if (is({"real", "float4"})) return {adSingle, 4, 7, 0};
    if (is({"datetime", "datetime2", "smalldatetime", "timestamp", "timestamptz", "datetimeoffset"}))
        return {adDBTimeStamp, 16, 23, 3};
    if (is({"date"})) return {adDBDate, 6, 10, 0};
    if (is({"time", "timetz"})) return {adDBTime, 6, 8, 0};
    // bpchar without a length: text of any length whose trailing blanks do not count.
    if (is({"bpchar"}) && args.isEmpty()) return {adLongVarChar, LongText, 0, 0};
    if (is({"char", "character", "bpchar"})) return {adChar, arg(0, 1), 0, 0};
    if (is({"nchar", "national character", "national char"})) return {adWChar, arg(0, 1), 0, 0};
    if (is({"varchar", "character varying", "varchar2", "char varying"})) {
        // The long type also lifts the length check in fromValue(), which bounds only the fixed
        // and variable types that have a declared length.
        if (args.isEmpty() || isMax) return {adLongVarChar, LongText, 0, 0};
        return {adVarChar, arg(0, 1), 0, 0};
    }
    if (is({"nvarchar", "national character varying", "nvarchar2", "national char varying"})) {
        if (args.isEmpty() || isMax) return {adLongVarWChar, LongWText, 0, 0};
        return {adVarWChar, arg(0, 1), 0, 0};
    }
    if (is({"text", "clob", "citext", "longtext", "mediumtext"})) return {adLongVarChar, LongText, 0, 0};
    if (is({"ntext", "nclob"})) return {adLongVarWChar, LongWText, 0, 0};
    if (is({"blob", "image", "bytea", "longblob"})) return {adLongVarBinary, LongText, 0, 0};
    if (is({"varbinary"})) {
        if (args.isEmpty() || isMax) return {adLongVarBinary, LongText, 0, 0};
        return {adVarBinary, arg(0, 1), 0, 0};
    }
    if (is({"binary"})) return {adBinary, arg(0, 1), 0, 0};
    if (is({"uniqueidentifier", "uuid"})) return {adGUID, 16, 0, 0};
    // Type 0 leaves the column to inferTypes(). It also keeps the SQLite backend from reading the
    // result lazily, since the values of every row are needed to choose a type.
    return {};
}

// Works by fixed positions and checks the length before it looks at each part, so the text needs
// no terminator. *serial is written only on success; a well-formed text with an impossible date,
// such as 2023-02-30, is refused.
bool parseIsoDate(const char* s, size_t len, double* serial) {
    // yyyy-MM-dd[( |T)HH:mm[:ss[.f…]]]
    if (len < 10 || len > 29 || s[4] != '-' || s[7] != '-') return false;
    int y, mo, dd, h = 0, mi = 0, se = 0, ms = 0;
    if (!number(s, 0, 4, &y) || !number(s, 5, 2, &mo) || !number(s, 8, 2, &dd)) return false;
    // After the date, hours and minutes must come together; seconds may be left out, a fraction
    // needs them.
    if (len > 10) {
        if ((s[10] != ' ' && s[10] != 'T') || len < 16 || s[13] != ':') return false;
        if (!number(s, 11, 2, &h) || !number(s, 14, 2, &mi)) return false;
        if (len > 16) {
            if (s[16] != ':' || len < 19 || !number(s, 17, 2, &se)) return false;
            if (len > 19) {
                if (s[19] != '.' || len < 21) return false;
                // Weight of the next digit in milliseconds: ".25" gives 2*100 + 5*10 = 250. From
                // the fourth digit on the weight is 0, so ".1239" gives 123, though each character
                // must still be a digit.
                int scale = 100;
                for (size_t k = 20; k < len; ++k) {
                    const int dg = digit(s[k]);
                    if (dg < 0) return false;
                    ms += dg * scale;
                    scale /= 10;
                }
            }
        }
    }
    const QDate date(y, mo, dd);
    const QTime time(h, mi, se, ms);
    if (!date.isValid() || !time.isValid()) return false;
    *serial = vb::Date::fromParts(date, time).serial();
    return true;
}

QString isoDateText(const vb::Date& d) {
    // The form the dialect gives date literals, so stored dates compare as texts.
    const QDateTime dt = d.toDateTime();
    QString s = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (const int ms = dt.time().msec()) {
        // Padded to three digits before the trailing zeros go: 50 ms becomes "050", then ".05",
        // which parseIsoDate() reads back as 50. Without the padding it would come out as ".5",
        // half a second.
        QString frac = QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
        while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
        s += QLatin1Char('.') + frac;
    }
    return s;
}

// An invalid QVariant stands for NULL, and the SQLite backend binds it as such. Currency goes as
// text so that it never passes through a double.
QVariant toParameter(const vb::Value& v) {
    switch (v.type()) {
    case vb::Value::Type::Empty:
    case vb::Value::Type::Null: return {};
    case vb::Value::Type::Boolean: return QVariant(v.rawInteger() != 0 ? 1 : 0);
    case vb::Value::Type::Byte:
    case vb::Value::Type::Integer:
    case vb::Value::Type::Long: return QVariant(qlonglong(v.rawInteger()));
    case vb::Value::Type::Double: return QVariant(v.rawDouble());
    case vb::Value::Type::Currency: return QVariant(v.rawCurrency().toString());
    case vb::Value::Type::Date: return QVariant(v.rawDate().toDateTime());
    case vb::Value::Type::String: return QVariant(v.rawString());
    }
    return {};
}

// Sees only the rows read so far, so it is to be called once the result is whole. Columns that
// already have a type are skipped, and the cells themselves are not changed.
void Rowset::inferTypes() {
    const size_t n = columns.size(), rows = rowCount();
    for (size_t c = 0; c < n; ++c) {
        ColumnInfo& col = columns[c];
        if (col.type.type != 0) continue;
        bool anyInt = false, anyReal = false, anyText = false, anyBlob = false, anyDate = false;
        // Both start true and are cleared by the first value that breaks them: one integer of
        // 3000000000 makes the column adBigInt.
        bool allIso = true, fits32 = true;
        long longest = 0;
        for (size_t r = 0; r < rows; ++r) {
            const Cell& cell = cells[r * n + c];
            switch (cell.tag) {
            case Cell::Int:
                anyInt = true;
                if (cell.i < std::numeric_limits<std::int32_t>::min() || cell.i > std::numeric_limits<std::int32_t>::max())
                    fits32 = false;
                break;
            case Cell::Real: anyReal = true; break;
            case Cell::Date: anyDate = true; break;
            case Cell::Blob: anyBlob = true; break;
            case Cell::Text: {
                anyText = true;
                double serial;
                if (allIso && !parseIsoDate(arena.data() + cell.off, cell.len, &serial)) allIso = false;
                // Counted in UTF-16 units, not in UTF-8 bytes like cell.len, because fromValue()
                // compares the size with QString::size().
                const long chars = long(QString::fromUtf8(arena.data() + cell.off, qsizetype(cell.len)).size());
                if (chars > longest) longest = chars;
                break;
            }
            default: break;
            }
        }
        // The order decides mixed columns: a blob outweighs everything, text outweighs dates and
        // numbers, a real outweighs integers. ISO texts make a date column only when no number
        // stands among them; 1 beside "2024-01-05" gives text of size 10.
        if (anyBlob)
            col.type = {adLongVarBinary, LongText, 0, 0};
        else if (anyText && allIso && !anyInt && !anyReal)
            col.type = {adDBTimeStamp, 16, 23, 3};
        else if (anyText)
            col.type = {adVarWChar, std::max(longest, 1L), 0, 0};
        else if (anyDate)
            col.type = {adDBTimeStamp, 16, 23, 3};
        else if (anyReal)
            col.type = {adDouble, 8, 15, 0};
        else if (anyInt)
            col.type = fits32 ? TypeInfo{adInteger, 4, 10, 0} : TypeInfo{adBigInt, 8, 19, 0};
        else
            col.type = {adInteger, 4, 10, 0};   // only NULLs, as the server types a bare NULL
    }
}

// Nulls, dates and blobs read the same in any column. For the rest the column's kind is tried
// first; where it cannot convert the cell, the switch is left and the cell is returned by its own
// tag, so an unreadable date comes back as its text rather than as an error.
vb::Value Rowset::value(const Cell& c, const ColumnInfo& col) const {
    switch (c.tag) {
    case Cell::Null: return vb::Value::null();
    case Cell::Date: return vb::Value(vb::Date::fromSerial(c.d));
    case Cell::Blob: return vb::Value::fromVariant(QVariant(bytes(c)));
    default: break;
    }
    switch (kindOf(col.type.type)) {
    case Kind::Boolean:
        if (c.tag == Cell::Int) return vb::Value(c.i != 0);
        if (c.tag == Cell::Real) return vb::Value(c.d != 0.0);
        break;
    case Kind::Integer:
        if (c.tag == Cell::Int) {
            // The narrow value types are used only when the number fits: 300 in an
            // adUnsignedTinyInt column is returned as a plain integer.
            if (col.type.type == adSmallInt && c.i >= -32768 && c.i <= 32767) return vb::Value::integer(c.i);
            if (col.type.type == adUnsignedTinyInt && c.i >= 0 && c.i <= 255) return vb::Value::byte(c.i);
            return vb::Value(c.i);
        }
        if (c.tag == Cell::Real) return vb::Value(c.d);
        break;
    case Kind::Real:
        if (c.tag == Cell::Int) return vb::Value(double(c.i));
        if (c.tag == Cell::Real) return vb::Value(c.d);
        // Exact decimals may arrive as text, "12.50" for instance, and read as 12.5 here.
        if (c.tag == Cell::Text) {
            double d;
            if (parseDouble(text(c), &d)) return vb::Value(d);
        }
        break;
    case Kind::Currency:
        if (c.tag == Cell::Int) return vb::Value(vb::Currency::fromInt(c.i));
        if (c.tag == Cell::Real) return vb::Value(vb::Currency::fromDouble(c.d));
        if (c.tag == Cell::Text) {
            if (auto cur = vb::Currency::tryText(text(c))) return vb::Value(*cur);
        }
        break;
    case Kind::Date:
        if (c.tag == Cell::Text) {
            double serial;
            if (parseIsoDate(arena.data() + c.off, c.len, &serial)) return vb::Value(vb::Date::fromSerial(serial));
        }
        break;
    case Kind::Text:
    case Kind::Guid:
        if (c.tag == Cell::Int) return vb::Value(QString::number(c.i));
        // Fifteen significant digits hide the noise of binary fractions: 0.30000000000000004 reads
        // as "0.3".
        if (c.tag == Cell::Real) return vb::Value(QString::number(c.d, 'g', 15));
        break;
    default:
        break;
    }
    switch (c.tag) {
    case Cell::Int: return vb::Value(c.i);
    case Cell::Real: return vb::Value(c.d);
    case Cell::Text: return vb::Value(text(c));
    default: return vb::Value::null();
    }
}

// Takes no column on purpose: a date stored as text goes back as that same text, so a comparison
// with the stored value still matches, whereas value() would have parsed it.
QVariant Rowset::parameter(const Cell& c) const {
    switch (c.tag) {
    case Cell::Int: return QVariant(qlonglong(c.i));
    case Cell::Real: return QVariant(c.d);
    case Cell::Text: return QVariant(text(c));
    case Cell::Blob: return QVariant(bytes(c));
    case Cell::Date: return QVariant(vb::Date::fromSerial(c.d).toDateTime());
    default: return {};
    }
}

// Texts and blobs are appended to the arena; bytes of a value they replace stay there unused.
// Conversions and checks come before anything is appended, so a refused value leaves the arena as
// it was.
Cell Rowset::fromValue(const vb::Value& v, const ColumnInfo& col) {
    using T = vb::Value::Type;
    Cell c;
    if (v.isNull() || v.isEmpty()) return c;
    try {
        switch (kindOf(col.type.type)) {
        case Kind::Text:
        case Kind::Guid: {
            const QString s = v.toString();
            const long size = col.type.definedSize;
            // Lengths are counted in UTF-16 units: "abcdef" is refused for varchar(5). A size of 0
            // means no limit.
            const bool bounded = col.type.type == adChar || col.type.type == adWChar || col.type.type == adVarChar ||
                                 col.type.type == adVarWChar;
            // The server would refuse it; the field refuses it first, as ADO did.
            if (bounded && size > 0 && s.size() > size) refuse();
            setText(c, s);
            return c;
        }
        case Kind::Integer: {
            c.tag = Cell::Int;
            // Whole numbers are taken as they are, without a detour through double; other values
            // are converted and rounded, 2.5 to 2 and 3.5 to 4.
            if (v.type() == T::Boolean || v.type() == T::Byte || v.type() == T::Integer || v.type() == T::Long)
                c.i = v.rawInteger();
            else
                c.i = std::llrint(v.toDouble());   // the FPU rounds half to even, as VB did
            return c;
        }
        case Kind::Real:
            c.tag = Cell::Real;
            c.d = v.toDouble();
            return c;
        case Kind::Currency:
            // Kept as text because a cell has no currency tag and a double would lose exactness;
            // value() parses it back with tryText().
            setText(c, v.toCurrency().toString());
            return c;
        case Kind::Boolean:
            c.tag = Cell::Int;
            c.i = v.toBool() ? 1 : 0;
            return c;
        case Kind::Date:
            c.tag = Cell::Date;
            c.d = v.toDate().serial();
            return c;
        case Kind::Binary:
            if (v.isString()) {
                // One byte per character, so a string carries binary data through characters up to
                // 255. Values that are not strings are refused.
                const QByteArray b = v.rawString().toLatin1();
                setBlob(c, b.constData(), size_t(b.size()));
                return c;
            }
            refuse();
        case Kind::Unknown:
            break;
        }
    } catch (const core::VbError& e) {
        // A refusal raised above passes unchanged; any other VbError, such as a failed conversion,
        // is turned into the same refusal, so the caller meets a single error number.
        if (e.number() == hr::MultipleStep) throw;
        refuse();
    }
    // Reached only for columns of unknown kind: the value's own type picks the tag, and value()
    // later returns the cell by that tag.
    switch (v.type()) {
    case T::Boolean: c.tag = Cell::Int; c.i = v.rawInteger() ? 1 : 0; break;
    case T::Byte: case T::Integer: case T::Long: c.tag = Cell::Int; c.i = v.rawInteger(); break;
    case T::Double: c.tag = Cell::Real; c.d = v.rawDouble(); break;
    case T::Currency: setText(c, v.rawCurrency().toString()); break;
    case T::Date: c.tag = Cell::Date; c.d = v.rawDate().serial(); break;
    case T::String: setText(c, v.rawString()); break;
    default: break;
    }
    return c;
}

} // namespace ado::detail
