/*
 * Turns the failures of three engines into one shape, the SQL Server style errors the program
 * expects, and later reads that shape back. fromSqlite, fromPostgres and fromOdbc classify a
 * driver's code or state into a native number; serverError and lostLink derive the result code and
 * SQLSTATE from it and build a ProviderFailure. The predicates and explicaFalla work on the
 * finished error, so they depend on the exact pairs of native number and state chosen here: a
 * change in a mapping must be followed through to them.
 */
#include "platform/ado/errors.h"

#include <sqlite3.h>

#include <initializer_list>

namespace ado {

// Counted from 0: with two errors, 0 and 1 are valid, and 2 or -1 raises ItemNotFound.
const Error& Errors::Item(long index) const {
    if (index < 0 || index >= Count())
        raise(aderr::ItemNotFound, QStringLiteral("ADODB.Errors"));
    return list_[size_t(index)];
}

// Standard text for errors raised by number alone. A number without a text of its own still gives
// a usable description: 5 becomes "Error 5."
QString describe(long number) {
    switch (number) {
    case aderr::ArgumentsWrong:
        return QStringLiteral("Los argumentos son de tipo incorrecto, están fuera del intervalo aceptable "
                              "o están en conflicto con otros.");
    case aderr::NoCurrentRecord:
        return QStringLiteral("BOF o EOF es True, o el registro actual se eliminó. La operación solicitada "
                              "requiere un registro actual.");
    case aderr::OperationNotAllowed:
        return QStringLiteral("No se permite la operación en este contexto.");
    case aderr::NotSupported:
        return QStringLiteral("El conjunto de registros actual no admite actualizaciones. Puede deberse a "
                              "una limitación del proveedor o del tipo de bloqueo seleccionado.");
    case aderr::ItemNotFound:
        return QStringLiteral("No se encontró el elemento en la colección que corresponde al nombre o "
                              "número de referencia solicitado.");
    case aderr::ObjectClosed:
        return QStringLiteral("No se permite la operación si el objeto está cerrado.");
    case aderr::ObjectOpen:
        return QStringLiteral("No se permite la operación si el objeto está abierto.");
    case aderr::ConnectionUnusable:
        return QStringLiteral("No se puede usar la conexión para realizar esta operación. Está cerrada o "
                              "no es válida en este contexto.");
    case hr::RowNotLocated:
        return QStringLiteral("No se encuentra la fila para actualizarla. Algunos valores pueden haber "
                              "cambiado desde la última vez que se leyó.");
    case hr::MultipleStep:
        return QStringLiteral("Error en la operación de varios pasos. Compruebe los valores de estado.");
    case hr::NoTransaction:
        return QStringLiteral("No hay ninguna transacción activa.");
    default:
        return QStringLiteral("Error %1.").arg(number);
    }
}

// A lock wait has two forms. PostgreSQL and SQL Server give the native LockTimeout, whatever the
// state; a busy SQLite file comes from fromSqlite as NetworkError with state HYT00. A truly lost
// link has the same native number but state 08S01, so the state must be tested too.
bool esEsperaDeBloqueo(const Error& e) {
    return e.NativeError() == native::LockTimeout
           || (e.NativeError() == native::NetworkError && e.SQLState() == QLatin1String("HYT00"));
}

// HYT00 alone is not enough, since a busy SQLite file carries it as well. A PostgreSQL statement
// timeout has native 0 and HYT00, so it counts here and not as a lock wait.
bool esTiempoAgotado(const Error& e) { return e.SQLState() == QLatin1String("HYT00") && !esEsperaDeBloqueo(e); }

bool esCancelada(const Error& e) { return e.SQLState() == QLatin1String("HY008"); }

// Puts a plain sentence before the engine's own words, or returns the description unchanged when
// nothing is recognised. The first match wins, so the order of the branches is part of the result.
// Words and native numbers are both tested because some failures, such as a full SQLite disk,
// arrive with the general number 50000 and only their text tells them apart.
QString explicaFalla(const QString& description, long nativeError) {
    const QString d = description.toLower();
    // The description was put in lower case, so the texts passed here must be in lower case too or
    // they can never match.
    const auto dice = [&d](std::initializer_list<const char*> textos) {
        for (const char* t : textos)
            if (d.contains(QLatin1String(t)))
                return true;
        return false;
    };
    // A busy SQLite file carries NetworkError, so the lock branch must precede the lost connection
    // one. A cancel by user request must precede the timeout branch: PostgreSQL gives both state
    // 57014, and a message ending in "(57014)" would otherwise be explained as a timeout.
    QString frase;
    // SQLite's fixed texts first: it reports a busy file and a failed disk as
    // a lost link.
    if (dice({"database or disk is full", "no space left on device", "could not extend file", "(53100)"}) ||
        nativeError == 1105 || nativeError == 9002)
        frase = QStringLiteral("No queda espacio en el disco de la base de datos.");
    else if (dice({"database is locked", "database table is locked", "lock timeout", "could not obtain lock",
                   "deadlock detected", "(55p03)", "(40p01)"}) ||
             nativeError == native::LockTimeout || nativeError == native::Deadlock)
        frase = QStringLiteral("La base de datos está ocupada por otra estación y no respondió a tiempo: vuelva a "
                               "intentarlo en unos momentos.");
    else if (dice({"due to user request", "petición del usuario", "operation canceled", "operation cancelled"}))
        frase = QStringLiteral("El servidor canceló la operación (la canceló un administrador o el propio servidor): "
                               "vuelva a intentarlo.");
    else if (dice({"statement timeout", "query timeout", "(57014)"}))
        frase = QStringLiteral("La base de datos no respondió a tiempo (puede estar ocupada por otra estación): "
                               "vuelva a intentarlo en unos momentos.");
    else if (dice({"disk i/o error", "i/o error", "(58030)"}))
        frase = QStringLiteral("Falló la lectura o la escritura del disco de la base de datos.");
    else if (dice({"attempt to write a readonly database", "read-only transaction", "(25006)"}))
        frase = QStringLiteral("La base de datos no admite cambios (es de sólo lectura).");
    else if (dice({"unique constraint failed", "duplicate key", "(23505)"}) || nativeError == native::DuplicateKey ||
             nativeError == 2601)
        frase = QStringLiteral("La base de datos rechazó un dato repetido: otra estación guardó el mismo dato al "
                               "mismo tiempo.");
    else if (nativeError == native::NetworkError ||
             dice({"server closed the connection", "terminating connection", "no connection to the server",
                   "connection to server"}))
        frase = QStringLiteral("Se perdió la conexión con la base de datos.");
    if (frase.isEmpty())
        return description;
    // A blank description leaves the sentence alone, without an empty "Detalle:" line.
    const QString detalle = description.trimmed();
    return detalle.isEmpty() ? frase : frase + QStringLiteral("\r\nDetalle: ") + detalle;
}

void raise(long number, const QString& source) { throw core::VbError(number, describe(number), source); }

void raise(long number, const QString& description, const QString& source) {
    throw core::VbError(number, description, source);
}

namespace detail {

// Result code for a native number. Numbers not listed, among them Syntax, LockTimeout and 50000,
// fall to ErrorsInCommand; 0, meaning that no native number is known, gives the general Fail.
long resultCodeFor(long nativeError) {
    switch (nativeError) {
    case native::DuplicateKey:
    case 2601:   // duplicate key in a unique index
    case native::Constraint:
    case native::NullNotAllowed:
        return hr::IntegrityViolation;
    case native::Truncation:
        return hr::DataOverflow;
    case native::InvalidObject:
        return hr::NoTable;
    case native::ConversionFailed:
        return core::hresult(0x80040E07);
    case native::NetworkError:
    case native::CannotOpenDatabase:
    case native::LoginFailed:
    case native::Deadlock:
    case 0:
        return hr::Fail;
    default:
        return hr::ErrorsInCommand;
    }
}

// Companion of resultCodeFor: a native number added to one usually needs a case in the other. The
// default is 42000, so LockTimeout gets that state unless the caller puts in another, as fromOdbc
// does with the driver's.
QString sqlStateFor(long nativeError) {
    switch (nativeError) {
    case native::DuplicateKey:
    case 2601:
    case native::Constraint:
    case native::NullNotAllowed:
        return QStringLiteral("23000");
    case native::Truncation:
        return QStringLiteral("22001");
    case native::InvalidColumn:
        return QStringLiteral("42S22");
    case native::InvalidObject:
        return QStringLiteral("42S02");
    case native::NetworkError:
        return QStringLiteral("08S01");
    case native::LoginFailed:
        return QStringLiteral("28000");
    case native::Deadlock:
        return QStringLiteral("40001");
    case native::ConversionFailed:
        return QStringLiteral("22018");
    case native::StatementTerminated:
        return QStringLiteral("01000");
    case 0:
        return QStringLiteral("HY000");
    default:
        return QStringLiteral("42000");
    }
}

// Builds the failure from the native number. Refused data gets a second error, as SQL Server
// sends: a duplicate key gives DuplicateKey with 23000, then StatementTerminated with 01000, both
// under the same result code. The cause must stay first, because the first error is the one
// raised.
ProviderFailure serverError(long nativeError, const QString& description, const QString& source) {
    ProviderFailure f;
    f.errors.emplace_back(resultCodeFor(nativeError), nativeError, sqlStateFor(nativeError), description, source);
    switch (nativeError) {
    case native::DuplicateKey:
    case 2601:
    case native::Constraint:
    case native::NullNotAllowed:
    case native::Truncation:
        f.errors.emplace_back(resultCodeFor(nativeError), native::StatementTerminated,
                              sqlStateFor(native::StatementTerminated),
                              QStringLiteral("The statement has been terminated."), source);
        break;
    default:
        break;
    }
    return f;
}

// Besides the error, sets the lostLink flag, which serverError does not touch. The number is
// always NetworkError with state 08S01; a caller that needs another state replaces the first error
// afterwards.
ProviderFailure lostLink(const QString& description, const QString& source) {
    ProviderFailure f;
    f.errors.emplace_back(hr::Fail, native::NetworkError, sqlStateFor(native::NetworkError), description, source);
    f.lostLink = true;
    return f;
}

// Guesses from the message whether a failed check limits a length, so that it can be reported as a
// truncation. Both the expression and the constraint's name count: "length(nombre) <= 30" and
// "ck_nombre_len" match, "ck_estado" does not. Names given in the schema therefore steer the error
// number.
bool isLengthCheck(const QString& message) {
    const QString m = message.toLower();
    return m.contains(QLatin1String("length(")) || m.contains(QLatin1String("len(")) ||
           m.contains(QLatin1String("char_length(")) || m.contains(QLatin1String("truncat")) ||
           m.contains(QLatin1String("_len")) || m.contains(QLatin1String("len_")) ||
           m.contains(QLatin1String("longitud"));
}

// Takes the extended result code. Exact constraint kinds are settled first, while the code still
// tells them apart; the rest is judged by its primary code.
ProviderFailure fromSqlite(int code, const QString& message) {
    static const QString src = QStringLiteral("SQLite");
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
        return serverError(native::DuplicateKey, message, src);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return serverError(native::Constraint, message, src);
    case SQLITE_CONSTRAINT_NOTNULL:
        return serverError(native::NullNotAllowed, message, src);
    case SQLITE_CONSTRAINT_CHECK:
    case SQLITE_CONSTRAINT_TRIGGER:
        // The schema's number checks stand for the conversion the other
        // engines make and refuse.
        if (message.contains(QLatin1String("failed: num_"), Qt::CaseInsensitive))
            return serverError(native::ConversionFailed,
                               QStringLiteral("Error al convertir en número un texto que no lo es (%1).").arg(message),
                               src);
        // Reached only after the number checks, so a constraint named num_len is a failed
        // conversion and not a truncation. A trigger's refusal carries the trigger's own message
        // and is sorted by the same words.
        return serverError(isLengthCheck(message) ? native::Truncation : native::Constraint, message, src);
    default:
        break;
    }
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
    // SQLITE_BUSY. Variants not named above thus share the handling of their family.
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        return serverError(native::Constraint, message, src);
    case SQLITE_MISMATCH:
        return serverError(native::ConversionFailed, message, src);
    case SQLITE_BUSY: {
        // Still locked by another program after the wait: handled as a lost
        // link, but told apart by its state, as a wait that timed out.
        ProviderFailure f = lostLink(message, src);
        // Only the state changes, from 08S01 to HYT00; the lostLink flag stays set.
        // esEsperaDeBloqueo recognises exactly this pair of NetworkError and HYT00.
        f.errors.front() = Error(hr::Fail, native::NetworkError, QStringLiteral("HYT00"), message, src);
        return f;
    }
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return lostLink(message, src);
    case SQLITE_ERROR: {
        // SQLITE_ERROR covers many faults under one code, so the engine's English wording is all
        // there is to sort them by. What matches nothing becomes 50000 with the message intact.
        const QString m = message.toLower();
        if (m.contains(QLatin1String("no such column")))
            return serverError(native::InvalidColumn, message, src);
        if (m.contains(QLatin1String("no such table")) || m.contains(QLatin1String("no such view")))
            return serverError(native::InvalidObject, message, src);
        if (m.contains(QLatin1String("syntax error")) || m.contains(QLatin1String("incomplete input")) ||
            m.contains(QLatin1String("unrecognized token")))
            return serverError(native::Syntax, message, src);
        if (m.contains(QLatin1String("no such function")))
            return serverError(native::UnknownFunction, message, src);
        if (m.contains(QLatin1String("already exists")))
            return serverError(native::ObjectExists, message, src);
        if (m.contains(QLatin1String("ambiguous column")))
            return serverError(native::AmbiguousColumn, message, src);
        return serverError(50000, message, src);
    }
    default:
        return serverError(50000, message, src);
    }
}

