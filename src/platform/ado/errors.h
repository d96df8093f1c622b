#pragma once
// Errors of the data-access objects.
//
// A failure raises core::VbError with the number callers test for: the
// object's own numbers (3704 closed, 3705 already open, 3709 unusable
// connection, 3219 not allowed now, 3021 no current record, …) or, for what
// the database refused, the result code of the provider (0x80040E14 errors
// in the command, 0x80040E2F integrity violation, 0x80040E37 no such table,
// 0x80040E57 data too long, 0x80004005 unspecified, as a dropped link reports).
//
// What the database refused is also left in the connection's Errors
// collection, with NativeError holding the server's own number (2627
// duplicate key, 547 constraint, 515 null, 8152 truncation, 207 unknown
// column, 208 unknown object, 102 syntax, 2812 unknown procedure), whichever
// engine actually ran the statement. The object's own errors never enter it.
#include "platform/core/vberror.h"

#include <QString>
#include <vector>

namespace ado {

// Result codes of the provider.
namespace hr {
constexpr long Fail = core::hresult(0x80004005);             // unspecified; a dropped link
constexpr long ErrorsInCommand = core::hresult(0x80040E14);  // the command has errors
constexpr long MultipleStep = core::hresult(0x80040E21);     // a field refused its value
constexpr long IntegrityViolation = core::hresult(0x80040E2F);
constexpr long Timeout = core::hresult(0x80040E31);
constexpr long Cancelled = core::hresult(0x80040E4E);        // the server cancelled the statement
constexpr long NoTable = core::hresult(0x80040E37);
constexpr long RowNotLocated = core::hresult(0x80040E38);    // optimistic update lost
constexpr long DataOverflow = core::hresult(0x80040E57);     // text too long for its column
constexpr long NoTransaction = core::hresult(0x8004D00E);
constexpr long TransactionAborted = core::hresult(0x8004D019);   // undone before its owner ended it
} // namespace hr

// The objects' own error numbers.
namespace aderr {
constexpr long ArgumentsWrong = 3001;
constexpr long NoCurrentRecord = 3021;
constexpr long OperationNotAllowed = 3219;   // e.g. closing with an edit pending
constexpr long NotSupported = 3251;          // e.g. writing to a read-only recordset
constexpr long ItemNotFound = 3265;
constexpr long ObjectClosed = 3704;
constexpr long ObjectOpen = 3705;
constexpr long ConnectionUnusable = 3709;
} // namespace aderr

// The server numbers NativeError carries.
namespace native {
constexpr long NetworkError = 11;            // the link to the server is gone
constexpr long Syntax = 102;
constexpr long UnknownFunction = 195;
constexpr long InvalidColumn = 207;
constexpr long InvalidObject = 208;
constexpr long AmbiguousColumn = 209;
constexpr long ConversionFailed = 245;       // a text the column cannot read as its type
constexpr long NullNotAllowed = 515;
constexpr long Constraint = 547;
constexpr long CannotOpenDatabase = 4060;
constexpr long Deadlock = 1205;
constexpr long LockTimeout = 1222;          // waited too long for a row another session holds
constexpr long ObjectExists = 2714;
constexpr long DuplicateKey = 2627;
constexpr long ProcedureNotFound = 2812;
constexpr long StatementTerminated = 3621;
constexpr long CommitWithoutBegin = 3902;
constexpr long RollbackWithoutBegin = 3903;
constexpr long TransactionUndone = 3930;     // the transaction was undone before its owner ended it
constexpr long Truncation = 8152;
constexpr long LoginFailed = 18456;
} // namespace native

// One entry of a connection's Errors collection.
class Error {
public:
    Error() = default;
    Error(long number, long nativeError, QString sqlState, QString description, QString source = {})
        : number_(core::errorNumber(number)), native_(nativeError), sqlState_(std::move(sqlState)),
          description_(std::move(description)), source_(std::move(source)) {}

    long Number() const { return number_; }
    long NativeError() const { return native_; }
    const QString& SQLState() const { return sqlState_; }
    const QString& Description() const { return description_; }
    const QString& Source() const { return source_; }

private:
    long number_ = 0;
    long native_ = 0;
    QString sqlState_;
    QString description_;
    QString source_;
};

// A connection's list of provider errors of its last operation.
class Errors {
public:
    long Count() const { return long(list_.size()); }
    // Raises 3265 for an index outside 0..Count-1.
    const Error& Item(long index) const;
    void Clear() { list_.clear(); }

    // Used by the objects themselves.
    void add(const Error& e) { list_.push_back(e); }
    void set(std::vector<Error> errors) { list_ = std::move(errors); }
    const std::vector<Error>& all() const { return list_; }

private:
    std::vector<Error> list_;
};

// Raises one of the objects' own errors with its usual text.
[[noreturn]] void raise(long number, const QString& source);
[[noreturn]] void raise(long number, const QString& description, const QString& source);

// The usual text of one of the objects' own error numbers.
QString describe(long number);

// Whether an error is a wait for what another session holds given up: the
// server's lock timeout, or SQLite's database still locked by another
// program after the wait (which otherwise counts as a lost link, SQLSTATE
// HYT00 telling it from one).
bool esEsperaDeBloqueo(const Error& e);

// Whether an error is a statement the server cancelled because it ran past
// the command's time: PostgreSQL's statement timeout, SQL Server's query
// timeout (SQLSTATE HYT00). Neither a wait given up on what another session
// holds (SQLite's busy database and SQL Server's lock timeout share that
// state) nor a lost link: the session is sound and the statement may be
// run again.
bool esTiempoAgotado(const Error& e);

// Whether an error is a statement the server cancelled for another reason
// than its time: an administrator's cancel, or the server's own (SQLSTATE
// HY008). The session is sound, nothing of the statement was kept, and it
// may be run again; more time would not have helped it.
bool esCancelada(const Error& e);

// A failure of the database as the user reads it: the engine's own words
// (SQLite's, or the server's with or without its SQLSTATE) told in a Spanish
// sentence, followed by a line "Detalle: " and those words. `nativeError` is
// the server number the Errors collection gave the failure (0: unknown). A
// text that names none of these failures comes back as it is.
QString explicaFalla(const QString& description, long nativeError = 0);

namespace detail {

// What a backend throws when the engine refuses something: the entries for
// the Errors collection, the first one being the error raised to the caller.
struct ProviderFailure {
    std::vector<Error> errors;
    bool lostLink = false;
    const Error& first() const { return errors.front(); }
};

// One error of the server, as SQL Server would have numbered it. For the
// statement-level errors that SQL Server follows with "the statement has
// been terminated", that second entry is added too, since callers count
// the entries.
ProviderFailure serverError(long nativeError, const QString& description, const QString& source);

// The provider result code and SQLSTATE that go with a server number.
long resultCodeFor(long nativeError);
QString sqlStateFor(long nativeError);

// A lost link (result 0x80004005, native 11, SQLSTATE 08S01).
ProviderFailure lostLink(const QString& description, const QString& source);

// Maps an SQLite extended result code and message.
ProviderFailure fromSqlite(int extendedCode, const QString& message);
// Maps a PostgreSQL SQLSTATE and message.
ProviderFailure fromPostgres(const QString& sqlState, const QString& message);
// Maps an ODBC error: SQLSTATE and the native number the server gave.
ProviderFailure fromOdbc(const QString& sqlState, long nativeError, const QString& message);

// Whether a CHECK constraint that failed is one of the schema's length checks,
// which stand in for the server's own truncation error on engines that do
// not enforce declared text lengths.
bool isLengthCheck(const QString& message);

} // namespace detail

} // namespace ado
