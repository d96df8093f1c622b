/*
 * Turns a date text in one of three shapes into one fixed form, or into a null QString. The text
 * is tried as day-month-year, then as ISO, then as eight digits, and the first pattern that fits
 * fills the same six numbers, so a single range check at the end covers all three. Fractions of a
 * second are accepted but not kept.
 */
#include "platform/sql/dates.h"

#include <QDate>
#include <QRegularExpression>

namespace sql {

QString isoDateTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("1900-01-01 00:00:00");  // the server's date for an empty text
    // The \2 asks for the same separator twice: 5/3/2024 fits, 5/3-2024 does not.
    static const QRegularExpression dmy(QStringLiteral(
        "^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4}|\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,3}))?)?\\s*([AaPp][Mm])?)?$"));
    static const QRegularExpression ymd(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,7}))?)?)?$"));
    static const QRegularExpression compact(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    QString ampm;
    if (const auto m = dmy.match(t); m.hasMatch()) {
        d = m.captured(1).toInt();
        mo = m.captured(3).toInt();
        y = m.captured(4).toInt();
        if (m.captured(4).size() == 2)
            y += y < 50 ? 2000 : 1900;  // the server's two-digit year cut-off
        // Groups that took no part are empty and read as 0, so a date alone means midnight.
        h = m.captured(5).toInt();
        mi = m.captured(6).toInt();
        sec = m.captured(7).toInt();
        ampm = m.captured(9).toLower();
    } else if (const auto m2 = ymd.match(t); m2.hasMatch()) {
        y = m2.captured(1).toInt();
        mo = m2.captured(2).toInt();
        d = m2.captured(3).toInt();
        h = m2.captured(4).toInt();
        mi = m2.captured(5).toInt();
        sec = m2.captured(6).toInt();
    } else if (const auto m3 = compact.match(t); m3.hasMatch()) {
        y = m3.captured(1).toInt();
        mo = m3.captured(2).toInt();
        d = m3.captured(3).toInt();
        h = m3.captured(4).toInt();
        mi = m3.captured(5).toInt();
        sec = m3.captured(6).toInt();
    } else {
        return {};
    }
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12)
            return {};
        // The remainder turns 12 into 0 first, so 12 am is 0 and 12 pm is 12.
        h = (h % 12) + (ampm == u"pm" ? 12 : 0);
    }
    // The patterns check only digits; QDate refuses days such as 31/02.
    if (!QDate(y, mo, d).isValid() || h > 23 || mi > 59 || sec > 59)
        return {};
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(mo, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(mi, 2, 10, QLatin1Char('0'))
        .arg(sec, 2, 10, QLatin1Char('0'));
}

} // namespace sql
