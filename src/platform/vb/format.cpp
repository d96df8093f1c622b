/*
 * Turns a Value into text under a mask or a format name. Format looks at the value's type and at
 * the mask's characters outside quotes and escapes, then hands the work to the number, date or
 * text formatter. Named formats are tried first and mostly come back through Format or formatDate
 * with a fixed mask. Each formatter breaks its mask into literals and placeholders before it fills
 * them. Numbers are carried as decimal digit strings, so scaling and rounding never go through
 * binary arithmetic.
 */
#include "platform/vb/format.h"

#include "platform/vb/convert.h"
#include "platform/vb/errors.h"
#include "platform/vb/numparse.h"

#include <cmath>

namespace vb {
namespace {

// ---------------------------------------------------------------- sections

// Splits a mask on ';' outside quotes and escapes.
QStringList sectionsOf(const QString& mask) {
    // Quotes and backslashes stay in the pieces, because the formatter that receives a section
    // reads them again. There is always at least one piece, and empty sections are kept: 0;;x
    // gives "0", "" and "x", which lets formatNumber tell an empty section from a missing one.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'"') quoted = !quoted;
        // An escaped pair is copied whole, so an escaped semicolon does not split and an escaped
        // quote does not open a quoted run. Inside quotes the backslash is an ordinary character.
        if (!quoted && c == u'\\' && i + 1 < mask.size()) {
            cur += c;
            cur += mask.at(++i);
            continue;
        }
        if (!quoted && c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// The characters of a mask outside quotes and escapes, for classifying it.
QString bareOf(const QString& mask) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'"') { quoted = !quoted; continue; }
        if (quoted) continue;
        // Skips the escaped character together with its backslash; a backslash at the very end
        // just ends the loop.
        if (c == u'\\') { ++i; continue; }
        out += c;
    }
    return out;
}

// Looks at the whole mask with all its sections, so a placeholder in the second section alone is
// enough.
bool hasDigitPlaceholders(const QString& mask) {
    const QString b = bareOf(mask);
    return b.contains(u'0') || b.contains(u'#');
}

// Lower-cased first, so DD counts like dd. The separate a/p test is needed because neither of its
// letters is in the list, while am/pm is already caught by its m.
bool hasDateTokens(const QString& mask) {
    const QString b = bareOf(mask).toLower();
    for (QChar c : b)
        if (QStringLiteral("dmyhnswqct").contains(c)) return true;
    return b.contains(QStringLiteral("am/pm")) || b.contains(QStringLiteral("a/p"));
}

// The case marks < and > and the direction mark ! count too, so a mask of just ">" reaches
// formatText and changes the case of the value.
bool hasTextPlaceholders(const QString& mask) {
    const QString b = bareOf(mask);
    for (QChar c : b)
        if (QStringLiteral("@&<>!").contains(c)) return true;
    return false;
}

// ---------------------------------------------------------------- numbers

// An exact decimal: digits * 10^exponent, digits without leading zeros.
struct Decimal {
    bool negative = false;
    // Empty means zero. After trim there are no trailing zeros either, so 1.50 is held as "15"
    // with exponent -1.
    QByteArray digits;
    int exponent = 0;
    bool isZero() const { return digits.isEmpty(); }
};

// Brings a Decimal to its one normal form. Leading zeros go without further change, while each
// trailing zero dropped adds one to the exponent: "00120" with exponent -2 becomes "12" with
// exponent -1, still 1.2. The sign of a zero is left alone, so callers must test isZero() before
// they trust `negative`.
void trim(Decimal& d) {
    qsizetype lead = 0;
    while (lead < d.digits.size() && d.digits.at(lead) == '0') ++lead;
    d.digits.remove(0, lead);
    while (!d.digits.isEmpty() && d.digits.endsWith('0')) {
        d.digits.chop(1);
        ++d.exponent;
    }
    if (d.digits.isEmpty()) d.exponent = 0;
}

// Infinities and NaN come out as zero. Cutting to 15 digits drops the binary tail before any
// rounding: 1.005 becomes exactly 1005 with exponent -3, and so rounds to 1.01 at two places.
Decimal fromDouble(double v) {
    Decimal d;
    if (v == 0.0 || !std::isfinite(v)) return d;
    d.negative = v < 0;
    // 15 significant digits, as VB shows a Double.
    const QByteArray e = QByteArray::number(std::fabs(v), 'e', 14);   // d.dddddddddddddde±XX
    const qsizetype epos = e.indexOf('e');
    d.digits = e.left(1) + e.mid(2, epos - 2);
    // The 15 digits are read as an integer, which moves the point 14 places: 1234.5 prints as
    // 1.23450000000000e+03, giving exponent 3 - 14 = -11, and trim reduces that to "12345" with
    // exponent -1.
    d.exponent = e.mid(epos + 1).toInt() - 14;
    trim(d);
    return d;
}

Decimal fromInteger(qint64 v) {
    Decimal d;
    d.negative = v < 0;
    // The magnitude is taken in unsigned arithmetic, since negating the smallest qint64 as a
    // signed number would overflow.
    d.digits = QByteArray::number(v < 0 ? quint64(0) - quint64(v) : quint64(v));
    trim(d);
    return d;
}

// Empty and Null count as zero. A string that does not parse as a number raises a type mismatch;
// Format avoids that by asking IsNumeric before it sends a string here.
Decimal decimalOf(const Value& v) {
    using T = Value::Type;
    switch (v.type()) {
    case T::Empty:
    case T::Null: return {};
    case T::Boolean:
    case T::Byte:
    case T::Integer:
    case T::Long: return fromInteger(v.rawInteger());
    case T::Double: return fromDouble(v.rawDouble());
    case T::Date: return fromDouble(v.rawDate().serial());
    case T::Currency: {
        Decimal d = fromInteger(v.rawCurrency().raw());
        // The raw integer counts ten-thousandths: 12.5 is 125000, held as "125" with exponent 3,
        // and taking off 4 gives exponent -1.
        if (!d.isZero()) d.exponent -= 4;
        trim(d);
        return d;
    }
    case T::String: {
        const auto n = detail::parseNumber(v.rawString(), locale());
        if (!n) raiseTypeMismatch();
        if (n->radix) return fromInteger(n->radixValue);
        Decimal d;
        d.negative = n->negative;
        // The parsed digits are used as they come, without the 15-digit cut that fromDouble makes.
        d.digits = n->digits;
        d.exponent = n->exponent;
        trim(d);
        return d;
    }
    }
    return {};
}

// Adds one to a decimal digit string.
QByteArray increment(QByteArray s) {
    // Carries from the right: "199" becomes "200". If every digit is a 9 the loop runs out and a
    // new leading 1 is added, so "99" becomes "100".
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s[i] == '9') {
            s[i] = '0';
        } else {
            s[i] = char(s[i] + 1);
            return s;
        }
    }
    return '1' + s;
}

