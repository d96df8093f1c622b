/*
 * Reads lenient JSON text into a tree of Value nodes, keeping numbers as exact decimals until a
 * caller converts them. A Reader walks the text once, recursing through readValue and the shared
 * container loop, and gathers fault lines in one string instead of giving up on the whole text, so
 * a result can hold both a partial tree and errors. A number or a duplicate key that fails is
 * thrown as a ReadFault and caught by the nearest enclosing object or array, which logs it and
 * stops reading its own members. Lookups on the finished tree answer a missing item with a shared
 * empty value. LeerJson also keeps the fault text of its latest call for ErrorJson, while read
 * leaves that text alone.
 */
#include "articles/json.h"

#include "articles/stringbuilder.h"
#include "platform/core/vberror.h"

#include <limits>
#include <optional>

namespace articles::json {

// ---------------------------------------------------------------- Decimal

QString Decimal::toText() const
{
    // No digits at all stands for zero.
    QString digitsText = digits.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(digits);
    if (scale > 0) {
        // There must be at least one digit before the point. With digits "5" and scale 2, two
        // zeros are put in front, giving "005", and the point then goes in at index 1: "0.05".
        if (digitsText.size() <= scale)
            digitsText.prepend(QString(scale - digitsText.size() + 1, QLatin1Char('0')));
        digitsText.insert(digitsText.size() - scale, QLatin1Char('.'));
    }
    if (negative && !digits.isEmpty())
        digitsText.prepend(QLatin1Char('-'));
    return digitsText;
}

double Decimal::toDouble() const
{
    return toText().toDouble();
}

namespace {

// The digits rounded to `keep` decimals, half to even; nullopt beyond 64 bits.
std::optional<qint64> roundedTo(const Decimal& d, int keep)
{
    QByteArray digits = d.digits;
    int scale = d.scale;
    // Brings the digits up to `keep` decimals first, so that the integer built below counts units
    // of 10^-keep: 1.5 with keep 4 becomes 15000.
    while (scale < keep) {
        digits.append('0');
        ++scale;
    }
    QByteArray dropped;
    if (scale > keep) {
        const int drop = scale - keep;
        // A small number can have fewer digits than are to be dropped. The zeros in front keep the
        // first dropped digit in its true place: 0.00001 with keep 0 drops "00001", not "1".
        if (digits.size() < drop)
            digits.prepend(QByteArray(drop - digits.size(), '0'));
        dropped = digits.right(drop);
        digits.chop(drop);
    }
    // The wider type leaves room for one more multiplication by ten past the 64-bit limit. The
    // check after each digit stops the loop before the wide value itself could overflow.
    __int128 value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<qint64>::max())
            return std::nullopt;
    }
    if (!dropped.isEmpty()) {
        // The first dropped digit decides, and a lone 5 followed only by zeros is a tie that goes
        // to the even neighbour. With keep 4, 1.00005 stays 10000 and 1.00015 goes from 10001 to
        // 10002.
        const char first = dropped.at(0);
        const bool restZero = dropped.mid(1).count('0') == dropped.size() - 1;
        const bool up = first > '5' || (first == '5' && (!restZero || (value % 2) != 0));
        if (up)
            ++value;
    }
    // Rounding up can itself step past the limit, so the range is tested once more.
    if (value > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(d.negative ? -value : value);
}

[[noreturn]] void overflow()
{
    throw core::VbError(core::err::Overflow, QStringLiteral("Overflow"));
}

} // namespace

// The raw value counts ten-thousandths: 12.34567 is rounded to 123457, that is 12.3457. Throws the
// Overflow error when that count does not fit in 64 bits.
vb::Currency Decimal::toCurrency() const
{
    const auto raw = roundedTo(*this, 4);
    if (!raw)
        overflow();
    return vb::Currency::fromRaw(*raw);
}

// Rounds half to even instead of cutting off, so 2.5 gives 2 and 3.5 gives 4. The range is tested
// after the rounding, as rounding may carry the number over the 32-bit limit.
qint32 Decimal::toLong() const
{
    const auto v = roundedTo(*this, 0);
    if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
        overflow();
    return qint32(*v);
}

