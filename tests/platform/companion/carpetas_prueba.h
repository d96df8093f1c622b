#pragma once
#include "support/helpers.h"

namespace companiontest {
using testsupport::CarpetasPrueba;
} // namespace companiontest
