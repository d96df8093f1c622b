/*
 * Turns a word into its Id and answers yes-or-no questions about that Id. One table holds the
 * name, Id and flags of each word: lookup searches it by name, while the four predicates read a
 * second array, built from the same table and indexed by Id. A caller looks a word up once and
 * then passes the Id around, so the text is not compared again. Unknown words become None, which
 * has no flags, so their Id can go straight to any predicate.
 */
#include "platform/sql/keywords.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace sql::kw {

namespace {

// One bit for each predicate at the end, so a word can hold several: SELECT has R | S | C, which
// is 7. In the table every word with S also has R, while the table hints have H alone and so are
// not reserved.
enum Flag : std::uint8_t { R = 1, S = 2, C = 4, H = 8 };

// The name must be in upper case, because lookup folds its input to upper case before comparing. A
// lower-case name here would never be found.
struct Entry {
    std::string_view name;
    Id id;
    std::uint8_t flags;
};

// Sorted by name, for the binary search (checked at compile time).
constexpr Entry kTable[] = {
    {"ABS", Abs, 0},
    {"ADD", Add, R},
    {"AFTER", After, C},
    {"ALL", All, R | C},
    {"ALTER", Alter, R | S},
    {"AND", And, R | C},
    {"ANSI_NULLS", AnsiNulls, 0},
    {"ANSI_PADDING", AnsiPadding, 0},
    {"ANSI_WARNINGS", AnsiWarnings, 0},
    {"ANY", Any, R},
    {"ARITHABORT", Arithabort, 0},
    {"AS", As, R | C},
    {"ASC", Asc, R},
    {"ASCII", Ascii, 0},
    {"AVG", Avg, 0},
    {"BEGIN", Begin, R | S},
    {"BETWEEN", Between, R | C},
    {"BIGINT", Bigint, 0},
    {"BIT", Bit, 0},
    {"BY", By, R | C},
    {"CASE", Case, R},
    {"CAST", Cast, 0},
    {"CEILING", Ceiling, 0},
    {"CHAR", Char, 0},
    {"CHARINDEX", Charindex, 0},
    {"CHECK", Check, R},
    {"COALESCE", Coalesce, 0},
    {"COLLATE", Collate, R},
    {"COLUMN", Column, R},
    {"COMMIT", Commit, R | S},
    {"CONCAT_NULL_YIELDS_NULL", ConcatNullYieldsNull, 0},
    {"CONSTRAINT", Constraint, R},
    {"CONVERT", Convert, R},
    {"COUNT", Count, 0},
    {"CREATE", Create, R | S},
    {"CROSS", Cross, R},
    {"DATALENGTH", Datalength, 0},
    {"DATE", Date, 0},
    {"DATEADD", Dateadd, 0},
    {"DATEDIFF", Datediff, 0},
    {"DATENAME", Datename, 0},
    {"DATEPART", Datepart, 0},
    {"DATETIME", Datetime, 0},
    {"DATETIME2", Datetime2, 0},
    {"DAY", Day, 0},
    {"DEC", Dec, 0},
    {"DECIMAL", Decimal, 0},
    {"DECLARE", Declare, R | S},
    {"DEFAULT", Default, R},
    {"DELETE", Delete, R | S},
    {"DESC", Desc, R},
    {"DIFFERENCE", Difference, 0},
    {"DISTINCT", Distinct, R | C},
    {"DISTRIBUTED", Distributed, R},
    {"DROP", Drop, R | S},
    {"ELSE", Else, R | C},
    {"END", End, R},
    {"ESCAPE", Escape, R},
    {"EXCEPT", Except, R | C},
    {"EXEC", Exec, R | S},
    {"EXECUTE", Execute, R | S},
    {"EXISTS", Exists, R | C},
    {"FASTFIRSTROW", Fastfirstrow, H},
    {"FLOAT", Float, 0},
    {"FLOOR", Floor, 0},
    {"FOR", For, R | C},
    {"FOREIGN", Foreign, R},
    {"FROM", From, R | C},
    {"FULL", Full, R},
    {"GETDATE", Getdate, 0},
    {"GETUTCDATE", Getutcdate, 0},
    {"GOTO", Goto, R | S},
    {"GRANT", Grant, R | S},
    {"GROUP", Group, R},
    {"HAVING", Having, R | C},
    {"HOLDLOCK", Holdlock, H},
    {"IDENT_CURRENT", IdentCurrent, 0},
    {"IF", If, R | S},
    {"IN", In, R | C},
    {"INDEX", Index, R},
    {"INNER", Inner, R},
    {"INSERT", Insert, R | S},
    {"INSTEAD", Instead, C},
    {"INT", Int, 0},
    {"INTEGER", Integer, 0},
    {"INTERSECT", Intersect, R | C},
    {"INTO", Into, R | C},
    {"IS", Is, R | C},
    {"ISDATE", Isdate, 0},
    {"ISNULL", Isnull, 0},
    {"ISNUMERIC", Isnumeric, 0},
    {"JOIN", Join, R | C},
    {"KEY", Key, R},
    {"LEFT", Left, R},
    {"LEN", Len, 0},
    {"LIKE", Like, R | C},
    {"LOWER", Lower, 0},
    {"LTRIM", Ltrim, 0},
    {"MAX", Max, 0},
    {"MIN", Min, 0},
    {"MONEY", Money, 0},
    {"MONTH", Month, 0},
    {"NCHAR", Nchar, 0},
    {"NEWID", Newid, 0},
    {"NOCOUNT", Nocount, 0},
    {"NOEXPAND", Noexpand, H},
    {"NOLOCK", Nolock, H},
    {"NOT", Not, R | C},
    {"NOWAIT", Nowait, H},
    {"NTEXT", Ntext, 0},
    {"NULL", Null, R},
    {"NULLIF", Nullif, 0},
    {"NUMERIC", Numeric, 0},
    {"NVARCHAR", Nvarchar, 0},
    {"OBJECT_ID", ObjectId, 0},
    {"OF", Of, R | C},
    {"ON", On, R},
    {"OPTION", Option, R},
    {"OR", Or, R | C},
    {"ORDER", Order, R},
    {"OUTER", Outer, R},
    {"OUTPUT", Output, 0},
    {"OVER", Over, R},
    {"PAGLOCK", Paglock, H},
    {"PATINDEX", Patindex, 0},
    {"PERCENT", Percent, R},
    {"POWER", Power, 0},
    {"PRIMARY", Primary, R},
    {"PRINT", Print, R | S},
    {"PROC", Proc, R},
    {"PROCEDURE", Procedure, R},
    {"QUOTED_IDENTIFIER", QuotedIdentifier, 0},
    {"QUOTENAME", Quotename, 0},
    {"RAISERROR", Raiserror, R | S},
    {"RAND", Rand, 0},
    {"READCOMMITTED", Readcommitted, H},
    {"READPAST", Readpast, H},
    {"READUNCOMMITTED", Readuncommitted, H},
    {"REAL", Real, 0},
    {"REFERENCES", References, R},
    {"REPEATABLEREAD", Repeatableread, H},
    {"REPLACE", Replace, 0},
    {"REPLICATE", Replicate, 0},
    {"RETURN", Return, R | S},
    {"REVERSE", Reverse, 0},
    {"REVOKE", Revoke, R | S},
    {"RIGHT", Right, R},
    {"ROLLBACK", Rollback, R | S},
    {"ROUND", Round, 0},
    {"ROWLOCK", Rowlock, H},
    {"RTRIM", Rtrim, 0},
    {"SAVE", Save, R | S},
    {"SCOPE_IDENTITY", ScopeIdentity, 0},
    {"SELECT", Select, R | S | C},
    {"SERIALIZABLE", Serializable, H},
    {"SET", Set, R | S | C},
    {"SIGN", Sign, 0},
    {"SMALLDATETIME", Smalldatetime, 0},
    {"SMALLINT", Smallint, 0},
    {"SMALLMONEY", Smallmoney, 0},
    {"SOUNDEX", Soundex, 0},
    {"SPACE", Space, 0},
    {"SQRT", Sqrt, 0},
    {"SQUARE", Square, 0},
    {"STR", Str, 0},
    {"STUFF", Stuff, 0},
    {"SUBSTRING", Substring, 0},
    {"SUM", Sum, 0},
    {"SYSDATETIME", Sysdatetime, 0},
    {"TABLE", Table, R},
    {"TABLOCK", Tablock, H},
    {"TABLOCKX", Tablockx, H},
    {"TEXT", Text, 0},
    {"THEN", Then, R | C},
    {"TIES", Ties, 0},
    {"TINYINT", Tinyint, 0},
    {"TOP", Top, R | C},
    {"TRAN", Tran, R},
    {"TRANSACTION", Transaction, R},
    {"TRUNCATE", Truncate, R | S},
    {"TRY", Try, R},
    {"UNICODE", Unicode, 0},
    {"UNION", Union, R | C},
    {"UNIQUE", Unique, R},
    {"UPDATE", Update, R | S},
    {"UPDLOCK", Updlock, H},
    {"UPPER", Upper, 0},
    {"USE", Use, R | S},
    {"VALUES", Values, R | C},
    {"VARCHAR", Varchar, 0},
    {"VIEW", View, R},
    {"WHEN", When, R | C},
    {"WHERE", Where, R | C},
    {"WHILE", While, R | S},
    {"WITH", With, R},
    {"WORK", Work, 0},
    {"XLOCK", Xlock, H},
    {"YEAR", Year, 0},
};

// Taken from the table itself, so adding a row needs no other count to be changed.
constexpr std::size_t kCount = sizeof(kTable) / sizeof(kTable[0]);

// Spreads the flags out by Id, whose order is that of the enum and not of the table. The array
// starts at zero, so an Id with no row, None among them, answers false to everything. If two rows
// shared an Id, the flags of the later one would stay.
std::array<std::uint8_t, Count_> buildFlags() {
    std::array<std::uint8_t, Count_> f{};
    for (const Entry& e : kTable)
        f[e.id] = e.flags;
    return f;
}

// Sized by Count_, the last enumerator, so new Ids must go before it to have a place here.
const std::array<std::uint8_t, Count_> kFlags = buildFlags();

// The comparison is strict, so a repeated name stops the build just as a misplaced one does. Order
// goes by character code: digits come before letters and the underscore after the capitals.
static_assert([] {
    for (std::size_t i = 1; i < kCount; ++i)
        if (!(kTable[i - 1].name < kTable[i].name))
            return false;
    return true;
}(), "keyword table must stay sorted");

} // namespace