// The value rounded half away from zero to `decimals` places, as an integer
// part (no leading zeros, "" for zero) and exactly `decimals` fraction digits.
void roundTo(const Decimal& d, int decimals, QByteArray& whole, QByteArray& frac) {
    // Works on the magnitude only, which is what makes halves go away from zero for both signs.
    // For 12.345 at two places, shift is -1 and keep is 4: "1234" is kept, the next digit 5 rounds
    // it up to "1235", and the split gives "12" and "35".
    QByteArray n;   // value * 10^decimals, rounded
    if (!d.isZero()) {
        const qsizetype shift = qsizetype(d.exponent) + decimals;
        if (shift >= 0) {
            n = d.digits + QByteArray(shift, '0');
        } else {
            const qsizetype keep = d.digits.size() + shift;
            // With keep at 0 the first digit alone decides: 0.05 at one place becomes 0.1. A
            // negative keep means the value is below a tenth of the last place, so n stays empty
            // and the result is zero.
            if (keep >= 0) {
                n = d.digits.left(keep);
                if (d.digits.at(keep) >= '5') n = increment(n.isEmpty() ? QByteArray("0") : n);
            }
        }
    }
    // Pads so that at least one digit stands before the fraction; 0.05 at two places has n = "5",
    // which becomes "005" and splits into "0" and "05".
    if (n.size() < decimals + 1) n = QByteArray(decimals + 1 - n.size(), '0') + n;
    whole = n.left(n.size() - decimals);
    frac = n.right(decimals);
    qsizetype lead = 0;
    while (lead < whole.size() && whole.at(lead) == '0') ++lead;
    whole.remove(0, lead);
}

