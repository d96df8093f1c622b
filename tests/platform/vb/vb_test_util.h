#pragma once
#include "support/helpers.h"

namespace vbtest {
using testsupport::errorOf;
} // namespace vbtest
