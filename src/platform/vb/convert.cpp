/*
 * Converts Value objects to numbers, text, dates and Booleans, and does date arithmetic, in the
 * manner of VB. The C-prefixed conversions switch on the stored type; text bound for a number or a
 * date is parsed by the current locale(), while Val ignores the locale. In those conversions Null
 * raises an error and Empty gives the zero, false or blank result. Failures are raised as VB
 * errors, but parseDate, IsNumeric and IsDate report unusable text through their return value.
 */
#include "platform/vb/convert.h"

#include "platform/vb/errors.h"
#include "platform/vb/numparse.h"

#include <QRegularExpression>
#include <cmath>

namespace vb {
namespace {

using detail::ParsedNumber;

// A whole number of the given width, rounding half to even.
qint64 roundToRange(double d, qint64 lo, qint64 hi) {
    // NaN and infinity must be stopped first: NaN would pass both range comparisons and reach the
    // integer cast.
    if (!std::isfinite(d)) raiseOverflow();
    const double r = std::nearbyint(d);
    // The range is tested after rounding, so for CInt 32767.4 becomes 32767 and fits, while
    // 32767.5 rounds to the even 32768 and overflows.
    if (r < double(lo) || r > double(hi)) raiseOverflow();
    return qint64(r);
}

qint64 roundCurrency(Currency c, qint64 lo, qint64 hi) {
    // Rounding to whole units comes before the division, which by itself would just cut off the
    // fraction.
    const qint64 whole = c.round(0).raw() / Currency::Scale;
    if (whole < lo || whole > hi) raiseOverflow();
    return whole;
}

ParsedNumber parseOrMismatch(const QString& s) {
    auto n = detail::parseNumber(s, locale());
    if (!n) raiseTypeMismatch();
    return *n;
}

// Shared core of CInt and CLng, which differ only in the limits they pass. Integer types are only
// range-checked; doubles, dates and decimal text are also rounded by roundToRange.
qint64 toWhole(const Value& v, qint64 lo, qint64 hi) {
    using T = Value::Type;
    switch (v.type()) {
    case T::Empty: return 0;
    case T::Null: raiseInvalidUseOfNull();
    case T::Boolean:
    case T::Byte:
    case T::Integer:
    case T::Long: {
        const qint64 i = v.rawInteger();
        if (i < lo || i > hi) raiseOverflow();
        return i;
    }
    case T::Double: return roundToRange(v.rawDouble(), lo, hi);
    case T::Currency: return roundCurrency(v.rawCurrency(), lo, hi);
    case T::Date: return roundToRange(v.rawDate().serial(), lo, hi);
    case T::String: {
        const ParsedNumber n = parseOrMismatch(v.rawString());
        // A literal with a radix already carries its integer value, so it is range-checked
        // directly and skips the conversion to double.
        if (n.radix) {
            if (n.radixValue < lo || n.radixValue > hi) raiseOverflow();
            return n.radixValue;
        }
        return roundToRange(detail::toDouble(n), lo, hi);
    }
    }
    raiseTypeMismatch();
}

bool isSpanish(const QLocale& l) { return l.language() == QLocale::Spanish; }

struct DateOrder {
    int day, month, year;   // position of each field (0, 1, 2)
};

DateOrder orderOf(const QLocale& l) {
    const QString p = shortDatePattern(l);
    const qsizetype d = p.indexOf(u'd'), m = p.indexOf(u'M'), y = p.indexOf(u'y');
    // A field's position is the number of fields that start before it. For "dd/MM/yyyy" the
    // indexes 0, 3 and 6 give day 0, month 1, year 2; for "yyyy-MM-dd" they give day 2, month 1,
    // year 0.
    auto rank = [&](qsizetype x) { return int((x > d) + (x > m) + (x > y)); };
    // A pattern lacking one of the fields cannot be ranked, so day, month, year is assumed.
    if (d < 0 || m < 0 || y < 0) return {0, 1, 2};
    return {rank(d), rank(m), rank(y)};
}

// Expands years typed with one or two digits: 29 becomes 2029 and 30 becomes 1930. The digit count
// decides, not the value, so "0029" stays 29 and parseDate then rejects it.
int windowYear(int y, int digits) {
    if (digits <= 2) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

std::optional<QTime> parseTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\s*(am|pm|a\.\s?m\.|p\.\s?m\.))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int s = m.capturedLength(3) ? m.captured(3).toInt() : 0;
    if (m.capturedLength(4)) {
        // With an am/pm mark the hour must be 1 to 12. Taking it modulo 12 first turns 12 am into
        // 0 and 12 pm into 12, while 3 pm becomes 15.
        if (h < 1 || h > 12) return std::nullopt;
        const bool pm = m.captured(4).at(0).toLower() == u'p';
        h = (h % 12) + (pm ? 12 : 0);
    }
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    return QTime(h, mi, s);
}

// Division rounding towards minus infinity, where C++ rounds towards zero: floorDiv(-1, 60) is -1,
// not 0. The date functions need this so that times before midnight and months before January fall
// into the preceding day or year.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Qt numbers Monday 1 to Sunday 7; the modulo sends Sunday to 1 and Saturday to 7.
int vbWeekday(const QDate& d) { return d.dayOfWeek() % 7 + 1; }   // Sunday = 1

int checkFirstDay(int firstDayOfWeek) {
    // Zero asks for the locale's own first day, converted from Qt's numbering: Monday, 1 in Qt,
    // becomes 2.
    if (firstDayOfWeek == 0) return locale().firstDayOfWeek() % 7 + 1;
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) raiseInvalidCall();
    return firstDayOfWeek;
}

} // namespace

