#pragma once
// Internal: reading numbers from text the way VB's conversions do, kept
// exact (a digit string and a power of ten) so that Currency gets every
// decimal right and Double gets the correctly rounded value.
#include <QByteArray>
#include <QLocale>
#include <QString>
#include <optional>

namespace vb::detail {

struct ParsedNumber {
    bool negative = false;
    QByteArray digits;      // decimal digits, no leading zeros; empty means zero
    int exponent = 0;       // value = digits * 10^exponent
    bool radix = false;     // "&H…" / "&O…": the value is in radixValue
    qint64 radixValue = 0;
    bool hasFraction = false;   // a decimal separator or exponent was written
};

// Text in `locale`: blanks around, sign before or after, parentheses for a
// negative, the currency symbol, grouping separators in the integer part,
// the decimal separator, an exponent, and "&H"/"&O" literals.
std::optional<ParsedNumber> parseNumber(const QString& text, const QLocale& locale);
// The same with '.' as decimal separator and no grouping.
std::optional<ParsedNumber> parseInvariantNumber(const QString& text);

// Hex/octal digits as VB reads them: up to 16 bits is an Integer (so
// "&HFFFF" is -1), up to 32 bits a Long; more -> overflow.
qint64 radixLiteral(quint64 value, int bits);

double toDouble(const ParsedNumber& n);   // overflow -> error 6
// Ten-thousandths, rounded half to even; overflow -> error 6.
qint64 toCurrencyRaw(const ParsedNumber& n);

} // namespace vb::detail
