#pragma once
// VB's Date: a double counting days from the zero date 30/12/1899, the
// fraction being the time of day. For days before the zero date the fraction
// still counts forward from midnight (-1.25 is 29/12/1899 06:00), as in VB.
// Valid from 01/01/100 to 31/12/9999; beyond raises error 6.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <compare>

namespace vb {

class Date {
public:
    constexpr Date() = default;                    // the zero date, 30/12/1899 00:00:00
    static Date fromSerial(double serial);         // out of range -> error 6
    // Null QDate/QDateTime give the zero date.
    Date(const QDate& date);                       // midnight  NOLINT(implicit)
    Date(const QDateTime& dateTime);               // to the millisecond  NOLINT(implicit)
    // A null date gives a pure time on the zero date; an invalid one error 6.
    static Date fromParts(const QDate& date, const QTime& time);

    static QDate zeroDate() { return QDate(1899, 12, 30); }

    double serial() const { return serial_; }
    QDate date() const;
    // Time of day rounded to the millisecond.
    QTime time() const;
    QDateTime toDateTime() const;   // local time
    // The whole-second time VB shows and returns from Hour/Minute/Second
    // (rounded; 23:59:59.5 and later carries into the next day).
    QDateTime toSecondDateTime() const;
    bool hasTime() const;
    bool isZeroDay() const;   // date part is the zero date (a pure time)

    friend bool operator==(Date a, Date b) { return a.serial_ == b.serial_; }
    friend auto operator<=>(Date a, Date b) { return a.serial_ <=> b.serial_; }

private:
    void split(qint64 unitMs, QDate& date, qint64& ms) const;
    double serial_ = 0.0;
};

} // namespace vb