struct NumToken {
    enum Kind { Digit, Literal, Point, Exponent } kind;
    QChar ch;          // '0' or '#' for Digit
    QString text;      // Literal text
    bool expPlus = false;
};

struct NumMask {
    // Digit placeholders and literals share each list in mask order, so text written between
    // digits comes out at its own place.
    QList<NumToken> integer, fraction, exponentDigits;
    QList<NumToken> trailing;   // literals after the exponent digits
    bool hasPoint = false;
    bool hasExponent = false;
    bool expPlus = false;
    bool grouping = false;
    // Each one divides the value by a thousand, and each percent sign below multiplies it by a
    // hundred; formatNumberSection applies both to the decimal exponent.
    int scaleThousands = 0;
    int percent = 0;
    int pointIndex = -1;   // index in `integer` where the point was (for output order)
};

// One pass from left to right, in which `part` moves from integer to fraction to exponent and
// never back. A second point is therefore a literal, and a comma after the integer part is
// dropped.
NumMask parseNumMask(const QString& s) {
    NumMask m;
    enum { Int, Frac, Exp } part = Int;
    // What a comma means depends on placeholders that may still follow, so positions are only
    // noted here and judged after the scan.
    QList<int> commas;   // positions in m.integer where a comma stood
    auto addLiteral = [&](const QString& t) {
        NumToken tok{NumToken::Literal, QChar(), t};
        if (part == Int) m.integer << tok;
        else if (part == Frac) m.fraction << tok;
        else m.trailing << tok;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'"') {
            // A quote that is never closed takes the rest of the mask as literal text.
            const qsizetype end = s.indexOf(u'"', i + 1);
            addLiteral(s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1));
            i = end < 0 ? s.size() : end;
        } else if (c == u'\\') {
            if (i + 1 < s.size()) addLiteral(QString(s.at(++i)));
        } else if (c == u'0' || c == u'#') {
            NumToken tok{NumToken::Digit, c, {}};
            if (part == Int) m.integer << tok;
            else if (part == Frac) m.fraction << tok;
            else m.exponentDigits << tok;
        } else if (c == u'.' && part == Int) {
            m.hasPoint = true;
            part = Frac;
        } else if (c == u',' && part == Int) {
            commas << int(m.integer.size());
        } else if ((c == u'E' || c == u'e') && part != Exp && i + 1 < s.size()
                   && (s.at(i + 1) == u'+' || s.at(i + 1) == u'-')) {
            // An E counts as an exponent only when a sign follows it directly; otherwise it is
            // printed as a letter.
            m.hasExponent = true;
            m.expPlus = s.at(i + 1) == u'+';
            part = Exp;
            ++i;
        } else if (c == u'%') {
            // The sign is both an instruction to scale and a character to print where it stands.
            ++m.percent;
            addLiteral(QStringLiteral("%"));
        } else if (c != u',') {
            addLiteral(QString(c));
        }
    }
    // A comma with digit placeholders on both sides groups; one after the
    // last integer placeholder divides by a thousand.
    int firstDigit = -1, lastDigit = -1;
    for (int k = 0; k < m.integer.size(); ++k)
        if (m.integer[k].kind == NumToken::Digit) {
            if (firstDigit < 0) firstDigit = k;
            lastDigit = k;
        }
    // A position is the index of the token after the comma, so one at or before the first
    // placeholder has no effect. In #,##0, the placeholders are 0 to 3 and the commas stand at 1
    // and 4: the first turns on grouping, the second divides by a thousand, and 1234567 shows as
    // 1,235 where the separator is a comma.
    for (int pos : commas) {
        if (firstDigit < 0 || pos <= firstDigit) continue;
        if (pos <= lastDigit) m.grouping = true;
        else ++m.scaleThousands;
    }
    return m;
}

QString groupDigits(const QString& digits, const QString& sep) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Counts from the right end: with seven digits, separators go in before indexes 1 and 4,
        // as in 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += digits.at(i);
    }
    return out;
}