// Reads the longest numeric prefix and ignores what follows, so text without a leading number
// gives 0 rather than an error. Blanks, tabs and line feeds are removed first, even between
// digits: "1 234 kg" gives 1234. The decimal sign is the point in every locale.
double Val(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n') s.append(c);
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto digitAt = [&](qsizetype k) { return k < n && s.at(k) >= u'0' && s.at(k) <= u'9'; };
    if (n > 0 && s.at(0) == u'&') {
        // A bare '&' means octal, as does "&O"; only "&H" switches to 16.
        int base = 8;
        i = 1;
        if (i < n && (s.at(i) == u'h' || s.at(i) == u'H')) { base = 16; ++i; }
        else if (i < n && (s.at(i) == u'o' || s.at(i) == u'O')) { ++i; }
        quint64 value = 0;
        int sig = 0;
        for (; i < n; ++i) {
            const char16_t c = s.at(i).unicode();
            int d = 99;
            if (c >= u'0' && c <= u'9') d = c - u'0';
            else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
            // A character that is no digit in this base ends the literal; d starts at 99 so that
            // non-digits stop here too.
            if (d >= base) break;
            value = value * base + d;
            // Checked after each digit, so value stays below 2^32 before the next multiplication
            // and cannot wrap its 64 bits.
            if (value >> 32) raiseOverflow();
        }
        // Counts the bits up to the highest one set: 255 gives 8, and 0 gives 0.
        for (quint64 v = value; v; v >>= 1) ++sig;
        return double(detail::radixLiteral(value, sig));
    }
    ParsedNumber num;
    if (i < n && (s.at(i) == u'-' || s.at(i) == u'+')) num.negative = s.at(i++) == u'-';
    int digits = 0;
    while (digitAt(i)) { num.digits.append(char(s.at(i++).unicode())); ++digits; }
    if (i < n && s.at(i) == u'.') {
        ++i;
        while (digitAt(i)) {
            num.digits.append(char(s.at(i++).unicode()));
            ++digits;
            // Digits are collected without the point and the exponent makes up for it: "1.25e2"
            // gives digits 125 and exponent -2, which the later e2 brings back to 0.
            --num.exponent;
        }
    }
    if (digits == 0) return 0.0;
    if (i < n && QStringLiteral("eEdD").contains(s.at(i))) {
        qsizetype k = i + 1;
        bool negative = false;
        if (k < n && (s.at(k) == u'-' || s.at(k) == u'+')) negative = s.at(k++) == u'-';
        qint64 e = 0;
        // An exponent letter without digits after it is ignored, so "12e" reads as 12. The cap of
        // 100000 keeps a long run of exponent digits from overflowing.
        if (digitAt(k)) {
            while (digitAt(k)) e = std::min<qint64>(e * 10 + (s.at(k++).unicode() - u'0'), 100000);
            num.exponent += int(negative ? -e : e);
        }
    }
    return detail::toDouble(num);
}