// ---------------------------------------------------------------- Value

namespace {
const Value& emptyValue()
{
    // Lives until the program ends, so the references handed out by at and member for something
    // not found never dangle.
    static const Value v;
    return v;
}
const std::vector<Value>& noItems()
{
    static const std::vector<Value> v;
    return v;
}
} // namespace

Value Value::array()
{
    Value v;
    v.kind_ = Kind::Array;
    v.node_ = std::make_shared<Node>();
    return v;
}

Value Value::object()
{
    Value v;
    v.kind_ = Kind::Object;
    v.node_ = std::make_shared<Node>();
    return v;
}

// Null, empty, array and object values all give an empty text, so the text alone does not tell
// them from an empty string.
QString Value::asText() const
{
    switch (kind_) {
    case Kind::Text: return text_;
    case Kind::Boolean: return bool_ ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Number: return number_.toText();
    default: return {};
    }
}

int Value::count() const
{
    return node_ ? int(node_->values.size()) : 0;
}

// The index starts at 1: at(1) is the first stored value. Zero, a negative index, one past the end
// or a value without items gives the shared empty value. The reference points into the item
// vector, so a later append or insert on the same container may invalidate it.
const Value& Value::at(int index1) const
{
    if (!node_ || index1 < 1 || index1 > int(node_->values.size()))
        return emptyValue();
    return node_->values[size_t(index1 - 1)];
}

// Does nothing on a value that has no node, such as a text or a number.
void Value::append(Value v)
{
    if (node_)
        node_->values.push_back(std::move(v));
}

// The keys come in the order they were inserted, not sorted.
QStringList Value::keys() const
{
    QStringList out;
    if (node_)
        for (const auto& k : node_->keys)
            out << k;
    return out;
}

bool Value::contains(const QString& key) const
{
    if (!node_ || kind_ != Kind::Object)
        return false;
    for (const auto& k : node_->keys)
        if (k == key)
            return true;
    return false;
}

// A linear search that tells upper from lower case. The position of the key is also the position
// of its value, which holds as long as both vectors grow together in insert.
const Value& Value::member(const QString& key) const
{
    if (!node_ || kind_ != Kind::Object)
        return emptyValue();
    for (size_t i = 0; i < node_->keys.size(); ++i)
        if (node_->keys[i] == key)
            return node_->values[i];
    return emptyValue();
}

// Refuses a key already present and leaves the first value in place. The false answer is what
// readObject turns into its duplicate fault.
bool Value::insert(const QString& key, Value v)
{
    if (!node_ || kind_ != Kind::Object || contains(key))
        return false;
    node_->keys.push_back(key);
    node_->values.push_back(std::move(v));
    return true;
}

const std::vector<Value>& Value::items() const
{
    return node_ ? node_->values : noItems();
}

// ---------------------------------------------------------------- Reader

namespace {

const QString ConversionFault = QStringLiteral("Type mismatch");
const QString DuplicateFault = QStringLiteral("This key is already associated with an element of this collection");
const QString Eol = QStringLiteral("\r\n");

// A value that could not be read: the description goes to the enclosing
// object or array reader, which records it with its own tail.
struct ReadFault {
    QString description;
};

// Holds a reference to the text, not a copy, so the text must outlive the reader. One reader
// serves one run, since position, depth and errors are not reset.
class Reader {
public:
    explicit Reader(const QString& text) : s_(text) {}

