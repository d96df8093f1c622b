/*
 * Creates Values from range-checked integers or from a QVariant, converts them back for Qt, and
 * forwards the VB conversions to the functions in convert.h. type_ and data_ are set together,
 * because the raw accessors pick the variant alternative that type_ implies and std::get throws on
 * a mismatch. Several types share the qint64 alternative, so only type_ tells them apart.
 */
#include "platform/vb/value.h"

#include "platform/vb/codec.h"
#include "platform/vb/convert.h"
#include "platform/vb/errors.h"

namespace vb {

Value Value::null() {
    Value v;
    v.type_ = Type::Null;
    return v;
}

Value Value::integer(qint64 i) {
    if (i < -32768 || i > 32767) raiseOverflow();
    Value v;
    v.type_ = Type::Integer;
    v.data_ = i;
    return v;
}

Value Value::byte(qint64 i) {
    if (i < 0 || i > 255) raiseOverflow();
    Value v;
    v.type_ = Type::Byte;
    v.data_ = i;
    return v;
}

// The check has to come first: the integer constructor would otherwise quietly turn a larger value
// into a Double.
Value Value::longValue(qint64 i) {
    if (i < -2147483648LL || i > 2147483647LL) raiseOverflow();
    return Value(i);
}

Value Value::fromVariant(const QVariant& v) {
    // isNull also catches a QVariant that has a type but no data.
    if (!v.isValid() || v.isNull()) return null();
    switch (v.typeId()) {
    case QMetaType::Bool: return Value(v.toBool());
    case QMetaType::UChar: return byte(v.toInt());
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Short: return integer(v.toInt());
    // An unsigned 16-bit value joins the Longs, since 40000 would overflow an Integer.
    case QMetaType::UShort:
    case QMetaType::Int: return Value(v.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return Value(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: return Value(v.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: return Value(v.toDouble());
    case QMetaType::QDate: return Value(v.toDate());
    case QMetaType::QDateTime: return Value(v.toDateTime());
    case QMetaType::QTime: return Value(Date::fromParts(QDate(), v.toTime()));
    case QMetaType::QByteArray: return Value(fromCp1252(v.toByteArray()));
    case QMetaType::QString: return Value(v.toString());
    default: break;
    }
    // These types have no built-in QMetaType constant to switch on, so they are compared at run
    // time.
    if (v.metaType() == QMetaType::fromType<Currency>()) return Value(v.value<Currency>());
    if (v.metaType() == QMetaType::fromType<Date>()) return Value(v.value<Date>());
    if (v.metaType() == QMetaType::fromType<Value>()) return v.value<Value>();
    return Value(v.toString());
}

QVariant Value::toVariant() const {
    switch (type_) {
    case Type::Empty:
    case Type::Null: return {};
    // True is stored as -1, hence the test against zero.
    case Type::Boolean: return QVariant(rawInteger() != 0);
    case Type::Byte:
    case Type::Integer:
    // The narrowing loses nothing, as the constructors keep these three types within 32 bits.
    case Type::Long: return QVariant(int(rawInteger()));
    case Type::Double: return QVariant(rawDouble());
    case Type::Currency: return QVariant(rawCurrency().toDouble());
    case Type::Date: return QVariant(rawDate().toDateTime());
    case Type::String: return QVariant(rawString());
    }
    return {};
}

bool Value::isNumber() const {
    switch (type_) {
    case Type::Byte:
    case Type::Integer:
    case Type::Long:
    case Type::Double:
    case Type::Currency: return true;
    default: return false;
    }
}

bool Value::toBool() const { return CBool(*this); }
int Value::toInt() const { return CInt(*this); }
int Value::toLong() const { return CLng(*this); }
double Value::toDouble() const { return CDbl(*this); }
Currency Value::toCurrency() const { return CCur(*this); }
QString Value::toString() const { return CStr(*this); }
Date Value::toDate() const { return CDate(*this); }

QString Value::text() const {
    // Null has to be caught before CStr, which raises an error for it.
    if (type_ == Type::Null || type_ == Type::Empty) return {};
    return CStr(*this);
}

// The type test matters because an Integer 5 and a Long 5 hold the same qint64 and still count as
// different.
bool operator==(const Value& a, const Value& b) { return a.type_ == b.type_ && a.data_ == b.data_; }

} // namespace vb
