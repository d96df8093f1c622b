/*
 * Turns an error number into a thrown core::VbError carrying that number and its Spanish text. The
 * named helpers only pick the number; all of them end in raise, the single place that throws, so
 * code after a call to one is not reached and callers need no return value there.
 */
#include "platform/vb/errors.h"

namespace vb {

namespace {
QString textFor(long number) {
    switch (number) {
    case core::err::InvalidProcedureCall:
        return QStringLiteral("Llamada a procedimiento o argumento no válidos");
    case core::err::Overflow: return QStringLiteral("Desbordamiento");
    case core::err::DivisionByZero: return QStringLiteral("División por cero");
    case core::err::TypeMismatch: return QStringLiteral("No coinciden los tipos");
    case core::err::InvalidUseOfNull: return QStringLiteral("Uso no válido de Null");
    case core::err::SubscriptOutOfRange: return QStringLiteral("El subíndice está fuera del intervalo");
    case core::err::BadFileName: return QStringLiteral("Nombre o número de archivo incorrecto");
    case core::err::FileNotFound: return QStringLiteral("No se ha encontrado el archivo");
    case core::err::BadFileMode: return QStringLiteral("Modo de archivo incorrecto");
    case 75: return QStringLiteral("Error de acceso a la ruta o el archivo");
    case core::err::PathNotFound: return QStringLiteral("No se ha encontrado la ruta de acceso");
    // Only the text falls back to a generic one; the exception still carries the number that was
    // asked for.
    default: return QStringLiteral("Error definido por la aplicación o el objeto");
    }
}
} // namespace

// This must throw on every path, since it and the helpers are declared [[noreturn]].
void raise(long number) { throw core::VbError(number, textFor(number)); }
void raiseOverflow() { raise(core::err::Overflow); }
void raiseTypeMismatch() { raise(core::err::TypeMismatch); }
void raiseInvalidCall() { raise(core::err::InvalidProcedureCall); }
void raiseDivisionByZero() { raise(core::err::DivisionByZero); }
void raiseInvalidUseOfNull() { raise(core::err::InvalidUseOfNull); }

} // namespace vb