    // Only an object or an array is accepted at the top; an empty text or a bare literal gives
    // "Invalid JSON" and an empty value. Reading ends with the top container, so what follows its
    // closing character is not looked at.
    Result run()
    {
        Result r;
        skipBlanks();
        if (ch() == u'{')
            r.value = readObject();
        else if (ch() == u'[')
            r.value = readArray();
        else
            errors_ = QStringLiteral("Invalid JSON");
        r.errors = errors_;
        return r;
    }

private:
    // Answers a null character at the end of the text, which matches none of the characters tested
    // for, so callers can look ahead without a bounds check.
    QChar ch() const { return pos_ < s_.size() ? s_.at(pos_) : QChar(); }
    bool atEnd() const { return pos_ >= s_.size(); }
    QString position() const { return QString::number(pos_ + 1); }
    QString rest() const { return s_.mid(pos_); }
    QString next20() const { return s_.mid(pos_, 20); }
    QString last20() const { return s_.right(20); }
    void fault(const QString& line) { errors_ += line + Eol; }

    // Besides spaces, tabs and line ends, parentheses and both kinds of comment count as blanks.
    // Stops on the first other character outside a comment, or at the end of the text.
    void skipBlanks()
    {
        bool slash = false, inComment = false, block = false;
        while (pos_ < s_.size()) {
            const QChar c = s_.at(pos_);
            if (c == u'\r' || c == u'\n') {
                // A line end finishes a "//" comment but not a block comment.
                if (!block) {
                    slash = false;
                    inComment = false;
                }
            } else if (c == u'\t' || c == u' ' || c == u'(' || c == u')') {
            } else if (c == u'/') {
                if (!block) {
                    if (slash) {
                        slash = false;
                        inComment = true;
                    } else {
                        slash = true;
                        inComment = false;
                        block = false;
                    }
                } else if (slash) {
                    slash = inComment = block = false;
                }
            } else if (c == u'*') {
                if (slash) {
                    slash = false;
                    inComment = true;
                    block = true;
                } else {
                    slash = true;
                }
            } else if (!inComment) {
                return;
            }
            ++pos_;
        }
    }

    // Keeps the stack bounded: past the limit the reading stops here.
    bool tooDeep()
    {
        if (depth_ < MaxDepth)
            return false;
        // Moving to the end of the text makes each container still open find no more input, so the
        // recursion unwinds without reading further. Each of them then adds its own line about a
        // missing closing character.
        fault(QStringLiteral("Nesting too deep at position ") + position());
        pos_ = s_.size();
        return true;
    }

    // The frame both containers share: the opening character, the depth
    // limit, the commas between members, the closing character and a missing
    // one. `member` reads one member into `into` and answers false when the
    // reading must stop there.
    template <typename Context, typename Member>
    Value readContainer(Value into, char16_t open, char16_t close, const char* name, Context context, Member member)
    {
        skipBlanks();
        if (ch() != QChar(open)) {
            fault(QStringLiteral("Invalid ") + QLatin1String(name) + QStringLiteral(" at position ") + position()
                  + QStringLiteral(" : ") + context());
            return into;
        }
        ++pos_;
        // Tested before the depth is raised, so this early return leaves the count balanced.
        if (tooDeep())
            return into;
        ++depth_;
        for (;;) {
            skipBlanks();
            if (ch() == QChar(close)) {
                ++pos_;
                break;
            }
            // The comma is skipped when present but not required: "[1 2]" and "[1,2]" both give
            // two items.
            if (ch() == u',') {
                ++pos_;
                skipBlanks();
            } else if (atEnd()) {
                // The members read so far are kept; the fault only records that the closing
                // character never came.
                fault(QStringLiteral("Missing '") + QChar(close) + QStringLiteral("': ") + last20());
                break;
            }
            if (!member(into))
                break;
        }
        // Reached on every way out of the loop, because both member readers catch ReadFault
        // themselves and answer false.
        --depth_;
        return into;
    }

    Value readObject()
    {
        // No check for lack of progress is needed here as in readArray: while text remains,
        // readKey consumes at least one character.
        return readContainer(Value::object(), u'{', u'}', "Object", [this] { return rest(); }, [this](Value& obj) {
            const QString key = readKey();
            try {
                Value v = readValue();
                // The duplicate is thrown into the handler just below, so it is logged with its
                // key and ends the object like a value that cannot be converted.
                if (!obj.insert(key, std::move(v)))
                    throw ReadFault{DuplicateFault};
            } catch (const ReadFault& f) {
                fault(f.description + QStringLiteral(": ") + key);
                return false;
            }
            return true;
        });
    }

