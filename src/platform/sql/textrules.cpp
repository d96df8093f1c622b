#include "platform/sql/textrules.h"

#include <QChar>
#include <QString>

#include <array>
#include <cstring>

namespace sql::text {

namespace {

QStringView stripTrailingBlanks(QStringView v) {
    qsizetype n = v.size();
    while (n > 0 && v[n - 1] == u' ')
        --n;
    return v.left(n);
}

char16_t fold(char16_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
    // Surrogates fold to themselves: characters beyond the first plane compare as written.
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Primary weight of a folded character: its base letter. Latin letters with
// accents weigh as their letter, so that the accent only decides between
// texts that are otherwise equal; ñ is a letter of its own after n.
constexpr char16_t kTableEnd = 0x250;

std::array<quint32, kTableEnd> buildWeights() {
    std::array<quint32, kTableEnd> w{};
    for (char16_t c = 0; c < kTableEnd; ++c) {
        quint32 base = c;
        if (c >= 0x80) {
            const QChar qc(c);
            if (qc.decompositionTag() == QChar::Canonical) {
                const QString d = qc.decomposition();
                if (!d.isEmpty())
                    base = d[0].unicode();
            }
        }
        w[c] = base * 4;
        if (c == 0xF1)  // ñ
            w[c] = quint32('n') * 4 + 2;
    }
    return w;
}

const std::array<quint32, kTableEnd> kWeights = buildWeights();

quint32 primary(char16_t folded) { return folded < kTableEnd ? kWeights[folded] : quint32(folded) * 4; }

// fold() of the characters up to the table's end, looked up instead of asked
// of Unicode's tables: the letters of Spanish and its neighbours.
std::array<char16_t, kTableEnd> buildFolds() {
    std::array<char16_t, kTableEnd> f{};
    for (char16_t c = 0; c < kTableEnd; ++c)
        f[c] = fold(c);
    return f;
}

const std::array<char16_t, kTableEnd> kFolds = buildFolds();

char16_t foldFast(char16_t c) { return c < kTableEnd ? kFolds[c] : fold(c); }

// The next character of a UTF-8 text of the first plane (one to three bytes,
// well formed, no surrogate); false, leaving *i alone, for anything else.
bool nextUtf8(const unsigned char* s, qsizetype n, qsizetype* i, char16_t* out) {
    const qsizetype at = *i;
    const unsigned char c = s[at];
    if (c < 0x80) {
        *out = c;
        *i = at + 1;
        return true;
    }
    if (c >= 0xC2 && c < 0xE0) {
        if (at + 1 >= n || (s[at + 1] & 0xC0) != 0x80)
            return false;
        *out = char16_t(((c & 0x1F) << 6) | (s[at + 1] & 0x3F));
        *i = at + 2;
        return true;
    }
    if (c >= 0xE0 && c < 0xF0) {
        if (at + 2 >= n || (s[at + 1] & 0xC0) != 0x80 || (s[at + 2] & 0xC0) != 0x80)
            return false;
        const char16_t u = char16_t(((c & 0x0F) << 12) | ((s[at + 1] & 0x3F) << 6) | (s[at + 2] & 0x3F));
        if (u < 0x800 || (u >= 0xD800 && u < 0xE000))
            return false;   // overlong, or a surrogate written out
        *out = u;
        *i = at + 3;
        return true;
    }
    return false;
}

qsizetype withoutTrailingBlanks(const char* s, qsizetype n) {
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

// Where a folded character sorts: by letter, then by accent (for [a-z] ranges).
quint64 sortKey(char16_t folded) { return (quint64(primary(folded)) << 16) | folded; }

// One pair of folded characters of a comparison: a different letter decides
// at once (the result); the first difference of accent or case is kept in
// *secondary for a tie, and 0 goes on to the next pair.
inline int comparesPair(char16_t fa, char16_t fb, int* secondary) {
    if (fa == fb)
        return 0;
    const quint32 pa = primary(fa);
    const quint32 pb = primary(fb);
    if (pa != pb)
        return pa < pb ? -1 : 1;
    if (*secondary == 0)
        *secondary = fa < fb ? -1 : 1;
    return 0;
}

} // namespace

int compare(QStringView a, QStringView b) {
    a = stripTrailingBlanks(a);
    b = stripTrailingBlanks(b);
    const qsizetype n = std::min(a.size(), b.size());
    int secondary = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (const int r = comparesPair(fold(a[i].unicode()), fold(b[i].unicode()), &secondary))
            return r;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return secondary;
}

int compareUtf8(const char* a, qsizetype la, const char* b, qsizetype lb) {
    // A blank byte is never part of a longer character in UTF-8.
    const qsizetype na = withoutTrailingBlanks(a, la);
    const qsizetype nb = withoutTrailingBlanks(b, lb);
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    qsizetype i = 0;
    qsizetype j = 0;
    int secondary = 0;
    while (i < na && j < nb) {
        // Equal bytes below 0x80 are the same character: the common case of
        // codes that share their first characters (the blanks a code is
        // right-aligned with), taken eight at a time while they last.
        if (i + 8 <= na && j + 8 <= nb) {
            quint64 wa;
            quint64 wb;
            std::memcpy(&wa, ua + i, 8);
            std::memcpy(&wb, ub + j, 8);
            if (wa == wb && (wa & 0x8080808080808080ULL) == 0) {
                i += 8;
                j += 8;
                continue;
            }
        }
        if (ua[i] == ub[j] && ua[i] < 0x80) {
            ++i;
            ++j;
            continue;
        }
        char16_t ca = 0;
        char16_t cb = 0;
        if (!nextUtf8(ua, na, &i, &ca) || !nextUtf8(ub, nb, &j, &cb))
            return compare(QString::fromUtf8(a, la), QString::fromUtf8(b, lb));
        if (const int r = comparesPair(foldFast(ca), foldFast(cb), &secondary))
            return r;
    }
    // The longer text is the greater whatever its remaining bytes hold.
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return secondary;
}

namespace {

// One pattern element at p[pi] against the character c; *next gets the
// position after the element. Returns false when it does not match.
bool element(QStringView p, qsizetype pi, char16_t c, char16_t escape, qsizetype* next) {
    const char16_t pc = p[pi].unicode();
    if (escape && pc == escape && pi + 1 < p.size()) {
        *next = pi + 2;
        return fold(p[pi + 1].unicode()) == c;
    }
    if (pc == u'_') {
        *next = pi + 1;
        return true;
    }
    if (pc == u'[') {
        // A class: [abc], [a-z], [^…]; a [ without its ] is an ordinary character.
        qsizetype close = -1;
        for (qsizetype j = pi + 1; j < p.size(); ++j) {
            if (p[j] == u']' && j > pi + 1) {
                close = j;
                break;
            }
        }
        if (close > 0) {
            qsizetype j = pi + 1;
            bool negate = false;
            if (p[j] == u'^' && j + 1 < close) {
                negate = true;
                ++j;
            }
            bool in = false;
            for (; j < close; ++j) {
                const char16_t lo = fold(p[j].unicode());
                if (j + 2 < close && p[j + 1] == u'-') {
                    // Ranges follow the sort order, so [a-z] holds á as the server's does.
                    const char16_t hi = fold(p[j + 2].unicode());
                    if (sortKey(c) >= sortKey(lo) && sortKey(c) <= sortKey(hi))
                        in = true;
                    j += 2;
                } else if (c == lo) {
                    in = true;
                }
            }
            *next = close + 1;
            return in != negate;
        }
    }
    *next = pi + 1;
    return fold(pc) == c;
}

bool match(QStringView v, QStringView p, char16_t escape) {
    qsizetype vi = 0;
    qsizetype pi = 0;
    qsizetype starP = -1;
    qsizetype starV = -1;
    while (vi < v.size()) {
        if (pi < p.size() && p[pi] == u'%' && !(escape && p[pi] == escape)) {
            while (pi < p.size() && p[pi] == u'%')
                ++pi;
            starP = pi;
            starV = vi;
            continue;
        }
        qsizetype next = 0;
        if (pi < p.size() && element(p, pi, fold(v[vi].unicode()), escape, &next)) {
            pi = next;
            ++vi;
            continue;
        }
        if (starP < 0)
            return false;
        pi = starP;
        vi = ++starV;
    }
    while (pi < p.size() && p[pi] == u'%')
        ++pi;
    return pi == p.size();
}

} // namespace

bool like(QStringView value, QStringView pattern, char16_t escape) {
    if (match(value, pattern, escape))
        return true;
    const QStringView trimmed = stripTrailingBlanks(value);
    return trimmed.size() != value.size() && match(trimmed, pattern, escape);
}

bool fits(QStringView value, qint64 length) { return stripTrailingBlanks(value).size() <= length; }

bool fitsUtf8(const char* value, qsizetype bytes, qint64 length) {
    // No character takes fewer bytes in UTF-8 than units in UTF-16.
    if (bytes <= length)
        return true;
    return fits(QString::fromUtf8(value, bytes), length);
}

} // namespace sql::text
