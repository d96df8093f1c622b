#pragma once
// The run-time errors the VB helpers raise, with the texts a Spanish VB
// run-time showed for them.
#include "platform/core/vberror.h"

namespace vb {

[[noreturn]] void raiseOverflow();             // 6  "Desbordamiento"
[[noreturn]] void raiseTypeMismatch();         // 13 "No coinciden los tipos"
[[noreturn]] void raiseInvalidCall();          // 5  "Llamada a procedimiento o argumento no válidos"
[[noreturn]] void raiseDivisionByZero();       // 11 "División por cero"
[[noreturn]] void raiseInvalidUseOfNull();     // 94 "Uso no válido de Null"
[[noreturn]] void raise(long number);          // any of the above, or a generic text

} // namespace vb