// Folds the word into a buffer on the stack and searches the table for it. The word must come
// bare, since brackets or quotes would become part of the key and match nothing.
Id lookup(QStringView word) {
    char buf[32];
    const qsizetype n = word.size();
    // Leaves early on an empty word and on one that would overrun the buffer. The longest name,
    // CONCAT_NULL_YIELDS_NULL, has 23 characters; one of more than 32 could be in the table but
    // never be found.
    if (n == 0 || n > qsizetype(sizeof(buf)))
        return None;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = word[i].unicode();
        // No keyword has a character beyond ASCII, and leaving here also keeps the narrowing to
        // char below from losing bits.
        if (c >= 0x80)
            return None;
        // Lower-case ASCII letters lie 32 above the capitals: 'a' is 97 and 'A' is 65.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char16_t>(c - 32);
        buf[i] = static_cast<char>(c);
    }
    const std::string_view key(buf, static_cast<std::size_t>(n));
    const Entry* end = kTable + kCount;
    const Entry* it = std::lower_bound(kTable, end, key, [](const Entry& e, std::string_view k) { return e.name < k; });
    // lower_bound gives the first name not less than the key, which need not be equal: DATES lands
    // on DATETIME and must yield None. The test against end comes first because a key beyond YEAR
    // has no entry to read.
    return it != end && it->name == key ? it->id : None;
}

// These four index the array without a check, so the Id must be below Count_, as whatever lookup
// returns is.
bool reserved(Id id) { return kFlags[id] & R; }
bool startsStatement(Id id) { return kFlags[id] & S; }
// Independent of startsStatement: SELECT and SET answer true to both, INSERT only to that one and
// UNION only to this one.
bool continues(Id id) { return kFlags[id] & C; }
bool tableHint(Id id) { return kFlags[id] & H; }

} // namespace sql::kw