int CInt(const Value& v) { return int(toWhole(v, -32768, 32767)); }
int CLng(const Value& v) { return int(toWhole(v, -2147483648LL, 2147483647LL)); }

double CDbl(const Value& v) {
    using T = Value::Type;
    switch (v.type()) {
    case T::Empty: return 0.0;
    case T::Null: raiseInvalidUseOfNull();
    case T::Boolean:
    case T::Byte:
    case T::Integer:
    case T::Long: return double(v.rawInteger());
    case T::Double: return v.rawDouble();
    case T::Currency: return v.rawCurrency().toDouble();
    case T::Date: return v.rawDate().serial();
    case T::String: return detail::toDouble(parseOrMismatch(v.rawString()));
    }
    raiseTypeMismatch();
}

Currency CCur(const Value& v) {
    using T = Value::Type;
    switch (v.type()) {
    case T::Empty: return {};
    case T::Null: raiseInvalidUseOfNull();
    case T::Boolean:
    case T::Byte:
    case T::Integer:
    case T::Long: return Currency::fromInt(v.rawInteger());
    case T::Double: return Currency::fromDouble(v.rawDouble());
    case T::Currency: return v.rawCurrency();
    case T::Date: return Currency::fromDouble(v.rawDate().serial());
    // Text goes from its parsed digits straight to the raw currency value, without the detour
    // through a double that CDbl would take.
    case T::String: return Currency::fromRaw(detail::toCurrencyRaw(parseOrMismatch(v.rawString())));
    }
    raiseTypeMismatch();
}

QString trueText(const QLocale& l) {
    return isSpanish(l) ? QStringLiteral("Verdadero") : QStringLiteral("True");
}

QString falseText(const QLocale& l) {
    return isSpanish(l) ? QStringLiteral("Falso") : QStringLiteral("False");
}

QString doubleToText(double d, const QLocale& l) {
    // Also catches negative zero, which would otherwise be printed with a sign.
    if (d == 0.0) return QStringLiteral("0");
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3. Larger magnitudes turn
    // to exponent form, so 1e15 gives "1E+15".
    QString s = QString::number(d, 'g', 15);
    s.replace(u'e', u'E');
    s.replace(u'.', l.decimalPoint());
    // Only the leading sign is localised; the one in an exponent stays as it is.
    if (s.startsWith(u'-')) s.replace(0, 1, l.negativeSign());
    return s;
}

// Widens each run of d, M or y to a fixed width and copies everything else: "d/M/yy" becomes
// "dd/MM/yyyy". CStr uses the result for output and orderOf for reading, so both follow the same
// field order.
QString shortDatePattern(const QLocale& l) {
    const QString f = l.dateFormat(QLocale::ShortFormat);
    QString out;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f.at(i);
        qsizetype j = i;
        while (j < f.size() && f.at(j) == c) ++j;
        if (c == u'd') out += QStringLiteral("dd");
        else if (c == u'M') out += QStringLiteral("MM");
        else if (c == u'y') out += QStringLiteral("yyyy");
        else out += f.mid(i, j - i);
        i = j;
    }
    return out;
}