    Value readArray()
    {
        return readContainer(Value::array(), u'[', u']', "Array", [this] { return next20(); }, [this](Value& arr) {
            const qsizetype before = pos_;
            try {
                arr.append(readValue());
            } catch (const ReadFault& f) {
                fault(f.description + QStringLiteral(": ") + next20());
                return false;
            }
            // A faulty literal consumes nothing: the array stops there
            // rather than meeting the same characters again for ever.
            return !(pos_ == before && !atEnd());
        });
    }

    // The first character alone picks the reader. Whatever fits no other kind goes to readNumber,
    // so a word such as True, with a capital, ends there as a type mismatch.
    Value readValue()
    {
        skipBlanks();
        const QChar c = ch();
        if (c == u'{')
            return readObject();
        if (c == u'[')
            return readArray();
        if (c == u'"' || c == u'\'')
            return Value::text(readString());
        if (c == u't' || c == u'f')
            return Value::boolean(readBoolean());
        if (c == u'n')
            return readNull();
        return readNumber();
    }

    // The string ends at the same kind of quote that opened it; the other kind is ordinary text
    // inside. Without a closing quote it runs to the end of the text and returns what it has, and
    // the enclosing container reports its own missing end.
    QString readString()
    {
        skipBlanks();
        const QChar quote = ch();
        ++pos_;
        StringBuilder sb;
        while (pos_ < s_.size()) {
            QChar c = s_.at(pos_);
            if (c == u'\\') {
                ++pos_;
                if (atEnd())
                    break;
                c = s_.at(pos_);
                switch (c.unicode()) {
                case u'"': case u'\\': case u'/': case u'\'':
                    // Here `continue` goes on with the loop over the text, not with the switch, so
                    // an escaped quote never reaches the test for the closing quote.
                    sb.Append(QString(c)); ++pos_; continue;
                case u'b': sb.Append(QString(QChar(8))); ++pos_; continue;
                case u'f': sb.Append(QString(QChar(12))); ++pos_; continue;
                case u'n': sb.Append(QString(QChar(10))); ++pos_; continue;
                case u'r': sb.Append(QString(QChar(13))); ++pos_; continue;
                case u't': sb.Append(QString(QChar(9))); ++pos_; continue;
                case u'u': {
                    ++pos_;
                    const QString hex = s_.mid(pos_, 4);
                    bool ok = false;
                    const uint code = hex.toUInt(&ok, 16);
                    // Only four true hex digits make a character; anything
                    // else adds nothing. Four characters are stepped over.
                    if (ok && hex.size() == 4 && !hex.contains(u'+') && !hex.contains(u'-') && !hex.contains(u' '))
                        sb.Append(QString(QChar(char16_t(code))));
                    // Near the end of the text fewer than four characters may be left; the
                    // position must not pass the end.
                    pos_ = qMin(pos_ + 4, s_.size());
                    continue;
                }
                default:
                    break;   // the backslash is dropped; read c as ordinary
                }
            }
            if (c == quote) {
                ++pos_;
                break;
            }
            sb.Append(QString(c));
            ++pos_;
        }
        return sb.toString();
    }

    static bool isNumberChar(QChar c)
    {
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
    }

    Value readNumber()
    {
        skipBlanks();
        const qsizetype start = pos_;
        // Takes the whole run of characters that may occur in a number and leaves the judging to
        // parseDecimal. So "1-2" is refused as one bad number instead of being split into two.
        while (pos_ < s_.size() && isNumberChar(s_.at(pos_)))
            ++pos_;
        // A number that touches the end of the text may have been cut short, so it gives an empty
        // value: "[12" yields one empty item and a missing "]" fault.
        if (atEnd())
            return Value();
        auto d = parseDecimal(s_.mid(start, pos_ - start));
        if (!d)
            throw ReadFault{ConversionFault};
        return Value::number(std::move(*d));
    }

