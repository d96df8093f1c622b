/*
 * Does fixed-point arithmetic on a 64-bit count of ten-thousandths. Sums, products, quotients and
 * rounding are worked out in 128 bits and then narrowed by one shared range check, which raises
 * error 6 instead of wrapping. Text output is layered: the locale form edits the short form, which
 * trims the fixed four-decimal form.
 */
#include "platform/vb/currency.h"

#include "platform/vb/errors.h"
#include "platform/vb/numparse.h"

#include <cmath>
#include <limits>

namespace vb {
namespace {

using i128 = __int128;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

qint64 checked(i128 v) {
    if (v > i128(kMax) || v < i128(kMin)) raiseOverflow();
    return qint64(v);
}

// n / d rounded half to even; d > 0.
i128 divHalfEven(i128 n, i128 d) {
    i128 q = n / d;
    i128 r = n % d;
    if (r < 0) { r = -r; }
    const i128 twice = r * 2;
    // The division truncated toward zero, so the correction steps away from it, on the side of n.
    // With d = 10, 25 is a tie on an even 2 and stays 2, while 35 gives 4 and -35 gives -4.
    if (twice > d || (twice == d && (q % 2 != 0))) q += (n < 0) ? -1 : 1;
    return q;
}

constexpr qint64 pow10(int n) {
    qint64 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

} // namespace

Currency Currency::fromInt(qint64 units) { return fromRaw(checked(i128(units) * Scale)); }

Currency Currency::fromDouble(double value) {
    // Scale first, then round the scaled value half to even, as VB does.
    const double scaled = value * double(Scale);
    if (!std::isfinite(scaled)) raiseOverflow();
    const double r = std::nearbyint(scaled);
    // 2^63 is exact as a double but kMax is not, hence >= here; -2^63 itself still fits.
    if (r >= 9223372036854775808.0 || r < -9223372036854775808.0) raiseOverflow();
    return fromRaw(qint64(r));
}

std::optional<Currency> Currency::tryText(const QString& text) {
    const auto n = detail::parseInvariantNumber(text);
    // A number read with a radix is refused here, whereas tryLocaleText lets it through.
    if (!n || n->radix) return std::nullopt;
    return fromRaw(detail::toCurrencyRaw(*n));
}

std::optional<Currency> Currency::tryLocaleText(const QString& text, const QLocale& locale) {
    const auto n = detail::parseNumber(text, locale);
    if (!n) return std::nullopt;
    return fromRaw(detail::toCurrencyRaw(*n));
}

Currency Currency::fromText(const QString& text) {
    if (auto c = tryText(text)) return *c;
    raiseTypeMismatch();
}

Currency Currency::fromLocaleText(const QString& text, const QLocale& locale) {
    if (auto c = tryLocaleText(text, locale)) return *c;
    raiseTypeMismatch();
}

QString Currency::toFixed(int decimals) const {
    if (decimals < 0 || decimals > 4) raiseInvalidCall();
    const qint64 r = round(decimals).raw_;
    const bool neg = r < 0;
    // Negating as unsigned also covers the lowest raw value, whose magnitude has no qint64 form.
    const quint64 mag = neg ? quint64(0) - quint64(r) : quint64(r);
    const quint64 whole = mag / Scale;
    quint64 frac = mag % Scale;
    QString s = neg ? QStringLiteral("-") : QString();
    s += QString::number(whole);
    if (decimals > 0) {
        // Rounding already zeroed the digits cut here. For 1.25 to one decimal, raw 12500 becomes
        // 12000, and 2000 / 1000 leaves "1.2".
        frac /= quint64(pow10(4 - decimals));
        s += u'.' + QStringLiteral("%1").arg(frac, decimals, 10, QChar(u'0'));
    }
    return s;
}

QString Currency::toString() const {
    QString s = toFixed(4);
    while (s.endsWith(u'0') && s.contains(u'.')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

QString Currency::toLocaleString(const QLocale& locale) const {
    QString s = toString();
    const qsizetype dot = s.indexOf(u'.');
    if (dot >= 0) s.replace(dot, 1, locale.decimalPoint());
    if (raw_ < 0) s.replace(0, 1, locale.negativeSign());
    return s;
}

Currency Currency::round(int decimals) const {
    if (decimals < 0) raiseInvalidCall();
    if (decimals >= 4) return *this;
    const qint64 unit = pow10(4 - decimals);
    return fromRaw(checked(divHalfEven(raw_, unit) * unit));
}

Currency Currency::floor() const {
    qint64 q = raw_ / Scale;
    // Division truncates, so a negative with a fraction needs one less: -1.5 gives -1, then -2.
    if (raw_ % Scale != 0 && raw_ < 0) --q;
    return fromRaw(checked(i128(q) * Scale));
}

Currency Currency::operator-() const { return fromRaw(checked(-i128(raw_))); }

Currency& Currency::operator+=(Currency o) {
    raw_ = checked(i128(raw_) + o.raw_);
    return *this;
}

Currency& Currency::operator-=(Currency o) {
    raw_ = checked(i128(raw_) - o.raw_);
    return *this;
}

Currency& Currency::operator*=(Currency o) {
    // Both factors carry Scale, so one is divided out: 1.5 * 2.5 is 15000 * 25000 / 10000 = 37500,
    // or 3.75.
    raw_ = checked(divHalfEven(i128(raw_) * o.raw_, Scale));
    return *this;
}

Currency& Currency::operator/=(Currency o) {
    if (o.raw_ == 0) raiseDivisionByZero();
    i128 n = i128(raw_) * Scale;
    i128 d = o.raw_;
    // divHalfEven needs a positive divisor, so the sign moves to the dividend.
    if (d < 0) { n = -n; d = -d; }
    raw_ = checked(divHalfEven(n, d));
    return *this;
}

} // namespace vb
