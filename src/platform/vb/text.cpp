/*
 * Provides the string functions on top of QString, whose positions start at 0, so starts are
 * shifted down by one and results up by one, with 0 left to mean not found. Arguments outside the
 * accepted range raise an error instead of being clamped. cs passes the comparison mode to Qt's
 * own searches, while Like matches by itself, character by character, with sameChar for its
 * literals.
 */
#include "platform/vb/text.h"

#include "platform/core/vberror.h"
#include "platform/vb/codec.h"
#include "platform/vb/errors.h"

#include <algorithm>
#include <vector>

namespace vb {
namespace {

Qt::CaseSensitivity cs(CompareMethod c) {
    return c == CompareMethod::Text ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// Compares single UTF-16 units; the cheap equality test spares building two strings in the common
// case.
bool sameChar(QChar a, QChar b, CompareMethod c) {
    if (a == b) return true;
    return c == CompareMethod::Text && QString(a).compare(QString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

QString LTrim(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == u' ') ++i;
    return s.mid(i);
}

QString RTrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ') --n;
    return s.left(n);
}

QString Trim(const QString& s) { return LTrim(RTrim(s)); }

QString Left(const QString& s, qsizetype n) {
    if (n < 0) raiseInvalidCall();
    return s.left(n);
}

QString Right(const QString& s, qsizetype n) {
    if (n < 0) raiseInvalidCall();
    return n >= s.size() ? s : s.right(n);
}

QString Mid(const QString& s, qsizetype start) {
    if (start < 1) raiseInvalidCall();
    // Without this a start past the end would depend on how Qt treats it; a length running past
    // the end is simply cut by mid.
    if (start > s.size()) return {};
    return s.mid(start - 1);
}

QString Mid(const QString& s, qsizetype start, qsizetype length) {
    if (start < 1 || length < 0) raiseInvalidCall();
    if (start > s.size()) return {};
    return s.mid(start - 1, length);
}

qsizetype Len(const QString& s) { return s.size(); }

qsizetype InStr(const QString& s, const QString& find, CompareMethod compare) {
    return InStr(1, s, find, compare);
}

qsizetype InStr(qsizetype start, const QString& s, const QString& find, CompareMethod compare) {
    if (start < 1) raiseInvalidCall();
    // The order of these tests matters: an empty text gives 0 even when find is empty too, and a
    // start just past the end is still allowed, so InStr(4, "abc", "") is 4.
    if (s.isEmpty()) return 0;
    if (start > s.size() + 1) return 0;
    if (find.isEmpty()) return start;
    const qsizetype at = s.indexOf(find, start - 1, cs(compare));
    return at < 0 ? 0 : at + 1;
}

qsizetype InStrRev(const QString& s, const QString& find, qsizetype start, CompareMethod compare) {
    if (start == 0 || start < -1) raiseInvalidCall();
    if (s.isEmpty()) return 0;
    if (start == -1) start = s.size();
    if (start > s.size()) return 0;
    if (find.isEmpty()) return start;
    // Keeps the position passed to lastIndexOf from going negative, which Qt would count from the
    // end of the text.
    if (find.size() > start) return 0;
    // lastIndexOf takes the last allowed beginning, not the end. For "bc" in "abcabc" with start 5
    // that is index 3, so the match at index 4 is passed over and the one at 1 gives 2.
    const qsizetype at = s.lastIndexOf(find, start - find.size(), cs(compare));
    return at < 0 ? 0 : at + 1;
}

QString Replace(const QString& s, const QString& find, const QString& with, qsizetype start, qsizetype count,
                CompareMethod compare) {
    if (start < 1 || count < -1) raiseInvalidCall();
    if (start > s.size()) return {};
    const QString src = s.mid(start - 1);
    // An empty find would match without advancing and the loop below would never end.
    if (find.isEmpty() || count == 0) return src;
    QString out;
    qsizetype from = 0;
    qsizetype done = 0;
    while (count == -1 || done < count) {
        const qsizetype at = src.indexOf(find, from, cs(compare));
        if (at < 0) break;
        out += QStringView(src).mid(from, at - from);
        out += with;
        // Moves past the match in the source, so inserted text is not searched again: replacing
        // "a" with "aa" in "aaa" gives six letters.
        from = at + find.size();
        ++done;
    }
    out += QStringView(src).mid(from);
    return out;
}

QString UCase(const QString& s) { return s.toUpper(); }
QString LCase(const QString& s) { return s.toLower(); }

QString Space(qsizetype n) {
    if (n < 0) raiseInvalidCall();
    return QString(n, u' ');
}

QString String(qsizetype n, QChar ch) {
    if (n < 0) raiseInvalidCall();
    return QString(n, ch);
}

QString String(qsizetype n, const QString& ch) {
    if (ch.isEmpty()) raiseInvalidCall();
    return String(n, ch.at(0));
}

QString StrReverse(const QString& s) {
    QString out = s;
    std::reverse(out.begin(), out.end());
    return out;
}

int StrComp(const QString& a, const QString& b, CompareMethod compare) {
    const int r = a.compare(b, cs(compare));
    // Qt promises only the sign of the result, so it is reduced to the three values callers
    // expect.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

QStringList Split(const QString& s, const QString& delimiter, qsizetype limit, CompareMethod compare) {
    if (limit < -1) raiseInvalidCall();
    if (s.isEmpty() || limit == 0) return {};
    if (delimiter.isEmpty()) return {s};
    QStringList out;
    qsizetype from = 0;
    // Stops one short of the limit to leave room for the rest: "a,b,c" with limit 2 gives "a" and
    // "b,c". A trailing delimiter yields an empty last element.
    while (limit == -1 || out.size() < limit - 1) {
        const qsizetype at = s.indexOf(delimiter, from, cs(compare));
        if (at < 0) break;
        out << s.mid(from, at - from);
        from = at + delimiter.size();
    }
    out << s.mid(from);
    return out;
}

QString Join(const QStringList& list, const QString& delimiter) { return list.join(delimiter); }

bool Like(const QString& s, const QString& pattern, CompareMethod compare) {
    // Compile the pattern into items, then match with a table over
    // (pattern item, text position) so that runs of '*' stay linear.
    struct Item {
        // ch is used by Char alone, ranges and negate by Set; a single character in a set is a
        // range with equal ends.
        enum Kind { Char, Any, Digit, Star, Set } kind;
        QChar ch;
        QList<std::pair<QChar, QChar>> ranges;
        bool negate = false;
    };
    QList<Item> items;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'?') items << Item{Item::Any, {}, {}};
        else if (c == u'#') items << Item{Item::Digit, {}, {}};
        else if (c == u'*') items << Item{Item::Star, {}, {}};
        else if (c == u'[') {
            // The first ']' closes the list, so a list cannot contain one.
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close < 0) throw core::VbError(93, QStringLiteral("Cadena de modelo no válida"));
            QString body = pattern.mid(i + 1, close - i - 1);
            i = close;
            if (body.isEmpty()) continue;   // "[]" matches nothing, i.e. the empty string
            Item set{Item::Set, {}, {}};
            if (body.at(0) == u'!') {
                set.negate = true;
                body.remove(0, 1);
            }
            for (qsizetype k = 0; k < body.size(); ++k) {
                // A range needs a character on both sides of the '-'. Skipping two here plus the
                // loop's own step passes all three characters.
                if (k + 2 < body.size() && body.at(k + 1) == u'-') {
                    set.ranges << std::pair{body.at(k), body.at(k + 2)};
                    k += 2;
                } else {
                    set.ranges << std::pair{body.at(k), body.at(k)};
                }
            }
            items << set;
        } else {
            items << Item{Item::Char, c, {}};
        }
    }
    auto inRange = [](QChar c, QChar lo, QChar hi) { return c >= lo && c <= hi; };
    // Tests one character against one item. Star never gets here from the table loop below, which
    // treats it separately.
    auto matches = [&](const Item& it, QChar c) {
        switch (it.kind) {
        case Item::Any: return true;
        case Item::Digit: return c >= u'0' && c <= u'9';
        case Item::Char: return sameChar(it.ch, c, compare);
        case Item::Set: {
            bool in = false;
            // In Text mode both foldings are tried, so "[a-z]" accepts 'Q' through its lower case
            // form.
            for (const auto& [lo, hi] : it.ranges) {
                if (inRange(c, lo, hi)) in = true;
                else if (compare == CompareMethod::Text
                         && (inRange(c.toLower(), lo.toLower(), hi.toLower())
                             || inRange(c.toUpper(), lo.toUpper(), hi.toUpper())))
                    in = true;
                if (in) break;
            }
            return in != it.negate;
        }
        case Item::Star: return true;
        }
        return false;
    };
    const qsizetype n = s.size();
    // reach[j]: the text's first j characters can be matched by the items so far.
    std::vector<char> reach(n + 1, 0), next(n + 1, 0);
    // Before any item only the empty prefix is matched, so an empty pattern fits only an empty
    // text.
    reach[0] = 1;
    for (const Item& it : items) {
        // After the swap next holds an older row, whose marks would otherwise leak into this one.
        std::fill(next.begin(), next.end(), 0);
        if (it.kind == Item::Star) {
            // A star may take any number of characters, so every position from the first reachable
            // one on becomes reachable. For "a*c" on "abc", 'a' reaches 1, the star 1 to 3, and
            // 'c' steps from 2 to 3, the full length.
            bool any = false;
            for (qsizetype j = 0; j <= n; ++j) {
                any = any || reach[j];
                next[j] = any;
            }
        } else {
            for (qsizetype j = 0; j < n; ++j)
                if (reach[j] && matches(it, s.at(j))) next[j + 1] = 1;
        }
        reach.swap(next);
    }
    // Only a match that uses up the whole text counts.
    return reach[n] != 0;
}

QString Chr(int code) {
    if (code < 0 || code > 255) raiseInvalidCall();
    return fromCp1252(QByteArray(1, char(code)));
}

int Asc(const QString& s) {
    if (s.isEmpty()) raiseInvalidCall();
    // Going through unsigned char keeps codes above 127 from turning negative where char is
    // signed.
    return static_cast<unsigned char>(toCp1252(s.left(1)).at(0));
}

QString ChrW(int code) {
    if (code < -32768 || code > 65535) raiseInvalidCall();
    // Negative codes are the signed reading of the upper half, so -1 becomes 65535 and AscW's
    // results can be passed back.
    return QString(QChar(char16_t(code < 0 ? code + 65536 : code)));
}

int AscW(const QString& s) {
    if (s.isEmpty()) raiseInvalidCall();
    return qint16(s.at(0).unicode());   // an Integer: above 32767 reads negative
}

} // namespace vb