// Digits placed into the integer placeholders, right to left; the leftmost
// placeholder takes whatever does not fit.
QString renderInteger(const NumMask& m, const QByteArray& wholeDigits, const QLocale& l) {
    // Every placeholder from the first 0 rightwards demands a digit, a # after it included, so #0#
    // needs two. With only # placeholders a zero integer part prints nothing, because roundTo
    // delivers it as an empty string.
    int placeholders = 0, minDigits = 0;
    bool seenZero = false;
    for (const NumToken& t : m.integer) {
        if (t.kind != NumToken::Digit) continue;
        ++placeholders;
        if (t.ch == u'0') seenZero = true;
        if (seenZero) ++minDigits;
    }
    QString digits = QString::fromLatin1(wholeDigits);
    if (digits.size() < minDigits) digits = QString(minDigits - digits.size(), u'0') + digits;

    QString out;
    // A mask such as .00 has no integer placeholder, but the integer part must not be lost: 12.5
    // still gives 12 before the point.
    if (placeholders == 0) {
        for (const NumToken& t : m.integer) out += t.text;
        return digits + out;
    }
    QList<QString> slot(m.integer.size());
    if (m.grouping) {
        int first = -1;
        for (int k = 0; k < m.integer.size(); ++k)
            if (m.integer[k].kind == NumToken::Digit) { first = k; break; }
        // The grouped number goes whole into the first placeholder and the others stay empty, so
        // literals between placeholders come out after it. Grouping is set only when a placeholder
        // exists, so `first` is always found.
        slot[first] = groupDigits(digits, l.groupSeparator());
    } else {
        // For 12345 under 00-00 the placeholders take 5, 4 and 3 from the right, and the leftmost
        // takes the remaining "12": 123-45.
        qsizetype remaining = digits.size();
        int seen = 0;
        for (int k = int(m.integer.size()) - 1; k >= 0; --k) {
            if (m.integer[k].kind != NumToken::Digit) continue;
            ++seen;
            if (seen == placeholders) {
                slot[k] = digits.left(remaining);
                remaining = 0;
            } else if (remaining > 0) {
                slot[k] = digits.mid(remaining - 1, 1);
                --remaining;
            }
        }
    }
    for (int k = 0; k < m.integer.size(); ++k)
        out += m.integer[k].kind == NumToken::Digit ? slot[k] : m.integer[k].text;
    return out;
}

// Needs exactly one digit in `frac` for each digit placeholder, which roundTo delivers when it is
// given countDigits(m.fraction). Under 0.0## the digits "500" shrink to "5"; the loop stops at a 0
// placeholder even when its digit is zero. Literals after a dropped digit are still printed.
QString renderFraction(const NumMask& m, const QByteArray& frac) {
    // Trailing '#' placeholders drop trailing zeros.
    QList<int> digitIdx;
    for (int k = 0; k < m.fraction.size(); ++k)
        if (m.fraction[k].kind == NumToken::Digit) digitIdx << k;
    int shown = int(digitIdx.size());
    while (shown > 0 && m.fraction[digitIdx[shown - 1]].ch == u'#' && frac.at(shown - 1) == '0') --shown;
    QString out;
    int d = 0;
    for (const NumToken& t : m.fraction) {
        if (t.kind == NumToken::Digit) {
            if (d < shown) out += QChar(frac.at(d));
            ++d;
        } else {
            out += t.text;
        }
    }
    return out;
}

int countDigits(const QList<NumToken>& tokens) {
    int n = 0;
    for (const NumToken& t : tokens) n += t.kind == NumToken::Digit;
    return n;
}

