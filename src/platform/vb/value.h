#pragma once
// vb::Value: a Variant as VB code uses it - Empty (never assigned), Null (no
// data, as from a NULL column), or a Boolean, Byte, Integer, Long, Double,
// Currency, Date or String. Conversions follow VB's rules (see convert.h);
// converting Null to anything but a Value raises error 94.
#include "platform/vb/currency.h"
#include "platform/vb/date.h"

#include <QString>
#include <QVariant>
#include <concepts>
#include <utility>
#include <variant>

namespace vb {

class Value {
public:
    // VarType numbers.
    enum class Type {
        Empty = 0, Null = 1, Integer = 2, Long = 3, Double = 5, Currency = 6,
        Date = 7, String = 8, Boolean = 11, Byte = 17,
    };

    Value() = default;                             // Empty
    static Value null();
    Value(bool b) : type_(Type::Boolean), data_(qint64(b ? -1 : 0)) {}   // NOLINT
    // Any C++ integer: a Long when it fits 32 bits, else a Double.
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Value(T v) {   // NOLINT
        if (std::cmp_greater_equal(v, -2147483648LL) && std::cmp_less_equal(v, 2147483647LL)) {
            type_ = Type::Long;
            data_ = qint64(v);
        } else {
            type_ = Type::Double;
            data_ = double(v);
        }
    }
    Value(double d) : type_(Type::Double), data_(d) {}            // NOLINT
    Value(Currency c) : type_(Type::Currency), data_(c) {}        // NOLINT
    Value(Date d) : type_(Type::Date), data_(d) {}                // NOLINT
    Value(const QDate& d) : Value(Date(d)) {}                     // NOLINT
    Value(const QDateTime& d) : Value(Date(d)) {}                 // NOLINT
    Value(const QString& s) : type_(Type::String), data_(s) {}    // NOLINT
    Value(const char* utf8) : Value(QString::fromUtf8(utf8)) {}   // NOLINT
    Value(QLatin1String s) : Value(QString(s)) {}                 // NOLINT
    Value(const char16_t* s) : Value(QString::fromUtf16(s)) {}    // NOLINT
    // Sub-types with a range: out of range raises error 6.
    static Value integer(qint64 v);   // -32768..32767
    static Value byte(qint64 v);      // 0..255
    static Value longValue(qint64 v); // 32 bits

    // QVariant from a query or a widget. Invalid or null -> Null; bool ->
    // Boolean; 8-bit unsigned -> Byte; 16-bit -> Integer; other integers ->
    // Long when they fit, else Double; float/double -> Double; QDate,
    // QDateTime, QTime -> Date; QByteArray -> String read as Windows-1252;
    // anything else -> its text.
    static Value fromVariant(const QVariant& v);
    // Empty and Null -> an invalid QVariant (binds as SQL NULL); integers ->
    // int, Boolean -> bool, Double and Currency -> double, Date ->
    // QDateTime, String -> QString.
    QVariant toVariant() const;

    Type type() const { return type_; }
    int varType() const { return int(type_); }
    bool isEmpty() const { return type_ == Type::Empty; }
    bool isNull() const { return type_ == Type::Null; }
    bool isString() const { return type_ == Type::String; }
    bool isDate() const { return type_ == Type::Date; }
    bool isBoolean() const { return type_ == Type::Boolean; }
    // Integer, Long, Byte, Double or Currency (not Boolean, not Date).
    bool isNumber() const;

    // VB conversions (CBool, CInt, CLng, CDbl, CCur, CStr, CDate): texts are
    // read and written in vb::locale(); Null raises error 94, text that does
    // not convert error 13, a value out of range error 6.
    bool toBool() const;
    int toInt() const;
    int toLong() const;
    double toDouble() const;
    Currency toCurrency() const;
    QString toString() const;
    Date toDate() const;

    // The text of `value & ""`: Null and Empty give "", anything else CStr.
    QString text() const;

    // Same sub-type and same value (Null equals Null here, unlike VB's '=').
    friend bool operator==(const Value& a, const Value& b);

    // Direct access to the stored value of the matching sub-type.
    qint64 rawInteger() const { return std::get<qint64>(data_); }   // Boolean, Byte, Integer, Long
    double rawDouble() const { return std::get<double>(data_); }
    Currency rawCurrency() const { return std::get<Currency>(data_); }
    Date rawDate() const { return std::get<Date>(data_); }
    const QString& rawString() const { return std::get<QString>(data_); }

private:
    Type type_ = Type::Empty;
    std::variant<std::monostate, qint64, double, Currency, Date, QString> data_;
};

inline bool IsNull(const Value& v) { return v.isNull(); }
inline bool IsEmpty(const Value& v) { return v.isEmpty(); }
inline int VarType(const Value& v) { return v.varType(); }

} // namespace vb