    bool readBoolean()
    {
        skipBlanks();
        if (s_.mid(pos_, 4) == u"true") {
            pos_ += 4;
            return true;
        }
        if (s_.mid(pos_, 5) == u"false") {
            pos_ += 5;
            return false;
        }
        // The position stays where it is after this fault, which is what readArray looks for to
        // stop.
        fault(QStringLiteral("Invalid Boolean at position ") + position() + QStringLiteral(" : ") + rest());
        return false;
    }

    Value readNull()
    {
        skipBlanks();
        if (s_.mid(pos_, 4) == u"null") {
            pos_ += 4;
            return Value::null();
        }
        fault(QStringLiteral("Invalid null value at position ") + position() + QStringLiteral(" : ") + rest());
        return Value();
    }

    // Reads up to and including the colon. Quotes are optional and are not part of the key; a
    // colon inside quotes is. Blanks are dropped as they come, so {a : 1} has the key "a".
    QString readKey()
    {
        skipBlanks();
        QString key;
        bool dq = false, sq = false;
        while (pos_ < s_.size()) {
            const QChar c = s_.at(pos_);
            if (c == u'"' || c == u'\'') {
                ++pos_;
                bool& flag = c == u'"' ? dq : sq;
                flag = !flag;
                if (!flag) {
                    // After a closing quote only blanks may come before the colon. The colon is
                    // left for the next turn of the loop, which consumes it and returns the key.
                    skipBlanks();
                    if (ch() != u':') {
                        fault(QStringLiteral("Invalid Key at position ") + position() + QStringLiteral(" : ") + key);
                        return key;
                    }
                }
                continue;
            }
            ++pos_;
            if (c == u':') {
                if (!dq && !sq)
                    return key;
                key += c;
                continue;
            }
            if (c == u'\r' || c == u'\n' || c == u'\t' || c == u' ')
                continue;
            key += c;
        }
        return key;
    }

public:
    // "." as the point whatever the regional settings; sign, digits with an
    // optional point (digits on at least one side), optional exponent.
    static std::optional<Decimal> parseDecimal(const QString& t)
    {
        qsizetype i = 0;
        Decimal d;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
            d.negative = t[i] == u'-';
            ++i;
        }
        QByteArray mantissa;
        int intDigits = 0, fracDigits = 0;
        while (i < t.size() && t[i].isDigit()) {
            mantissa.append(char(t[i].unicode()));
            ++intDigits;
            ++i;
        }
        if (i < t.size() && t[i] == u'.') {
            ++i;
            while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
                mantissa.append(char(t[i].unicode()));
                ++fracDigits;
                ++i;
            }
        }
        if (intDigits + fracDigits == 0)
            return std::nullopt;
        qint64 exponent = 0;
        if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
            ++i;
            bool negExp = false;
            if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
                negExp = t[i] == u'-';
                ++i;
            }
            const qsizetype expStart = i;
            while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
                // The cap keeps an endless row of exponent digits from overflowing; at that size
                // the checks below settle the outcome anyway.
                exponent = qMin<qint64>(exponent * 10 + (t[i].unicode() - u'0'), 100000);
                ++i;
            }
            if (i == expStart)
                return std::nullopt;
            if (negExp)
                exponent = -exponent;
        }
        // Anything left over, such as a second point or sign, makes the whole text invalid.
        if (i != t.size())
            return std::nullopt;
        // value = mantissa * 10^(exponent - fracDigits)
        qint64 power = exponent - fracDigits;
        // Leading zeros carry no value and would spoil the digit counts below: "0.05" gives "005",
        // then "5" with scale 2. Trailing zeros stay, so "1.50" keeps scale 2.
        while (mantissa.size() > 0 && mantissa.at(0) == '0')
            mantissa.remove(0, 1);
        // Zero is stored without digits and without a sign, so "-0" reads as plain 0.
        if (mantissa.isEmpty()) {
            d.negative = false;
            return d;
        }
        // A positive power is written out as zeros, since the scale cannot be negative: 1.5e3 has
        // mantissa 15 and power 2, and becomes 1500 with scale 0. The size is tested first, so a
        // huge exponent never allocates its zeros.
        if (power > 0) {
            if (mantissa.size() + power > 29)
                return std::nullopt;
            mantissa.append(QByteArray(int(power), '0'));
            power = 0;
        }
        int scale = int(qMin<qint64>(-power, 100000));
        if (scale > 28) {
            // Beyond 28 decimals the decimal type rounds, half to even.
            const int drop = scale - 28;
            // With more places to drop than there are digits, the value is below a tenth of the
            // last place kept, so it cannot round up.
            if (drop >= mantissa.size() + 1) {
                d.negative = false;
                return d;   // rounds to zero
            }
            QByteArray kept = mantissa.left(qMax<qsizetype>(0, mantissa.size() - drop));
            const QByteArray dropped = mantissa.size() >= drop ? mantissa.right(drop)
                                                                 : QByteArray(drop - mantissa.size(), '0') + mantissa;
            const bool restZero = dropped.mid(1).count('0') == dropped.size() - 1;
            const int lastDigit = kept.isEmpty() ? 0 : kept.back() - '0';
            if (dropped.at(0) > '5' || (dropped.at(0) == '5' && (!restZero || lastDigit % 2 != 0))) {
                // Adds one to the decimal text by hand: trailing nines turn to zeros and the digit
                // before them goes up, "199" to "200". When all are nines, or nothing was kept, a
                // new 1 goes in front: "99" to "100".
                int k = int(kept.size()) - 1;
                while (k >= 0 && kept[k] == '9') {
                    kept[k] = '0';
                    --k;
                }
                if (k < 0)
                    kept.prepend('1');
                else
                    kept[k] = char(kept[k] + 1);
            }
            mantissa = kept;
            scale = 28;
        }
        while (mantissa.size() > 0 && mantissa.at(0) == '0')
            mantissa.remove(0, 1);
        if (mantissa.size() > 29)
            return std::nullopt;
        // Both sides have 29 digits here, so comparing them byte by byte gives the same order as
        // comparing the numbers.
        if (mantissa.size() == 29 && mantissa > QByteArray("79228162514264337593543950335"))
            return std::nullopt;
        d.digits = mantissa;
        d.scale = scale;
        if (d.digits.isEmpty())
            d.negative = false;
        return d;
    }

