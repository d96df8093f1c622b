#pragma once
// VB's conversion and date functions. Texts are read and written in
// vb::locale() the way VB used the workstation's regional settings: its
// decimal and grouping separators for numbers, its short-date order for dates.
//
// Errors: Null where a value is needed -> 94 "Uso no válido de Null"; text
// that is not a number/date -> 13 "No coinciden los tipos"; out of range ->
// 6 "Desbordamiento"; a bad argument -> 5.
//
// Booleans as text follow the locale's language as VB's run-time did on a
// localised Windows: "Verdadero"/"Falso" in Spanish, "True"/"False"
// otherwise. CBool accepts both the English and the locale's words.
#include "platform/vb/currency.h"
#include "platform/vb/date.h"
#include "platform/vb/locale.h"
#include "platform/vb/value.h"

#include <QString>

namespace vb {

// Val: blanks, tabs and line feeds anywhere are ignored, then an optional
// sign, digits with '.' as decimal point (always, whatever the locale), an
// optional exponent (E or D), or "&H"/"&O" literals; reading stops at the
// first character that does not fit. Nothing readable gives 0.
double Val(const QString& text);

// Round half to even; Integer is 16 bits, Long 32 bits.
int CInt(const Value& v);
int CLng(const Value& v);
double CDbl(const Value& v);
Currency CCur(const Value& v);
// Numbers with the locale's decimal separator and no grouping; Doubles with
// up to 15 significant digits, in exponent form below 1E-04 or from 1E+15
// ("1E-05", "1,5E+16"); dates in the short-date form, with " HH:mm:ss" when
// the time is not midnight (a time alone when the date is the zero date).
QString CStr(const Value& v);
bool CBool(const Value& v);
Date CDate(const Value& v);

// True for numbers, Booleans, Empty and texts that CDbl accepts; false for
// Null, dates and other texts.
bool IsNumeric(const Value& v);
// True for dates and for texts CDate accepts.
bool IsDate(const Value& v);

// Text to date in `locale` (default vb::locale()). Accepted: the locale's
// day/month/year order with '/', '-' or '.' between the parts; ISO
// "yyyy-MM-dd" (also with 'T' before the time); an optional time
// "H:mm[:ss]" with optional AM/PM; or a time alone. One- or two-digit years:
// 00-29 are 20xx, 30-99 are 19xx. Impossible dates (31/02) are refused.
std::optional<Date> parseDate(const QString& text);
std::optional<Date> parseDate(const QString& text, const QLocale& locale);
// The locale's short-date pattern as VB shows it, with two-digit day and
// month and four-digit year ("dd/MM/yyyy" for es_AR).
QString shortDatePattern(const QLocale& locale);
// The words for True/False in the locale.
QString trueText(const QLocale& locale);
QString falseText(const QLocale& locale);
// The shortest text of a Double as CStr writes it.
QString doubleToText(double d, const QLocale& locale);

// Dates.
Date DateSerial(int year, int month, int day);   // month and day roll over; 0-29 -> 20xx, 30-99 -> 19xx
Date TimeSerial(int hour, int minute, int second);
Date Now();
Date Today();   // VB's Date function
// Intervals: "yyyy" years, "q" quarters, "m" months, "y"/"d"/"w" days, "ww"
// weeks, "h" hours, "n" minutes, "s" seconds (case-blind). Anything else
// raises error 5. Adding months keeps the day, or the month's last day.
Date DateAdd(const QString& interval, double number, Date date);
// Number of interval boundaries crossed from d1 to d2 (negative when d2 is
// earlier): "d" counts midnights, "h" hour changes, "ww" Sundays (or the
// given first day of the week), "w" whole weeks of seven days.
qint64 DateDiff(const QString& interval, Date d1, Date d2, int firstDayOfWeek = 1);
// 1..7 with 1 the first day of the week (default 1 = Sunday, as vbSunday).
int Weekday(Date date, int firstDayOfWeek = 1);
int Year(Date date);
int Month(Date date);
int Day(Date date);
int Hour(Date date);
int Minute(Date date);
int Second(Date date);
// Date part only (VB's DateValue applied to a Date) and time part only.
Date DateValue(Date date);
Date TimeValue(Date date);

// Fix truncates toward zero, Int toward minus infinity; Round is half to even.
double Fix(double d);
double Int(double d);
double Round(double d, int decimals = 0);

} // namespace vb