// Takes the Decimal by value because scaling changes its exponent. The sign is not printed here;
// formatNumber deals with it.
QString formatNumberSection(Decimal d, const QString& section, const QLocale& l) {
    const NumMask m = parseNumMask(section);
    d.exponent += 2 * m.percent - 3 * m.scaleThousands;
    const int decimals = countDigits(m.fraction);
    QString exponentText;
    if (m.hasExponent) {
        const int intPlaces = std::max(1, countDigits(m.integer));
        int e = 0;
        if (!d.isZero()) {
            // Chooses the power of ten that leaves intPlaces digits before the point: 12345 under
            // 0.00E+00 gives e = 5 + 0 - 1 = 4 and shows 1.23E+04.
            e = int(d.digits.size()) + d.exponent - intPlaces;
            Decimal t = d;
            t.exponent -= e;
            QByteArray w, f;
            // A trial rounding, only to see whether a carry adds an integer digit. 999.9 under
            // 0.00E+00 starts with e = 2 and rounds to 10.00, so e becomes 3, and the real
            // rounding below gives 1.00E+03.
            roundTo(t, decimals, w, f);
            if (w.size() > intPlaces) ++e;   // 9.99 -> 10.0 moves the exponent
            d.exponent -= e;
        }
        const int expDigits = countDigits(m.exponentDigits);
        QString digits = QString::number(std::abs(e));
        if (digits.size() < expDigits) digits = QString(expDigits - digits.size(), u'0') + digits;
        // A minus always shows; a plus shows only when the mask was written with E+.
        exponentText = QStringLiteral("E") + (e < 0 ? QStringLiteral("-") : m.expPlus ? QStringLiteral("+") : QString())
                     + digits;
        for (const NumToken& t : m.trailing) exponentText += t.text;
    }
    QByteArray whole, frac;
    roundTo(d, decimals, whole, frac);
    QString out = renderInteger(m, whole, l);
    // The point depends on the mask alone, so 5 under 0.## keeps it although no decimals follow.
    if (m.hasPoint) out += l.decimalPoint();
    out += renderFraction(m, frac);
    if (!m.hasExponent) {
        for (const NumToken& t : m.trailing) out += t.text;
    }
    return out + exponentText;
}

// The section is chosen from the value before rounding, so 0.001 under a three-section mask uses
// the first one even if it then shows as zero.
QString formatNumber(const Value& v, const QStringList& sections, const QLocale& l) {
    Decimal d = decimalOf(v);
    const bool negative = d.negative && !d.isZero();
    d.negative = false;
    QString section = sections.value(0);
    bool sign = negative;
    // A section for negatives supplies its own marks, so no sign is added: -1.5 under 0.00;(0.00)
    // gives (1.50). When that section is empty or missing, the first one is used with the locale's
    // minus in front.
    if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        section = sections[1];
        sign = false;
    } else if (d.isZero() && sections.size() >= 3 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    const QString text = formatNumberSection(d, section, l);
    return sign ? l.negativeSign() + text : text;
}

// ---------------------------------------------------------------- dates

QString pad2(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); }

struct DateToken {
    QChar letter;     // lower-case d m y h n s w q c t, 'a' for AM/PM, 0 for a literal
    int count = 0;
    QString text;     // literal text, or the AM/PM pattern
};

// A run of one letter in either case becomes one token, and its length later selects the form. The
// scan does not decide whether an m is a month or a minute; that needs the neighbouring tokens and
// waits for formatDateTokens.
QList<DateToken> tokenizeDate(const QString& s) {
    QList<DateToken> out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const QChar lc = c.toLower();
        if (c == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            out << DateToken{QChar(), 0, s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1)};
            i = end < 0 ? s.size() : end;
        } else if (c == u'\\') {
            if (i + 1 < s.size()) out << DateToken{QChar(), 0, QString(s.at(++i))};
        } else if (lc == u'a') {
            const QString rest = s.mid(i);
            QString ampm;
            for (const QString& p : {QStringLiteral("am/pm"), QStringLiteral("a/p"), QStringLiteral("ampm")})
                if (rest.startsWith(p, Qt::CaseInsensitive)) { ampm = rest.left(p.size()); break; }
            if (ampm.isEmpty()) {
                out << DateToken{QChar(), 0, QString(c)};
            } else {
                // The pattern is stored as written in the mask, so the output can repeat its upper
                // or lower case.
                out << DateToken{u'a', 1, ampm};
                // One less than the length, because the loop's own step moves past the last
                // character; the letter runs below do the same.
                i += ampm.size() - 1;
            }
        } else if (QStringLiteral("dmyhnswqct").contains(lc)) {
            qsizetype j = i;
            while (j < s.size() && s.at(j).toLower() == lc) ++j;
            out << DateToken{lc, int(j - i), {}};
            i = j - 1;
        } else {
            out << DateToken{QChar(), 0, QString(c)};
        }
    }
    return out;
}

