#pragma once
#include "support/helpers.h"

namespace controls_test {
using testsupport::errorOf;
} // namespace controls_test