QString CStr(const Value& v) {
    using T = Value::Type;
    const QLocale l = locale();
    switch (v.type()) {
    case T::Empty: return {};
    case T::Null: raiseInvalidUseOfNull();
    case T::Boolean: return v.rawInteger() ? trueText(l) : falseText(l);
    case T::Byte:
    case T::Integer:
    case T::Long: {
        QString s = QString::number(v.rawInteger());
        if (s.startsWith(u'-')) s.replace(0, 1, l.negativeSign());
        return s;
    }
    case T::Double: return doubleToText(v.rawDouble(), l);
    case T::Currency: return v.rawCurrency().toLocaleString(l);
    case T::Date: {
        const Date d = v.rawDate();
        const QDateTime dt = d.toSecondDateTime();
        const QString time = dt.time().toString(QStringLiteral("HH:mm:ss"));
        // A value on the zero day is shown as a time alone, and one without a time as a date
        // alone. The time is in 24-hour form whatever the locale.
        if (d.isZeroDay()) return time;
        const QString date = dt.date().toString(shortDatePattern(l));
        return d.hasTime() ? date + u' ' + time : date;
    }
    case T::String: return v.rawString();
    }
    raiseTypeMismatch();
}

bool CBool(const Value& v) {
    using T = Value::Type;
    switch (v.type()) {
    case T::Empty: return false;
    case T::Null: raiseInvalidUseOfNull();
    case T::Boolean:
    case T::Byte:
    case T::Integer:
    case T::Long: return v.rawInteger() != 0;
    case T::Double: return v.rawDouble() != 0.0;
    case T::Currency: return !v.rawCurrency().isZero();
    case T::Date: return v.rawDate().serial() != 0.0;
    case T::String: {
        const QString s = v.rawString().trimmed();
        const QLocale l = locale();
        // The English words are accepted in every locale, besides the locale's own word from
        // trueText or falseText.
        if (s.compare(u"True", Qt::CaseInsensitive) == 0 || s.compare(trueText(l), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(u"False", Qt::CaseInsensitive) == 0 || s.compare(falseText(l), Qt::CaseInsensitive) == 0)
            return false;
        const ParsedNumber n = parseOrMismatch(s);
        // An empty digit string counts as zero here; nothing is converted to double, so the size
        // of the number does not matter.
        return n.radix ? n.radixValue != 0 : !n.digits.isEmpty();
    }
    }
    raiseTypeMismatch();
}

std::optional<Date> parseDate(const QString& text) { return parseDate(text, locale()); }

std::optional<Date> parseDate(const QString& text, const QLocale& l) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // The back-reference \2 demands the same separator twice, so "1/2-2024" is no date. The
    // pattern has no end anchor because what follows is examined separately as a time.
    static const QRegularExpression dateRe(QStringLiteral(R"(^(\d{1,4})([/.\-])(\d{1,2})\2(\d{1,4}))"));
    const auto m = dateRe.match(t);
    if (!m.hasMatch()) {
        const auto time = parseTime(t);
        if (!time) return std::nullopt;
        // Text holding just a time gets a null date, the same form TimeValue builds.
        return Date::fromParts(QDate(), *time);
    }
    QTime time(0, 0);
    const QString rest = t.mid(m.capturedLength(0));
    if (!rest.isEmpty()) {
        // The ISO 'T' before the time is accepted only after a four-digit first field; otherwise
        // white space must separate the two.
        const bool iso = m.capturedLength(1) == 4 && (rest.at(0) == u'T' || rest.at(0) == u't');
        if (!iso && !rest.at(0).isSpace()) return std::nullopt;
        const auto parsed = parseTime(rest.mid(1).trimmed());
        if (!parsed) return std::nullopt;
        time = *parsed;
    }
    const QString f[3] = {m.captured(1), m.captured(3), m.captured(4)};
    int y, mo, d, yearDigits;
    if (f[0].size() >= 3) {
        // A long first field can only be the year: ISO order.
        y = f[0].toInt();
        yearDigits = int(f[0].size());
        mo = f[1].toInt();
        d = f[2].toInt();
        if (f[2].size() > 2) return std::nullopt;
    } else {
        const DateOrder o = orderOf(l);
        // The locale's order is final: where the day comes first, "12/31/2024" asks for month 31,
        // fails the validity test below and is not retried with the fields swapped.
        if (f[o.day].size() > 2 || f[o.month].size() > 2) return std::nullopt;
        y = f[o.year].toInt();
        yearDigits = int(f[o.year].size());
        mo = f[o.month].toInt();
        d = f[o.day].toInt();
    }
    y = windowYear(y, yearDigits);
    if (y < 100 || y > 9999) return std::nullopt;
    const QDate date(y, mo, d);
    if (!date.isValid()) return std::nullopt;
    return Date::fromParts(date, time);
}

