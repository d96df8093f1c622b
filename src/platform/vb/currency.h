#pragma once
// VB's Currency: a 64-bit integer counting ten-thousandths, so amounts and
// quantities add up without binary-fraction drift. Range
// -922337203685477.5808 .. 922337203685477.5807; leaving it raises error 6.
#include <QLocale>
#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace vb {

class Currency {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    // Whole units (an Integer or Long assigned to a Currency).
    static Currency fromInt(qint64 units);
    // Ten-thousandths as stored.
    static constexpr Currency fromRaw(qint64 raw) { Currency c; c.raw_ = raw; return c; }
    // Rounds half to even at the fourth decimal, as VB's CCur does.
    static Currency fromDouble(double value);
    // Invariant text: optional blanks and sign, digits, optionally '.' and
    // more digits ("123.4567", "-0.5", "12"). Extra decimals round half to
    // even. Not a number -> error 13; too large -> error 6.
    static Currency fromText(const QString& text);
    // Text as typed in a locale: its decimal separator, grouping separators
    // allowed in the integer part, optional currency symbol, leading or
    // trailing sign, or parentheses for a negative. Errors as fromText.
    static Currency fromLocaleText(const QString& text, const QLocale& locale);
    // As fromText / fromLocaleText, but no value instead of error 13
    // (error 6 is still raised for a number that does not fit).
    static std::optional<Currency> tryText(const QString& text);
    static std::optional<Currency> tryLocaleText(const QString& text, const QLocale& locale);

    constexpr qint64 raw() const { return raw_; }
    double toDouble() const { return double(raw_) / double(Scale); }
    // Invariant text with only the decimals needed: "123.4567", "5", "-0.5".
    QString toString() const;
    // Invariant text with exactly `decimals` (0..4) decimals, rounded half to even.
    QString toFixed(int decimals) const;
    // As VB's CStr: the locale's decimal separator, no grouping, only the
    // decimals needed ("1234,5").
    QString toLocaleString(const QLocale& locale) const;

    // Rounded half to even to 0..4 decimals (VB's Round); other counts raise error 5.
    Currency round(int decimals = 0) const;
    // Whole part toward zero (Fix) and toward minus infinity (Int).
    Currency fix() const { return fromRaw(raw_ / Scale * Scale); }
    Currency floor() const;

    bool isZero() const { return raw_ == 0; }

    Currency operator-() const;
    Currency& operator+=(Currency o);
    Currency& operator-=(Currency o);
    // Product rounded half to even to four decimals.
    Currency& operator*=(Currency o);
    // Quotient rounded half to even to four decimals; by zero raises error 11.
    Currency& operator/=(Currency o);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, Currency b) { return a *= b; }
    friend Currency operator/(Currency a, Currency b) { return a /= b; }

    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    qint64 raw_ = 0;
};

} // namespace vb
