/*
 * Reads number text into an exact digit string with a power of ten, then turns that into a double
 * or into whole ten-thousandths. Both public parsers hand their separators to parseWith, which
 * walks a Scanner once from left to right and passes '&' literals on to parseRadix. normalise
 * strips outer zeros, and the rounding in toCurrencyRaw depends on that. Text that is not a number
 * gives nullopt, while a value out of range raises overflow.
 */
#include "platform/vb/numparse.h"

#include "platform/vb/errors.h"

#include <cmath>
#include <limits>

namespace vb::detail {
namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x00A0); }

// Refers to the caller's text without copying it. At the end peek gives a null QChar, which equals
// none of the characters tested for, so callers can compare without asking atEnd first.
struct Scanner {
    const QString& s;
    qsizetype i = 0;
    bool atEnd() const { return i >= s.size(); }
    QChar peek() const { return atEnd() ? QChar() : s.at(i); }
    void skipBlanks() { while (!atEnd() && isBlank(s.at(i))) ++i; }
    // An empty token never matches, which is how parseInvariantNumber switches the currency symbol
    // off.
    bool take(const QString& token) {
        if (token.isEmpty() || !s.mid(i).startsWith(token, Qt::CaseInsensitive)) return false;
        i += token.size();
        return true;
    }
};

std::optional<ParsedNumber> parseRadix(Scanner& sc) {
    // sc is past the '&'.
    int base = 8;
    if (sc.peek() == u'h' || sc.peek() == u'H') { base = 16; ++sc.i; }
    else if (sc.peek() == u'o' || sc.peek() == u'O') { ++sc.i; }
    quint64 value = 0;
    int bits = 0;
    int count = 0;
    while (!sc.atEnd()) {
        int d = -1;
        const QChar c = sc.peek();
        if (c >= u'0' && c <= u'9') d = c.unicode() - u'0';
        else if (base == 16 && c.toUpper() >= u'A' && c.toUpper() <= u'F') d = c.toUpper().unicode() - u'A' + 10;
        if (d < 0 || d >= base) break;
        // Leading zeros cost no bits, so "&H0000000000000000FF" is still accepted. The check comes
        // before the multiplication so that value cannot wrap.
        if (value != 0 || d != 0) bits += (base == 16 ? 4 : 3);
        if (bits > 64) raiseOverflow();
        value = value * base + d;
        ++count;
        ++sc.i;
    }
    if (count == 0) return std::nullopt;
    // Significant bits only: "&O177777" is 16 bits even though 6 digits * 3 = 18.
    int sig = 0;
    for (quint64 v = value; v; v >>= 1) ++sig;
    ParsedNumber n;
    n.radix = true;
    n.radixValue = radixLiteral(value, sig);
    return n;
}

// Consumes a grouping separator; a plain blank stands for a no-break-space one.
bool isGroup(Scanner& sc, const QString& group) {
    // The blank is accepted because people type a plain space where the locale groups with a
    // no-break one.
    if (group.isEmpty()) return false;
    if (sc.take(group)) return true;
    if (group == QString(QChar(0x00A0)) && sc.peek() == u' ') {
        ++sc.i;
        return true;
    }
    return false;
}

// Keeps the value while shortening the digits: "01200" with exponent 0 becomes "12" with exponent
// 2. Zero ends as no digits and exponent 0, whatever exponent was written.
void normalise(ParsedNumber& n) {
    qsizetype lead = 0;
    while (lead < n.digits.size() && n.digits.at(lead) == '0') ++lead;
    n.digits.remove(0, lead);
    while (!n.digits.isEmpty() && n.digits.endsWith('0')) {
        n.digits.chop(1);
        ++n.exponent;
    }
    if (n.digits.isEmpty()) n.exponent = 0;
}