// Takes the first character that is not a letter in the locale's short date pattern, with a slash
// when there is none.
QChar dateSeparator(const QLocale& l) {
    for (QChar c : shortDatePattern(l))
        if (!c.isLetter()) return c;
    return u'/';
}

// Weeks start on Sunday and week 1 is the one holding 1 January, however short. In a year that
// starts on a Wednesday jan1 is 3: day 4, a Saturday, gives 6 / 7 + 1 = 1, and day 5 gives 7 / 7 +
// 1 = 2.
int weekOfYear(const QDate& d) {
    const int jan1 = QDate(d.year(), 1, 1).dayOfWeek() % 7;   // Sunday = 0
    return (d.dayOfYear() - 1 + jan1) / 7 + 1;
}

QString formatDate(Date date, const QString& mask, const QLocale& l);

QString formatDateTokens(Date date, const QList<DateToken>& tokens, const QLocale& l) {
    const QDateTime dt = date.toSecondDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    bool twelve = false;
    // Found before any output, since an AM/PM mark usually stands after the hour it changes.
    for (const DateToken& k : tokens) twelve = twelve || k.letter == u'a';
    // Skips literals, so in hh:mm the nearest token to the left of mm is the hour and not the
    // colon.
    auto neighbour = [&](int idx, int step) -> QChar {
        for (int k = idx + step; k >= 0 && k < tokens.size(); k += step)
            if (!tokens[k].letter.isNull()) return tokens[k].letter;
        return QChar();
    };
    QString out;
    for (int i = 0; i < tokens.size(); ++i) {
        const DateToken& k = tokens[i];
        const int n = k.count;
        switch (k.letter.unicode()) {
        case 0:
            if (k.text == u"/") out += dateSeparator(l);
            else if (k.text == u":") out += l.timeFormat(QLocale::ShortFormat).contains(u'.') ? u'.' : u':';
            else out += k.text;
            break;
        case u'd':
            if (n == 1) out += QString::number(d.day());
            else if (n == 2) out += pad2(d.day());
            else if (n == 3) out += l.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4) out += l.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5) out += d.toString(shortDatePattern(l));
            else out += l.toString(d, QLocale::LongFormat);
            break;
        case u'm': {
            // One or two m's mean minutes right after an hour or right before seconds. In
            // dd/mm/yyyy hh:mm the first mm lies between d and y and is the month, the second
            // follows h and is the minutes. Three or more are always a month name.
            const bool minute = n <= 2 && (neighbour(i, -1) == u'h' || neighbour(i, 1) == u's');
            if (minute) out += n == 1 ? QString::number(t.minute()) : pad2(t.minute());
            else if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += pad2(d.month());
            else if (n == 3) out += l.monthName(d.month(), QLocale::ShortFormat);
            else out += l.monthName(d.month(), QLocale::LongFormat);
            break;
        }
        case u'y':
            // A single y is the day of the year, not a short year; three or more give at least
            // four digits.
            if (n == 1) out += QString::number(d.dayOfYear());
            else if (n == 2) out += pad2(d.year() % 100);
            else out += QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'));
            break;
        case u'h': {
            int h = t.hour();
            // Midnight and noon both show as 12, and 13 shows as 1.
            if (twelve) h = h % 12 == 0 ? 12 : h % 12;
            out += n == 1 ? QString::number(h) : pad2(h);
            break;
        }
        case u'n': out += n == 1 ? QString::number(t.minute()) : pad2(t.minute()); break;
        case u's': out += n == 1 ? QString::number(t.second()) : pad2(t.second()); break;
        case u'w':
            // Qt numbers Monday 1 to Sunday 7; this turns them into Sunday 1 to Saturday 7.
            if (n == 1) out += QString::number(d.dayOfWeek() % 7 + 1);
            else out += QString::number(weekOfYear(d));
            break;
        case u'q': out += QString::number((d.month() - 1) / 3 + 1); break;
        case u'c': out += CStr(date); break;
        case u't':
            // Fewer than five t's are no time format and are printed as letters.
            if (n >= 5) out += t.toString(QStringLiteral("HH:mm:ss"));
            else out += QString(n, u't');
            break;
        case u'a': {
            const bool pm = t.hour() >= 12;
            const QString p = k.text;
            // Only the form without a slash uses the locale's own texts; the other two cut their
            // half out of the mask.
            if (p.compare(u"ampm", Qt::CaseInsensitive) == 0) out += pm ? l.pmText() : l.amText();
            else if (p.size() == 3) out += pm ? p.mid(2, 1) : p.left(1);    // A/P keeps the written case
            else out += pm ? p.mid(3, 2) : p.left(2);                      // AM/PM likewise
            break;
        }
        default: break;
        }
    }
    return out;
}

