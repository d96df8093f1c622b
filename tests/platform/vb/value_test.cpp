/*
 * Checks a variant that carries a sub-type with its content: how C++ values and QVariants choose
 * the sub-type, how it goes back to QVariant, and what Empty and Null do when converted. Empty is
 * what a default Value holds and converts without error; Null is a separate state that refuses
 * typed conversion with error 94. Numbers that do not fit a requested sub-type raise error 6.
 */
#include "platform/vb/value.h"

#include "vb_test_util.h"

#include <QDateTime>
#include <gtest/gtest.h>

using vb::Value;
using vbtest::errorOf;
using T = vb::Value::Type;

namespace {

TEST(Value, DefaultIsEmptyAndNullIsDistinct) {
    EXPECT_TRUE(vb::IsEmpty(Value()));
    EXPECT_FALSE(vb::IsNull(Value()));
    EXPECT_TRUE(vb::IsNull(Value::null()));
    EXPECT_EQ(vb::VarType(Value::null()), 1);
    EXPECT_EQ(Value(), Value());
    EXPECT_NE(Value(), Value::null());
    EXPECT_NE(Value(0), Value(0.0));   // same number, different sub-type
}

TEST(Value, SubTypesFromCxxValues) {
    // A plain int gives Long, so the narrower Integer and Byte need their own factories. 1 << 40
    // is beyond 32 bits and becomes a Double.
    const struct { Value v; T type; } cases[] = {
        {Value(true), T::Boolean}, {Value(7), T::Long}, {Value(qint64(1) << 40), T::Double},
        {Value(2.5), T::Double}, {Value(vb::Currency::fromInt(3)), T::Currency},
        {Value(QDate(2024, 1, 31)), T::Date}, {Value("x"), T::String},
        {Value::integer(-32768), T::Integer}, {Value::byte(255), T::Byte},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.type(), c.type) << c.v.varType();
    // True is held as -1, so code that reads the raw integer must compare it with zero and not
    // with 1.
    EXPECT_EQ(Value(true).rawInteger(), -1);
    EXPECT_EQ(errorOf([] { Value::integer(32768); }), 6);
    EXPECT_EQ(errorOf([] { Value::byte(-1); }), 6);
    EXPECT_EQ(errorOf([] { Value::longValue(2147483648LL); }), 6);
}

TEST(Value, FromQVariant) {
    // A QVariant that has a type but no value becomes Null, whereas one made from a null QString
    // does hold a value and becomes a String. A qlonglong is judged by its size: 42 is Long, 1 <<
    // 40 is Double.
    const struct { QVariant in; T type; } cases[] = {
        {QVariant(), T::Null},
        {QVariant(QMetaType::fromType<int>()), T::Null},        // a NULL column from a query
        {QVariant(QMetaType::fromType<QString>()), T::Null},
        {QVariant(QString()), T::String},
        {QVariant(true), T::Boolean},
        {QVariant::fromValue<short>(5), T::Integer},
        {QVariant::fromValue<uchar>(5), T::Byte},
        {QVariant(42), T::Long},
        {QVariant(qlonglong(42)), T::Long},
        {QVariant(qlonglong(1) << 40), T::Double},
        {QVariant(1.5), T::Double},
        {QVariant(QDate(2024, 2, 29)), T::Date},
        {QVariant(QDateTime(QDate(2024, 2, 29), QTime(10, 30))), T::Date},
        {QVariant(QByteArray("A\xF1o")), T::String},
        {QVariant::fromValue(vb::Currency::fromInt(2)), T::Currency},
    };
    for (const auto& c : cases) EXPECT_EQ(Value::fromVariant(c.in).type(), c.type) << c.in.typeName();
    // The byte F1 followed by o is not valid UTF-8, so the ñ shows that bytes are read in a
    // one-byte code page.
    EXPECT_EQ(Value::fromVariant(QVariant(QByteArray("A\xF1o"))).rawString(), QStringLiteral(u"Año"));
}

TEST(Value, ToQVariant) {
    EXPECT_FALSE(Value::null().toVariant().isValid());
    // Empty and Null both leave as an invalid QVariant, which fromVariant reads back as Null, so
    // Empty does not survive the round trip.
    EXPECT_FALSE(Value().toVariant().isValid());
    EXPECT_EQ(Value(true).toVariant(), QVariant(true));
    EXPECT_EQ(Value::integer(3).toVariant(), QVariant(3));
    EXPECT_EQ(Value(vb::Currency::fromText(QStringLiteral("1.25"))).toVariant(), QVariant(1.25));
    const QDateTime dt(QDate(2023, 12, 31), QTime(23, 59, 58));
    EXPECT_EQ(Value(dt).toVariant().toDateTime(), dt);
    EXPECT_EQ(Value::fromVariant(Value("abc").toVariant()), Value("abc"));
}

TEST(Value, NullConvertsOnlyToText) {
    const Value n = Value::null();
    EXPECT_EQ(n.text(), QString());
    EXPECT_EQ(Value().text(), QString());
    // text() above gives empty text for Null where toString() raises 94.
    EXPECT_EQ(errorOf([&] { n.toString(); }), 94);
    EXPECT_EQ(errorOf([&] { n.toInt(); }), 94);
    EXPECT_EQ(errorOf([&] { n.toDouble(); }), 94);
    EXPECT_EQ(errorOf([&] { n.toBool(); }), 94);
    EXPECT_EQ(errorOf([&] { n.toDate(); }), 94);
    // Empty is zero, "" and False.
    EXPECT_EQ(Value().toInt(), 0);
    EXPECT_EQ(Value().toString(), QString());
    EXPECT_FALSE(Value().toBool());
}

} // namespace