private:
    const QString& s_;
    qsizetype pos_ = 0;
    int depth_ = 0;
    QString errors_;
};

QString& lastErrors()
{
    // One text shared by all callers: each LeerJson replaces it, and a reading without faults
    // leaves it empty.
    static QString e;
    return e;
}

} // namespace

Result read(const QString& text)
{
    return Reader(text).run();
}

// The value may be partial when faults were found, so ask ErrorJson before the next LeerJson
// overwrites the text.
Value LeerJson(const QString& text)
{
    Result r = read(text);
    lastErrors() = r.errors;
    return r.value;
}

QString ErrorJson()
{
    return lastErrors();
}

namespace {
// Calls the accessors on every node of the tree just to exercise them; the results are thrown
// away. The depth test bounds the recursion on its own, apart from the limit the reader keeps.
void walk(const Value& v, int depth)
{
    if (depth > MaxDepth + 1)
        return;
    (void)v.asText();
    for (const auto& k : v.keys())
        (void)v.member(k);
    for (const auto& item : v.items())
        walk(item, depth + 1);
}
} // namespace

// Feeds arbitrary bytes through the reader and the accessors. It goes through read, so the text
// behind ErrorJson is not touched, and it returns 0 whether or not the text had faults.
int fuzzRead(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const Result r = read(text);
    walk(r.value, 0);
    for (const auto& item : r.value.items())
        if (item.isNumber()) {
            (void)item.numberValue().toDouble();
        }
    return 0;
}

} // namespace articles::json