Date CDate(const Value& v) {
    using T = Value::Type;
    switch (v.type()) {
    case T::Empty: return {};
    case T::Null: raiseInvalidUseOfNull();
    case T::Date: return v.rawDate();
    case T::String: {
        const auto d = parseDate(v.rawString());
        if (!d) raiseTypeMismatch();
        return *d;
    }
    // Numbers and Booleans are taken as date serials by way of CDbl.
    default: return Date::fromSerial(CDbl(v));
    }
}

bool IsNumeric(const Value& v) {
    using T = Value::Type;
    switch (v.type()) {
    case T::Null:
    case T::Date: return false;
    case T::String: {
        const auto n = detail::parseNumber(v.rawString(), locale());
        if (!n) return false;
        // Text can be well formed and still have no double value; a VB error from the conversion
        // therefore means "not numeric".
        try {
            detail::toDouble(*n);
        } catch (const core::VbError&) {
            return false;
        }
        return true;
    }
    default: return true;
    }
}

// Narrower than CDate, which also takes numbers: a Long converts there but answers false here.
bool IsDate(const Value& v) {
    if (v.isDate()) return true;
    return v.isString() && parseDate(v.rawString()).has_value();
}

Date DateSerial(int year, int month, int day) {
    if (year >= 0 && year <= 99) year = windowYear(year, 2);
    // Months are counted from year 0, which lets any month number carry into the year.
    // DateSerial(2024, 14, 1) gives 24301 months, hence year 2025 and month 2; month 0 of 2024 is
    // December 2023.
    const qint64 months = qint64(year) * 12 + (month - 1);
    const qint64 y = floorDiv(months, 12);
    const int m = int(months - y * 12) + 1;
    if (y < 1 || y > 9999) raiseOverflow();
    // Starting from the 1st and adding days lets the day overflow too: day 0 of March 2024 is 29
    // February.
    return Date(QDate(int(y), m, 1).addDays(day - 1));
}

Date TimeSerial(int hour, int minute, int second) {
    const qint64 total = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    // Hours outside a day move the date: TimeSerial(-1, 0, 0) totals -3600 seconds, so days is -1
    // and the time is 23:00 on the day before the zero date.
    const qint64 days = floorDiv(total, 86400);
    return Date::fromParts(Date::zeroDate().addDays(days),
                           QTime::fromMSecsSinceStartOfDay(int((total - days * 86400) * 1000)));
}

Date Now() {
    QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are dropped so that the result holds whole seconds.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return Date(now);
}

Date Today() { return Date(QDate::currentDate()); }

