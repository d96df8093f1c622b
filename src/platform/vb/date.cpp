/*
 * Converts between the day-count double and Qt's dates and times. Values built from Qt types get
 * their serial from one helper and pass the range check in fromSerial; every reading back goes
 * through split, which rounds the time to milliseconds or to whole seconds and carries into the
 * next day.
 */
#include "platform/vb/date.h"

#include "platform/vb/errors.h"

#include <cmath>

namespace vb {
namespace {
// 01/01/100 is -657434 and 31/12/9999 is 2958465; their times lie in the
// fraction, so the open bounds are one day further out.
constexpr double kBelowMin = -657435.0;
constexpr double kAboveMax = 2958466.0;
constexpr qint64 kDayMs = 86400000;

double serialOf(const QDate& d, qint64 ms) {
    const qint64 days = Date::zeroDate().daysTo(d);
    const double frac = double(ms) / double(kDayMs);
    // Before the zero date the time is subtracted, so 29/12/1899 06:00 is -1 - 0.25 = -1.25.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}
} // namespace

Date Date::fromSerial(double serial) {
    // NaN would slip past both comparisons, so finiteness is tested first.
    if (!std::isfinite(serial) || serial <= kBelowMin || serial >= kAboveMax)
        raiseOverflow();
    Date d;
    d.serial_ = serial;
    return d;
}

Date::Date(const QDate& date) {
    if (date.isValid()) *this = fromSerial(serialOf(date, 0));
}

Date::Date(const QDateTime& dateTime) {
    if (dateTime.isValid())
        *this = fromSerial(serialOf(dateTime.date(), dateTime.time().msecsSinceStartOfDay()));
}

Date Date::fromParts(const QDate& date, const QTime& time) {
    // An invalid time counts as midnight.
    const qint64 ms = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    if (date.isNull()) return fromSerial(serialOf(zeroDate(), ms));
    if (!date.isValid()) raiseOverflow();
    return fromSerial(serialOf(date, ms));
}

void Date::split(qint64 unitMs, QDate& date, qint64& ms) const {
    const double whole = std::trunc(serial_);
    const double frac = std::fabs(serial_ - whole);
    const qint64 units = std::llround(frac * double(kDayMs / unitMs));
    ms = units * unitMs;
    date = zeroDate().addDays(qint64(whole));
    // Rounding can fill the whole day: in seconds, 23:59:59.6 becomes 86400 units, which is
    // midnight of the following date.
    if (ms >= kDayMs) {
        date = date.addDays(1);
        ms = 0;
    }
}

QDate Date::date() const {
    QDate d;
    qint64 ms;
    split(1, d, ms);
    return d;
}

QTime Date::time() const {
    QDate d;
    qint64 ms;
    split(1, d, ms);
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime Date::toDateTime() const {
    QDate d;
    qint64 ms;
    split(1, d, ms);
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDateTime Date::toSecondDateTime() const {
    QDate d;
    qint64 ms;
    split(1000, d, ms);
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Judged after rounding to seconds, so a time 0.4 s past midnight counts as none.
bool Date::hasTime() const { return toSecondDateTime().time() != QTime(0, 0); }

bool Date::isZeroDay() const { return toSecondDateTime().date() == zeroDate(); }

} // namespace vb
