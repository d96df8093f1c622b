#pragma once
// Small helpers shared by the control tests.
#include "platform/core/vberror.h"

#include <functional>

namespace controls_test {

// The number of the VbError that f raises; 0 when it raises none.
inline long errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const core::VbError& e) {
        return e.number();
    }
    return 0;
}

} // namespace controls_test