QString formatDate(Date date, const QString& mask, const QLocale& l) {
    return formatDateTokens(date, tokenizeDate(mask), l);
}

// ---------------------------------------------------------------- texts

QString formatText(const QString& value, const QString& mask) {
    struct Tok { bool slot; QChar ch; QString text; };
    QList<Tok> toks;
    // The case marks act on the whole value wherever they stand in the mask, and the last one
    // written wins.
    bool lower = false, upper = false, leftToRight = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'"') {
            const qsizetype end = mask.indexOf(u'"', i + 1);
            toks << Tok{false, QChar(), mask.mid(i + 1, (end < 0 ? mask.size() : end) - i - 1)};
            i = end < 0 ? mask.size() : end;
        } else if (c == u'\\') {
            if (i + 1 < mask.size()) toks << Tok{false, QChar(), QString(mask.at(++i))};
        } else if (c == u'@' || c == u'&') {
            toks << Tok{true, c, {}};
        } else if (c == u'<') {
            lower = true;
            upper = false;
        } else if (c == u'>') {
            upper = true;
            lower = false;
        } else if (c == u'!') {
            leftToRight = true;
        } else {
            toks << Tok{false, QChar(), QString(c)};
        }
    }
    const QString v = lower ? value.toLower() : upper ? value.toUpper() : value;
    int slotCount = 0;
    for (const Tok& t : toks) slotCount += t.slot;
    // Without slots the value comes first and the mask's literals follow it.
    if (slotCount == 0) {
        QString out = v;
        for (const Tok& t : toks) out += t.text;
        return out;
    }
    QList<QString> fill(toks.size());
    // With the ! mark slots fill from the left and the last slot takes the rest; otherwise they
    // fill from the right and the first takes the rest. "12345" under @@-@@ gives 123-45, and with
    // ! in front 12-345.
    if (leftToRight) {
        qsizetype next = 0;
        int seen = 0;
        for (int k = 0; k < toks.size(); ++k) {
            if (!toks[k].slot) continue;
            ++seen;
            if (seen == slotCount) fill[k] = v.mid(next);
            else if (next < v.size()) fill[k] = v.mid(next, 1);
            // An unfilled @ holds its place with a space while an unfilled & vanishes, so "ab"
            // under !@@@ gets a space at the end.
            if (fill[k].isEmpty() && toks[k].ch == u'@') fill[k] = QStringLiteral(" ");
            next += 1;
        }
    } else {
        qsizetype remaining = v.size();
        int seen = 0;
        for (int k = int(toks.size()) - 1; k >= 0; --k) {
            if (!toks[k].slot) continue;
            ++seen;
            if (seen == slotCount) {
                fill[k] = v.left(remaining);
                remaining = 0;
            } else if (remaining > 0) {
                fill[k] = v.mid(remaining - 1, 1);
                --remaining;
            }
            if (fill[k].isEmpty() && toks[k].ch == u'@') fill[k] = QStringLiteral(" ");
        }
    }
    QString out;
    for (int k = 0; k < toks.size(); ++k) out += toks[k].slot ? fill[k] : toks[k].text;
    return out;
}

// ---------------------------------------------------------------- named formats