std::optional<ParsedNumber> parseWith(const QString& text, const QString& decimal,
                                      const QString& group, const QString& currency) {
    Scanner sc{text};
    sc.skipBlanks();
    // Tested before any sign or currency symbol, so a literal stands alone: "-&H10" is refused
    // because '&' is no decimal digit.
    if (sc.peek() == u'&') {
        ++sc.i;
        auto n = parseRadix(sc);
        sc.skipBlanks();
        if (!n || !sc.atEnd()) return std::nullopt;
        return n;
    }
    ParsedNumber n;
    bool paren = false, hadParen = false, sign = false, cur = false;
    // Sign, '(' and currency symbol are each taken at most once, with blanks between them. The '('
    // has to come before a sign, so "-(5)" finds no digits and fails.
    for (;;) {
        sc.skipBlanks();
        if (!hadParen && !sign && sc.peek() == u'(') { paren = hadParen = true; ++sc.i; continue; }
        if (!sign && (sc.peek() == u'-' || sc.peek() == u'+')) {
            sign = true;
            n.negative = sc.peek() == u'-';
            ++sc.i;
            continue;
        }
        if (!cur && (sc.take(currency))) { cur = true; continue; }
        break;
    }
    int mantissaDigits = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    while (!sc.atEnd()) {
        const QChar c = sc.peek();
        if (c >= u'0' && c <= u'9') {
            n.digits.append(char(c.unicode()));
            ++mantissaDigits;
            if (inFraction) ++fractionDigits;
            ++sc.i;
        } else if (!inFraction && sc.take(decimal)) {
            // A second decimal separator no longer matches, so it ends the loop and the leftover
            // text fails the end check.
            inFraction = true;
            n.hasFraction = true;
        } else if (!inFraction && mantissaDigits > 0 && isGroup(sc, group)) {
            // grouping separators are accepted anywhere in the integer part
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    // "12.50" arrives here as digits "1250" and gets exponent -2; normalise later makes it "125"
    // with -1.
    n.exponent = -fractionDigits;
    if (sc.peek() == u'e' || sc.peek() == u'E' || sc.peek() == u'd' || sc.peek() == u'D') {
        ++sc.i;
        bool expNeg = false;
        if (sc.peek() == u'-' || sc.peek() == u'+') { expNeg = sc.peek() == u'-'; ++sc.i; }
        qint64 e = 0;
        int count = 0;
        while (!sc.atEnd() && sc.peek() >= u'0' && sc.peek() <= u'9') {
            // The cap stops a long run of exponent digits from overflowing, yet lies far outside
            // what a double or Currency can hold.
            e = std::min<qint64>(e * 10 + (sc.peek().unicode() - u'0'), 100000);
            ++count;
            ++sc.i;
        }
        if (count == 0) return std::nullopt;
        n.exponent += int(expNeg ? -e : e);
        n.hasFraction = true;
    }
    // Trailing signs and symbols count only if none was seen in front, so "5-" is -5 and "-5-"
    // fails. Taking ')' clears paren, which leaves it set only for an unclosed '('.
    for (;;) {
        sc.skipBlanks();
        if (!sign && (sc.peek() == u'-' || sc.peek() == u'+')) {
            sign = true;
            n.negative = sc.peek() == u'-';
            ++sc.i;
            continue;
        }
        if (!cur && sc.take(currency)) { cur = true; continue; }
        if (paren && sc.peek() == u')') { paren = false; ++sc.i; continue; }
        break;
    }
    if (!sc.atEnd() || paren) return std::nullopt;
    if (hadParen) {
        if (sign) return std::nullopt;   // "(-5)" is not a number
        n.negative = true;
    }
    normalise(n);
    return n;
}

} // namespace

// The cast wraps at the chosen width: 0x8000 has 16 bits and gives -32768, while 0x10000 needs 17
// and stays 65536.
qint64 radixLiteral(quint64 value, int bits) {
    if (bits <= 16) return qint16(quint16(value));
    if (bits <= 32) return qint32(quint32(value));
    raiseOverflow();
}

std::optional<ParsedNumber> parseNumber(const QString& text, const QLocale& locale) {
    return parseWith(text, locale.decimalPoint(), locale.groupSeparator(), locale.currencySymbol());
}

std::optional<ParsedNumber> parseInvariantNumber(const QString& text) {
    return parseWith(text, QStringLiteral("."), QString(), QString());
}

double toDouble(const ParsedNumber& n) {
    if (n.radix) return double(n.radixValue);
    ParsedNumber x = n;
    normalise(x);
    if (x.digits.isEmpty()) return 0.0;
    // "125" with exponent -1 is 12.5, so magnitude is 2. The two limits settle values clearly
    // beyond a double's range; the conversion decides those in between.
    const qint64 magnitude = qint64(x.exponent) + x.digits.size();   // decimal digits before the point
    if (magnitude > 310) raiseOverflow();
    if (magnitude < -330) return 0.0;
    const QByteArray text = x.digits + 'e' + QByteArray::number(x.exponent);
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Qt reports both overflow and underflow as "not ok" with a zero.
    if (!ok && magnitude > 0) raiseOverflow();
    if (!std::isfinite(v)) raiseOverflow();
    return n.negative ? -v : v;
}

// Works on integers throughout so no binary rounding creeps in. The digits must already be
// normalised.
qint64 toCurrencyRaw(const ParsedNumber& n) {
    if (n.radix) {
        // A Long times 10000 always fits.
        return n.radixValue * 10000;
    }
    if (n.digits.isEmpty()) return 0;
    const int shift = n.exponent + 4;   // raw = digits * 10^shift
    QByteArray whole;
    bool roundUp = false;
    if (shift >= 0) {
        // Refuses a huge exponent before building its string of zeros.
        if (n.digits.size() + shift > 20) raiseOverflow();
        whole = n.digits + QByteArray(shift, '0');
    } else {
        // keep counts the digits that stay in front of the cut. "1.00015" is "100015" with
        // exponent -5, so shift is -1, keep is 5 and the parts are "10001" and "5": an exact half
        // after an odd digit, giving 10002. "1.00005" stays at 10000.
        const qsizetype keep = n.digits.size() + shift;
        if (keep < 0) return 0;   // far below half a ten-thousandth
        whole = n.digits.left(keep);
        const QByteArray rest = n.digits.mid(keep);
        // rest has no trailing zeros (normalised), so it is exactly half only when it is "5".
        if (rest.at(0) > '5' || (rest.at(0) == '5' && rest.size() > 1)) roundUp = true;
        else if (rest == "5") roundUp = !whole.isEmpty() && ((whole.back() - '0') % 2 == 1);
    }
    // Nineteen digits fit a quint64 even after rounding up, so the loop below cannot wrap.
    if (whole.size() > 19) raiseOverflow();
    quint64 mag = 0;
    for (char c : whole) mag = mag * 10 + quint64(c - '0');
    if (roundUp) ++mag;
    // The negative side reaches one further, to -2^63; negating in unsigned arithmetic keeps that
    // value from overflowing.
    const quint64 limit = n.negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                     : quint64(std::numeric_limits<qint64>::max());
    if (mag > limit) raiseOverflow();
    return n.negative ? qint64(0 - mag) : qint64(mag);
}

} // namespace vb::detail
