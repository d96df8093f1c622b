#pragma once
// Shared helpers for the VB helper tests: the error number a call raises.
#include "platform/core/vberror.h"

#include <functional>

namespace vbtest {

// The VB error number raised by f, or 0 when it returns normally.
inline long errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const core::VbError& e) {
        return e.number();
    }
    return 0;
}

} // namespace vbtest

#include <QString>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
