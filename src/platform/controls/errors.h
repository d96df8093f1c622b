#pragma once
// Run-time errors the controls raise, with the numbers and Spanish texts the
// program's error traps expect from them.
#include "platform/core/vberror.h"

namespace ctl {

namespace err {
constexpr long InvalidCall = 5;               // invalid procedure call or argument
constexpr long ArrayElementMissing = 340;     // control array element does not exist
constexpr long AlreadyLoaded = 360;           // control array element loaded twice
constexpr long InvalidPropertyValue = 380;
constexpr long InvalidPropertyIndex = 381;
constexpr long TextReadOnly = 383;            // a list-only combo's Text names no item
constexpr long CannotRemoveLastRow = 30015;   // grid: the last non-fixed row stays
constexpr long IndexOutOfBounds = 35600;      // collections of panels, columns, items
constexpr long ElementNotFound = 35601;
constexpr long KeyNotUnique = 35602;
} // namespace err

// Throws core::VbError with the control's text for `number`; `detail` fills
// the place holder of the texts that name something (the array element).
[[noreturn]] void raiseError(long number, const QString& detail = {});

} // namespace ctl
