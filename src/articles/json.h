#pragma once
// The lenient JSON reader: a text becomes a tree of keyed objects (members in
// the order read, keys exact), arrays numbered from 1, texts, Booleans, nulls,
// exact decimal numbers and the empty value. Besides standard JSON it takes
// single quotes, unquoted keys, // and /* */ comments and parentheses where
// blanks may stand. Faults do not stop the reading: each one is a line of the
// error text, and the caller gets the tree as far as it was read.
#include "platform/vb/currency.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace articles::json {

// An exact decimal: magnitude digits (no leading zeros, empty for zero) with
// `scale` of them after the point, 0 to 28, at most 29 digits - the range of
// the decimal type the service's numbers were always read into.
struct Decimal {
    bool negative = false;
    QByteArray digits;
    int scale = 0;

    // Plain decimal text with a point, trailing zeros of the decimals kept.
    QString toText() const;
    double toDouble() const;
    // Ten-thousandths, an exact half at the fifth decimal to the even
    // neighbour; out of range raises error 6.
    vb::Currency toCurrency() const;
    // A 32-bit integer, an exact half to the even neighbour; error 6 out of range.
    qint32 toLong() const;
};

class Value {
public:
    enum class Kind { Empty, Null, Boolean, Number, Text, Array, Object };

    Value() = default;
    static Value null() { Value v; v.kind_ = Kind::Null; return v; }
    static Value boolean(bool b) { Value v; v.kind_ = Kind::Boolean; v.bool_ = b; return v; }
    static Value number(Decimal d) { Value v; v.kind_ = Kind::Number; v.number_ = std::move(d); return v; }
    static Value text(QString s) { Value v; v.kind_ = Kind::Text; v.text_ = std::move(s); return v; }
    static Value array();
    static Value object();

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isBoolean() const { return kind_ == Kind::Boolean; }

    bool boolValue() const { return bool_; }
    const Decimal& numberValue() const { return number_; }
    const QString& textValue() const { return text_; }
    // Texts as themselves, Booleans as "True"/"False", numbers in decimal text
    // with a point, null and empty as "".
    QString asText() const;

    // Arrays and objects: how many elements or members.
    int count() const;
    // Array element, 1-based; out of range gives an empty value.
    const Value& at(int index1) const;
    void append(Value v);
    // Object members in the order read.
    QStringList keys() const;
    bool contains(const QString& key) const;
    // The member, or an empty value when missing (as the dictionary answers).
    const Value& member(const QString& key) const;
    // False when the key is already there (nothing changes then).
    bool insert(const QString& key, Value v);
    // Elements of an array or member values of an object, in order.
    const std::vector<Value>& items() const;

private:
    struct Node {
        std::vector<QString> keys;
        std::vector<Value> values;
    };
    Kind kind_ = Kind::Empty;
    bool bool_ = false;
    Decimal number_;
    QString text_;
    std::shared_ptr<Node> node_;
};

// One reading: the tree and the error text. The tree is an empty value
// (nothing) when the text does not start with "{" or "[".
struct Result {
    Value value;
    QString errors;
};

// Nesting deeper than this stops the reading with a fault line, so that no
// text can exhaust the stack.
constexpr int MaxDepth = 400;

Result read(const QString& text);

// The module's interface as the article window calls it: LeerJson keeps the
// error text of its reading for ErrorJson.
Value LeerJson(const QString& text);
QString ErrorJson();

// Entry point for fuzzing: reads UTF-8 bytes and walks the tree.
int fuzzRead(const std::uint8_t* data, std::size_t size);

} // namespace articles::json