ProviderFailure fromPostgres(const QString& state, const QString& message) {
    static const QString src = QStringLiteral("PostgreSQL");
    // Class 08 and the three states of a server shutting down or not yet accepting sessions mean
    // there is no session left to use.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return lostLink(message, src);
    struct Map { const char* state; long native; };
    // States with a single meaning, compared whole. Only the native number goes on: serverError
    // derives the state anew, so 40P01 is reported as 40001 and 22003, through 8115, as 42000.
    static const Map map[] = {
        {"23505", native::DuplicateKey}, {"23503", native::Constraint}, {"23502", native::NullNotAllowed},
        {"22001", native::Truncation},   {"42703", native::InvalidColumn}, {"42P01", native::InvalidObject},
        {"42601", native::Syntax},       {"42883", native::UnknownFunction}, {"42P07", native::ObjectExists},
        {"42702", native::AmbiguousColumn}, {"40P01", native::Deadlock}, {"55P03", native::LockTimeout}, {"22P02", native::ConversionFailed},
        {"3D000", native::CannotOpenDatabase}, {"28P01", native::LoginFailed}, {"28000", native::LoginFailed},
        {"22003", 8115}, {"22012", 8134}, {"42501", 229},
    };
    // Kept out of the table because one state covers every failed check, and the message must
    // decide between truncation and constraint.
    if (state == QLatin1String("23514"))
        return serverError(isLengthCheck(message) ? native::Truncation : native::Constraint, message, src);
    if (state == QLatin1String("57014")) {
        // One state for a statement past statement_timeout and for one
        // cancelled on the server (an administrator's pg_cancel_backend, a
        // client's cancel request): only the server's words tell them
        // apart, in English or Spanish. Another language's is taken for a
        // cancel, whose advice (try again) holds for both.
        const QString m = message.toLower();
        const bool tiempo = m.contains(QLatin1String("statement timeout"))
                            || m.contains(QLatin1String("tiempo de espera de sentencias"));
        // Built by hand, since serverError with native 0 would give Fail and HY000, and neither
        // esTiempoAgotado nor esCancelada would recognise the error.
        ProviderFailure f;
        f.errors.emplace_back(tiempo ? hr::Timeout : hr::Cancelled, 0,
                              tiempo ? QStringLiteral("HYT00") : QStringLiteral("HY008"), message, src);
        return f;
    }
    for (const Map& m : map)
        if (state == QLatin1String(m.state))
            return serverError(m.native, message, src);
    return serverError(50000, message, src);
}

// Here the native number is the server's own, so it needs no translation; only the state is
// examined, first for a lost link and then for a timeout or a cancel.
ProviderFailure fromOdbc(const QString& state, long nativeError, const QString& message) {
    static const QString src = QStringLiteral("SQL Server");
    if (state.startsWith(QLatin1String("08")))
        return lostLink(message, src);
    ProviderFailure f = serverError(nativeError, message, src);
    if (!state.isEmpty()) {
        // A query cancelled for its time carries the provider's timeout
        // result, as on PostgreSQL, and never the one a dropped link shares
        // with it; a lock timeout keeps its own.
        const bool tiempo = state == QLatin1String("HYT00") && nativeError != native::LockTimeout;
        const bool cancelada = state == QLatin1String("HY008");
        // Replaces only the first error, so a following StatementTerminated stays. Native 2601
        // with state 23000 keeps IntegrityViolation; HYT00 with another native number than
        // LockTimeout becomes Timeout. With an empty state the one derived by serverError remains.
        f.errors.front() = Error(tiempo ? hr::Timeout : cancelada ? hr::Cancelled : f.first().Number(), nativeError,
                                 state, message, src);
    }
    return f;
}

} // namespace detail

} // namespace ado
