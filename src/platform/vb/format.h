#pragma once
// VB's Format function.
//
// Numeric masks: '0' (digit or zero), '#' (digit or nothing), '.' (the
// locale's decimal separator; shown even when no decimal follows, so
// Format(5, "0.") is "5,"), ',' between digit placeholders (the locale's
// grouping, every three digits) or right before the decimal point (divides
// by 1000), '%' (times 100), "E+00"/"E-00" exponents, '\' and "…" literals,
// and up to four sections "positive;negative;zero;null". A number with
// more integer digits than placeholders keeps them all; "###" shows nothing
// for zero. Rounding is half away from zero on the number's decimal
// digits (15 significant digits for a Double), unlike CInt's half to even:
// Format(2.5, "0") is "3" and Format(1.005, "0.00") is "1,01". With one
// section a negative number is preceded by a minus sign, also when it
// rounds to zero (Format(-0.001, "0.00") is "-0,00"), as VB does.
//
// Date masks (letters in either case): d dd ddd dddd ddddd dddddd, w ww,
// m mm mmm mmmm (minutes when right after an hour or before a second), q,
// y yy yyyy, h hh, n nn, s ss, AM/PM am/pm A/P a/p AMPM (12-hour clock),
// c, ttttt; '/' and ':' are the locale's date and time separators.
//
// Text masks: '@' (character or blank), '&' (character or nothing), '<'
// lower case, '>' upper case, '!' fills from the left.
//
// Named formats: "General Number", "Currency", "Fixed", "Standard",
// "Percent", "Scientific", "General Date", "Long Date", "Medium Date",
// "Short Date", "Long Time", "Medium Time", "Short Time", "True/False",
// "Yes/No", "On/Off".
//
// The value decides the kind: a number takes a numeric mask (or a date mask,
// reading it as a date serial), a date a date mask (or a numeric one, its
// serial), a text is formatted as a number or a date when it reads as one
// and the mask wants one, else with the text placeholders or unchanged.
// Null gives "" (or the fourth section); Empty formats as zero with a
// numeric mask; an empty mask gives CStr.
#include "platform/vb/value.h"

#include <QString>

namespace vb {

QString Format(const Value& value, const QString& mask = QString());

} // namespace vb