Date DateAdd(const QString& interval, double number, Date date) {
    // Fractions are rounded half to even before use, so 2.5 days adds 2.
    const qint64 n = roundToRange(number, -2147483648LL, 2147483647LL);
    const QString iv = interval.toLower();
    const QDateTime dt = date.toDateTime();
    QDate d = dt.date();
    qint64 ms = dt.time().msecsSinceStartOfDay();
    qint64 addMs = 0;
    // Month and year steps keep the day where possible and otherwise use the month's last one: 31
    // January plus one month is the end of February. "y", "d" and "w" all add plain days.
    if (iv == u"yyyy") d = d.addYears(int(n));
    else if (iv == u"q") d = d.addMonths(int(n * 3));
    else if (iv == u"m") d = d.addMonths(int(n));
    else if (iv == u"y" || iv == u"d" || iv == u"w") d = d.addDays(n);
    else if (iv == u"ww") d = d.addDays(n * 7);
    else if (iv == u"h") addMs = n * 3600000;
    else if (iv == u"n") addMs = n * 60000;
    else if (iv == u"s") addMs = n * 1000;
    else raiseInvalidCall();
    if (addMs != 0) {
        ms += addMs;
        // Carries whole days out of the time: 23:30 plus 2 h is 91800000 ms, which gives one day
        // and 5400000 ms, or 01:30.
        const qint64 days = floorDiv(ms, 86400000);
        d = d.addDays(days);
        ms -= days * 86400000;
    }
    if (!d.isValid() || d.year() < 100 || d.year() > 9999) raiseOverflow();
    return Date::fromParts(d, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Apart from "w", the intervals count calendar boundaries crossed, not time elapsed: "yyyy" from
// 31 December to 1 January gives 1, and "h" from 10:59 to 11:00 also gives 1. The result is
// negative when d2 is the earlier date.
qint64 DateDiff(const QString& interval, Date d1, Date d2, int firstDayOfWeek) {
    const QString iv = interval.toLower();
    const QDateTime a = d1.toSecondDateTime(), b = d2.toSecondDateTime();
    const qint64 days = a.date().daysTo(b.date());
    auto seconds = [](const QDateTime& x) {
        return x.date().toJulianDay() * 86400 + x.time().msecsSinceStartOfDay() / 1000;
    };
    if (iv == u"yyyy") return b.date().year() - a.date().year();
    if (iv == u"q")
        return (qint64(b.date().year()) * 4 + (b.date().month() - 1) / 3)
             - (qint64(a.date().year()) * 4 + (a.date().month() - 1) / 3);
    if (iv == u"m")
        return (qint64(b.date().year()) * 12 + b.date().month())
             - (qint64(a.date().year()) * 12 + a.date().month());
    if (iv == u"y" || iv == u"d") return days;
    // Counts full seven-day spans, cut towards zero, so 6 days apart gives 0; "ww" below counts
    // week starts instead.
    if (iv == u"w") return days / 7;
    if (iv == u"ww") {
        const int first = checkFirstDay(firstDayOfWeek);
        // Steps back to the start of the week; adding 7 keeps the remainder non-negative. With
        // Monday (2) first, a Sunday (1) goes back (1 - 2 + 7) % 7 = 6 days.
        auto weekStart = [first](const QDate& x) { return x.addDays(-((vbWeekday(x) - first + 7) % 7)); };
        return weekStart(a.date()).daysTo(weekStart(b.date())) / 7;
    }
    if (iv == u"h") return floorDiv(seconds(b), 3600) - floorDiv(seconds(a), 3600);
    if (iv == u"n") return floorDiv(seconds(b), 60) - floorDiv(seconds(a), 60);
    if (iv == u"s") return seconds(b) - seconds(a);
    raiseInvalidCall();
}

int Weekday(Date date, int firstDayOfWeek) {
    const int first = checkFirstDay(firstDayOfWeek);
    return (vbWeekday(date.toSecondDateTime().date()) - first + 7) % 7 + 1;
}

// These readers go through toSecondDateTime, as CStr does, so the fields agree with the displayed
// text.
int Year(Date date) { return date.toSecondDateTime().date().year(); }
int Month(Date date) { return date.toSecondDateTime().date().month(); }
int Day(Date date) { return date.toSecondDateTime().date().day(); }
int Hour(Date date) { return date.toSecondDateTime().time().hour(); }
int Minute(Date date) { return date.toSecondDateTime().time().minute(); }
int Second(Date date) { return date.toSecondDateTime().time().second(); }

Date DateValue(Date date) { return Date(date.toSecondDateTime().date()); }

Date TimeValue(Date date) { return Date::fromParts(QDate(), date.toSecondDateTime().time()); }

// The two differ for negative numbers: Fix(-2.5) is -2 and Int(-2.5) is -3.
double Fix(double d) { return std::trunc(d); }
double Int(double d) { return std::floor(d); }

double Round(double d, int decimals) {
    if (decimals < 0) raiseInvalidCall();
    // Halves go to the even neighbour: Round(2.5) is 2 and Round(3.5) is 4.
    if (decimals == 0) return std::nearbyint(d);
    const double p = std::pow(10.0, decimals);
    const double scaled = d * p;
    // When scaling exceeds the range of a double, the number is returned unrounded instead of as
    // infinity or NaN.
    if (!std::isfinite(scaled)) return d;
    return std::nearbyint(scaled) / p;
}

} // namespace vb