std::optional<QString> formatNamed(const Value& v, const QString& name, const QLocale& l) {
    const QString n = name.trimmed().toLower();
    const bool spanish = l.language() == QLocale::Spanish;
    // Goes back through Format, one level deep, as none of these masks is itself a name. A string
    // that is not numeric therefore comes back unchanged from these formats.
    auto number = [&](const QString& mask) { return Format(v, mask); };
    auto date = [&](const QString& mask) { return formatDate(CDate(v), mask, l); };
    // A date is converted to a Double first, so it shows as its serial number and not as a date.
    if (n == u"general number") return v.isString() ? CStr(CDbl(v)) : CStr(v.isDate() ? Value(CDbl(v)) : v);
    if (n == u"fixed") return number(QStringLiteral("0.00"));
    if (n == u"standard") return number(QStringLiteral("#,##0.00"));
    if (n == u"percent") return number(QStringLiteral("0.00%"));
    if (n == u"scientific") return number(QStringLiteral("0.00E+00"));
    if (n == u"currency") {
        // The currency symbol is quoted so that none of its characters is read as part of the
        // mask. The second section puts the minus before the symbol, where the default sign
        // handling would also put it.
        const QString sym = QLatin1Char('"') + l.currencySymbol() + QStringLiteral(" \"");
        return number(sym + QStringLiteral("#,##0.00;-") + sym + QStringLiteral("#,##0.00"));
    }
    if (n == u"true/false") return CBool(v) ? trueText(l) : falseText(l);
    if (n == u"yes/no") return CBool(v) ? (spanish ? QStringLiteral("Sí") : QStringLiteral("Yes")) : QStringLiteral("No");
    if (n == u"on/off")
        return CBool(v) ? (spanish ? QStringLiteral("Activado") : QStringLiteral("On"))
                        : (spanish ? QStringLiteral("Desactivado") : QStringLiteral("Off"));
    if (n == u"general date") return CStr(CDate(v));
    if (n == u"long date") return l.toString(CDate(v).toSecondDateTime().date(), QLocale::LongFormat);
    if (n == u"medium date") return date(QStringLiteral("dd-mmm-yy"));
    if (n == u"short date") return date(QStringLiteral("ddddd"));
    if (n == u"long time") return date(QStringLiteral("hh:nn:ss"));
    if (n == u"medium time") return date(QStringLiteral("hh:nn AMPM"));
    if (n == u"short time") return date(QStringLiteral("hh:nn"));
    // No value means that the mask is not a name, and Format goes on to read it character by
    // character.
    return std::nullopt;
}

} // namespace

// Null is settled before anything else, because the conversions further down expect a value; it
// shows only what a fourth section provides, else nothing.
QString Format(const Value& value, const QString& mask) {
    const QLocale l = locale();
    if (value.isNull()) {
        const QStringList s = sectionsOf(mask);
        return s.size() >= 4 ? formatText(QString(), s[3]) : QString();
    }
    if (mask.isEmpty()) return value.isEmpty() ? QString() : CStr(value);
    // Names must be tried before the mask is classified: "short date" is full of letters that
    // would otherwise count as date tokens.
    if (auto named = formatNamed(value, mask, l)) return *named;

    const bool digits = hasDigitPlaceholders(mask);
    const bool dates = hasDateTokens(mask);
    switch (value.type()) {
    case Value::Type::Date:
        // A purely numeric mask shows the date's serial number; with a date token present the date
        // formatter wins, even beside digits.
        if (digits && !dates) return formatNumber(value, sectionsOf(mask), l);
        return formatDate(value.rawDate(), mask, l);
    case Value::Type::String: {
        const QString& s = value.rawString();
        // For strings, text placeholders take precedence over digits, and only the first section
        // is used. A string that fits none of the cases, such as a non-numeric one under 0.00, is
        // returned as it is.
        if (hasTextPlaceholders(mask)) return formatText(s, sectionsOf(mask).value(0));
        if (digits && IsNumeric(value)) return formatNumber(value, sectionsOf(mask), l);
        if (dates && !digits) {
            if (const auto d = parseDate(s, l)) return formatDate(*d, mask, l);
        }
        return s;
    }
    default:
        // For numbers digits take precedence over date letters, the reverse of the Date case, so a
        // letter like d beside a 0 is printed as a literal.
        if (dates && !digits) return formatDate(CDate(value), mask, l);
        if (hasTextPlaceholders(mask) && !digits) return formatText(CStr(value), sectionsOf(mask).value(0));
        return formatNumber(value, sectionsOf(mask), l);
    }
}

} // namespace vb
