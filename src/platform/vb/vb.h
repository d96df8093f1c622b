#pragma once
// Everything the ported routines use from VB's run-time, in one include.
#include "platform/vb/codec.h"
#include "platform/vb/convert.h"
#include "platform/vb/currency.h"
#include "platform/vb/date.h"
#include "platform/vb/errors.h"
#include "platform/vb/format.h"
#include "platform/vb/locale.h"
#include "platform/vb/text.h"
#include "platform/vb/value.h"
