// Simple parameterisation, as SQL Server does it for texts it is sent: an
// INSERT … VALUES whose values are written into the text has them taken out
// as parameters, so that the statements a loop writes share one translation
// and one prepared statement.
//
// Which literals are taken out, and why the others stay in the text:
//  - the statement form: only INSERT INTO t [(columns)] VALUES (…), alone.
//    Elsewhere the translation depends on literals (TOP counts, AS 'alias',
//    LIKE patterns, CONVERT/CAST types and styles, comparisons that trim
//    trailing blanks or carry a collation on PostgreSQL);
//  - a value that is more than one literal (an expression, a call, NULL,
//    CONVERT(…)) stays whole;
//  - a text that reads as a date stays: given to a date column it is
//    rewritten into ISO form, which depends on its value (this also makes
//    the decision independent of which columns are dates);
//  - numbers with an exponent, hexadecimal ones, integers too long for 64
//    bits and decimals of more than 15 digits stay, as do decimals on
//    PostgreSQL, whose literal is exact (numeric) where a bound double is not.
// A form is trusted only after its second text: that text is translated
// both ways, and the translation with parameters, the literals put back,
// must be exactly the translation of the text itself. Texts with a NUL
// character or a '?' of their own are left alone. A loop's texts come one
// after another in one thread: each thread keeps the last forms it ran, and
// reads the values of a text of one of them off the form's pieces.
#include "platform/sql/dialect.h"

#include "platform/sql/lexer.h"
#include "platform/sql/translator.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>

namespace sql {

namespace {

using lex::Kind;
using lex::Token;

struct LiteralShape {
    // The engine's letter, then the text with '?' for the literals taken
    // out: the key of the form, which is also its text to translate.
    QString key;
    QString shape() const { return key.mid(1); }
    std::vector<QVariant> values;
    // Where each parameter's literal stands in the text, as the translation
    // emits it (read only when a form is checked).
    std::vector<std::pair<qsizetype, qsizetype>> asWritten;
    // Where each literal taken out stands in the text, whole (start, length).
    std::vector<std::pair<qsizetype, qsizetype>> places;
};

// Whether the text may read as a date (isoDateTime says which exactly): every
// date form starts with a digit and has a separator or eight digits.
bool paramMayBeDate(const QString& value) {
    // Most values are plain words or codes: answered from their ASCII ends
    // without a scan of the whole text for separators.
    const auto asciiSpace = [](char16_t u) { return u == u' ' || (u >= u'\t' && u <= u'\r'); };
    const char16_t* p = reinterpret_cast<const char16_t*>(value.constData());
    qsizetype b = 0, e = value.size();
    while (b < e && asciiSpace(p[b]))
        ++b;
    while (e > b && asciiSpace(p[e - 1]))
        --e;
    if (b < e && p[b] < 0x80 && p[e - 1] < 0x80) {
        if (!(p[b] >= u'0' && p[b] <= u'9'))
            return false;
        if (e - b < 8) {
            bool separator = false;
            for (qsizetype i = b; i < e && !separator; ++i)
                separator = p[i] == u'/' || p[i] == u'.' || p[i] == u'-';
            if (!separator)
                return false;
        }
        return !isoDateTime(value).isNull();
    }
    const QStringView t = QStringView(value).trimmed();
    if (t.isEmpty())
        return true;
    if (!(t.front() >= u'0' && t.front() <= u'9'))
        return false;
    if (t.size() < 8 && !t.contains(u'/') && !t.contains(u'.') && !t.contains(u'-'))
        return false;
    return !isoDateTime(value).isNull();
}

// The bound value for a number literal (sign included), or nothing.
std::optional<QVariant> paramNumber(QStringView text, Engine engine) {
    const bool negative = text.startsWith(u'-');
    QStringView digits = negative ? text.mid(1).trimmed() : text;
    // Read without making a string of it: every text of a loop has some.
    char buffer[40];
    qsizetype n = 0;
    bool point = false;
    if (negative)
        buffer[n++] = '-';
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        if (u == u'.')
            point = true;
        else if (u < u'0' || u > u'9')
            return std::nullopt;   // hexadecimal, exponent
        if (n == qsizetype(sizeof buffer))
            return std::nullopt;   // too long to be taken out either way
        buffer[n++] = char(u);
    }
    if (!point) {
        if (digits.isEmpty() || digits.size() > 18)
            return std::nullopt;
        qlonglong v = 0;
        for (QChar c : digits)
            v = v * 10 + (c.unicode() - u'0');
        return QVariant(negative ? -v : v);
    }
    if (engine != Engine::SQLite)
        return std::nullopt;
    int significant = 0;
    bool leading = true;
    for (QChar c : digits) {
        if (c == u'.')
            continue;
        if (leading && c == u'0')
            continue;
        leading = false;
        ++significant;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + n, v, std::chars_format::fixed);
    const bool ok = ec == std::errc() && end == buffer + n;
    if (!ok || significant > 15 || (negative && v == 0.0))
        return std::nullopt;
    return QVariant(v);
}

class ShapeReader {
public:
    ShapeReader(const QString& text, std::vector<Token> toks) : s_(text), t_(std::move(toks)) {}

    std::optional<LiteralShape> read(Engine engine) {
        size_t i = next(0);
        if (!word(i, "INSERT"))
            return std::nullopt;
        i = next(i + 1);
        if (word(i, "INTO"))
            i = next(i + 1);
        // The table: names joined by dots.
        for (;;) {
            if (i >= t_.size() || (t_[i].kind != Kind::Word && t_[i].kind != Kind::Name))
                return std::nullopt;
            i = next(i + 1);
            if (i >= t_.size() || t_[i].kind != Kind::Dot)
                break;
            i = next(i + 1);
        }
        if (i < t_.size() && t_[i].kind == Kind::LParen) {
            // The column list: names and commas only.
            for (i = next(i + 1); i < t_.size() && t_[i].kind != Kind::RParen; i = next(i + 1))
                if (t_[i].kind != Kind::Word && t_[i].kind != Kind::Name && t_[i].kind != Kind::Comma
                    && t_[i].kind != Kind::Dot)
                    return std::nullopt;
            i = next(i + 1);
        }
        if (!word(i, "VALUES"))
            return std::nullopt;
        i = next(i + 1);
        if (i >= t_.size() || t_[i].kind != Kind::LParen)
            return std::nullopt;
        const size_t open = i;
        size_t close = 0;
        std::vector<std::pair<size_t, size_t>> values;   // significant tokens, both inclusive
        values.reserve(16);
        int depth = 0;
        size_t first = next(open + 1), last = first;
        for (i = first; i < t_.size(); i = next(i + 1)) {
            const Kind k = t_[i].kind;
            if (k == Kind::LParen)
                ++depth;
            if (depth == 0 && (k == Kind::Comma || k == Kind::RParen)) {
                values.emplace_back(first, last);
                first = last = next(i + 1);
                if (k == Kind::RParen) {
                    close = i;
                    break;
                }
                continue;
            }
            if (k == Kind::RParen)
                --depth;
            last = i;
        }
        if (close == 0)
            return std::nullopt;
        // Nothing but one ';' may follow.
        size_t after = next(close + 1);
        if (after < t_.size() && t_[after].kind == Kind::Semicolon)
            after = next(after + 1);
        if (after < t_.size())
            return std::nullopt;

        LiteralShape out;
        out.values.reserve(values.size());
        out.asWritten.reserve(values.size());
        out.places.reserve(values.size());
        out.key.reserve(s_.size() + 1);
        out.key.append(engine == Engine::PostgreSQL ? u'P' : u'S');
        qsizetype copied = 0;
        for (const auto& [from, to] : values) {
            std::optional<QVariant> v = literal(from, to, engine);
            if (!v)
                continue;
            const qsizetype a = t_[from].pos;
            const qsizetype b = t_[to].pos + t_[to].len;
            out.key.append(QStringView(s_).mid(copied, a - copied)).append(u'?');
            copied = b;
            out.values.push_back(std::move(*v));
            out.places.emplace_back(a, b - a);
            out.asWritten.emplace_back(t_[from].kind == Kind::NString ? a + 1 : a, t_[from].kind == Kind::NString ? b - a - 1 : b - a);
        }
        if (out.values.empty())
            return std::nullopt;
        out.key.append(QStringView(s_).mid(copied));
        return out;
    }

private:
    size_t next(size_t i) const {
        while (i < t_.size() && (t_[i].kind == Kind::Space || t_[i].kind == Kind::Comment))
            ++i;
        return i;
    }
    bool word(size_t i, const char* kw) const { return i < t_.size() && lex::isWord(s_, t_[i], QLatin1StringView(kw)); }

    std::optional<QVariant> literal(size_t from, size_t to, Engine engine) const {
        if (from == to && (t_[from].kind == Kind::String || t_[from].kind == Kind::NString)) {
            QString v = lex::stringValue(s_, t_[from]);
            if (paramMayBeDate(v))
                return std::nullopt;
            return QVariant(std::move(v));
        }
        const bool signedNumber = to == next(from + 1) && t_[from].kind == Kind::Op
                               && QStringView(s_).mid(t_[from].pos, t_[from].len) == u"-";
        if (t_[to].kind == Kind::Number && (from == to || signedNumber))
            return paramNumber(QStringView(s_).mid(t_[from].pos, t_[to].pos + t_[to].len - t_[from].pos), engine);
        return std::nullopt;
    }

    const QString& s_;
    std::vector<Token> t_;
};

std::optional<LiteralShape> literalShape(const QString& tsql, Engine engine) {
    std::vector<Token> toks;
    try {
        toks = lex::tokenize(tsql);
    } catch (const lex::Unterminated&) {
        return std::nullopt;
    }
    for (const Token& t : toks)
        if (t.kind == Kind::Op && tsql[t.pos] == u'?')
            return std::nullopt;   // parameters of its own
    return ShapeReader(tsql, std::move(toks)).read(engine);
}

// The translation with parameters, its literals put back: the text the
// statement itself translates to when taking them out changes nothing.
bool sameTranslation(const std::vector<Unit>& shaped, const std::vector<Unit>& plain, const LiteralShape& s,
                     const QString& tsql) {
    if (shaped.size() != 1 || plain.size() != 1 || shaped[0].kind != Unit::Kind::Statement
        || plain[0].kind != Unit::Kind::Statement)
        return false;
    const QString& text = shaped[0].text;
    std::vector<Token> toks;
    try {
        toks = lex::tokenize(text);
    } catch (const lex::Unterminated&) {
        return false;
    }
    QString filled;
    filled.reserve(plain[0].text.size());
    size_t n = 0;
    qsizetype copied = 0;
    for (const Token& t : toks) {
        if (t.kind != Kind::Op || text[t.pos] != u'?')
            continue;
        if (n >= s.asWritten.size())
            return false;
        filled.append(QStringView(text).mid(copied, t.pos - copied)).append(QStringView(tsql).mid(s.asWritten[n].first, s.asWritten[n].second));
        ++n;
        copied = t.pos + t.len;
    }
    filled.append(QStringView(text).mid(copied));
    return n == s.asWritten.size() && filled == plain[0].text;
}

// What is known of each form: trusted, refused, or seen once. A trusted
// form keeps its translation, so that its texts need no second look-up in
// the translation cache; it is used while the column traits it was made
// under hold (the cache's generation).
class ShapeVerdicts {
public:
    enum class Verdict { Unknown, SeenOnce, Trusted, Refused };

    struct Found {
        Verdict verdict = Verdict::Unknown;
        SharedUnits units;   // of a trusted form, when still current
    };

    // `generation`: the translation cache's, read before the form was.
    Found find(const QString& key, quint64 generation) {
        std::lock_guard lock(mutex_);
        const auto it = verdicts_.constFind(key);
        if (it != verdicts_.cend()) {
            if (!it->trusted)
                return {Verdict::Refused, {}};
            return {Verdict::Trusted, it->generation == generation ? it->units : SharedUnits()};
        }
        const size_t h = qHash(key);
        if (seenOnce_.contains(h))
            return {Verdict::SeenOnce, {}};
        if (seenOnce_.size() >= kLimit)
            seenOnce_.clear();
        seenOnce_.insert(h);
        return {Verdict::Unknown, {}};
    }

    // `units` (of a trusted form) made under the cache's `generation`.
    void put(const QString& key, bool trusted, SharedUnits units, quint64 generation) {
        Known k;
        k.trusted = trusted;
        if (trusted && key.size() <= kLargestKept) {
            k.units = std::move(units);
            k.generation = generation;
        }
        std::lock_guard lock(mutex_);
        if (verdicts_.size() >= kLimit && !verdicts_.contains(key))
            verdicts_.clear();
        verdicts_.insert(key, std::move(k));
    }

    void clear() {
        std::lock_guard lock(mutex_);
        verdicts_.clear();
        seenOnce_.clear();
    }

private:
    struct Known {
        bool trusted = false;
        SharedUnits units;
        quint64 generation = 0;
    };
    static constexpr qsizetype kLimit = 4096;
    // Forms longer than this keep no translation of their own: bounded memory
    // (the translation cache, bounded in bytes, still serves them).
    static constexpr qsizetype kLargestKept = 1024;
    std::mutex mutex_;
    QHash<QString, Known> verdicts_;
    QSet<size_t> seenOnce_;
};

ShapeVerdicts& shapeVerdicts() {
    static ShapeVerdicts v;
    return v;
}

// The forms a thread ran last, each as the text it was learnt from cut at
// its literals. A text that is those same pieces with one plain literal
// between each two is of that form: its values are read off between the
// pieces, without splitting the whole text into tokens nor looking the form
// up. The pieces were learnt where every literal stood between characters
// that end any token ('(', ',', ')' and blanks), so the literals read here
// are the very tokens the full reading would find; anything else (a value
// that is no plain literal, one that reads as a date, a number too long to
// take out) is left to the full reading, which decides as before.
class FormTemplates {
public:
    struct Hit {
        SharedUnits units;
        std::vector<QVariant> values;
    };

    std::optional<Hit> match(const QString& tsql, Engine engine, quint64 generation) {
        for (size_t k = 0; k < count_; ++k) {
            Template& t = recent_[k];
            if (t.engine != engine || t.generation != generation)
                continue;
            std::optional<std::vector<QVariant>> values = read(t, tsql, engine);
            if (!values)
                continue;
            if (k != 0)
                std::rotate(recent_.begin(), recent_.begin() + long(k), recent_.begin() + long(k) + 1);
            return Hit{recent_[0].units, std::move(*values)};
        }
        return std::nullopt;
    }

    // Learns the form of a trusted text, when its literals stand clear.
    void learn(const QString& tsql, const LiteralShape& s, Engine engine, const SharedUnits& units,
               quint64 generation) {
        if (tsql.size() > kLongest || !units)
            return;
        Template t;
        t.engine = engine;
        t.generation = generation;
        t.units = units;
        t.text = tsql;
        qsizetype copied = 0;
        for (const auto& [a, len] : s.places) {
            if (a == 0 || !clearBefore(tsql[a - 1].unicode()) || a + len >= tsql.size()
                || !clearAfter(tsql[a + len].unicode()))
                return;
            t.pieces.emplace_back(copied, a - copied);
            copied = a + len;
        }
        t.pieces.emplace_back(copied, tsql.size() - copied);
        if (count_ < recent_.size())
            ++count_;
        std::rotate(recent_.begin(), recent_.begin() + long(count_) - 1, recent_.begin() + long(count_));
        recent_[0] = std::move(t);
    }

private:
    struct Template {
        Engine engine = Engine::SQLite;
        quint64 generation = 0;
        SharedUnits units;
        QString text;
        std::vector<std::pair<qsizetype, qsizetype>> pieces;   // of `text`: one more than its literals
    };
    static constexpr qsizetype kLongest = 4096;

    static bool blank(char16_t u) { return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n'; }
    static bool clearBefore(char16_t u) { return blank(u) || u == u'(' || u == u','; }
    static bool clearAfter(char16_t u) { return blank(u) || u == u')' || u == u','; }

    // The values of `tsql` if it is `t`'s pieces with a plain literal between each two.
    static std::optional<std::vector<QVariant>> read(const Template& t, const QString& tsql, Engine engine) {
        const QStringView text(tsql);
        const QStringView learnt(t.text);
        const qsizetype n = text.size();
        std::vector<QVariant> values;
        values.reserve(t.pieces.size() - 1);
        qsizetype at = 0;
        for (size_t k = 0;; ++k) {
            const auto [from, len] = t.pieces[k];
            if (n - at < len || text.mid(at, len) != learnt.mid(from, len))
                return std::nullopt;
            at += len;
            if (k + 1 == t.pieces.size())
                break;
            const qsizetype end = literalEnd(text, at);
            if (end <= at)
                return std::nullopt;
            std::optional<QVariant> v = value(text, at, end, engine);
            if (!v)
                return std::nullopt;
            values.push_back(std::move(*v));
            at = end;
        }
        if (at != n)
            return std::nullopt;
        return values;
    }

    // Where the plain literal at `at` ends (a string, or a number with an
    // optional '-' and no exponent), or `at` when there is none.
    static qsizetype literalEnd(QStringView text, qsizetype at) {
        const qsizetype n = text.size();
        qsizetype i = at;
        if (i < n && (text[i] == u'N' || text[i] == u'n') && i + 1 < n && text[i + 1] == u'\'')
            ++i;
        if (i < n && text[i] == u'\'') {
            for (++i; i < n; ++i) {
                if (text[i] != u'\'')
                    continue;
                if (i + 1 < n && text[i + 1] == u'\'') {
                    ++i;
                    continue;
                }
                return i + 1;
            }
            return at;   // left open: the full reading says so
        }
        if (i < n && text[i] == u'-')
            ++i;
        const qsizetype digitsFrom = i;
        int points = 0;
        for (; i < n; ++i) {
            const char16_t u = text[i].unicode();
            if (u == u'.')
                ++points;
            else if (u < u'0' || u > u'9')
                break;
        }
        // One token as the full reading splits it: digits with at most one
        // point, a digit at its start or just after the point, nothing after
        // that could continue it.
        if (i == digitsFrom || points > 1)
            return at;
        const bool digitFirst = text[digitsFrom] >= u'0' && text[digitsFrom] <= u'9';
        const bool pointThenDigit = text[digitsFrom] == u'.' && digitsFrom + 1 < i;
        if (!digitFirst && !pointThenDigit)
            return at;
        if (i < n && !clearAfter(text[i].unicode()))
            return at;
        return i;
    }

    static std::optional<QVariant> value(QStringView text, qsizetype from, qsizetype to, Engine engine) {
        const char16_t first = text[from].unicode();
        if (first == u'\'' || first == u'N' || first == u'n') {
            const Token tok{first == u'\'' ? Kind::String : Kind::NString, int(from), int(to - from)};
            QString v = lex::stringValue(text, tok);
            if (paramMayBeDate(v))
                return std::nullopt;
            return QVariant(std::move(v));
        }
        return paramNumber(text.mid(from, to - from), engine);
    }

    std::array<Template, 4> recent_;
    size_t count_ = 0;
};

FormTemplates& formTemplates() {
    thread_local FormTemplates t;
    return t;
}

} // namespace

std::optional<ParameterisedUnits> translateParameterised(const QString& tsql, Engine engine) {
    if (engine == Engine::SqlServer)
        return std::nullopt;   // the server parameterises by itself
    if (tsql.contains(QChar(0)))
        return std::nullopt;   // refused by the engine layer with its own error
    const quint64 generation = detail::unitCacheGeneration();
    if (std::optional<FormTemplates::Hit> hit = formTemplates().match(tsql, engine, generation))
        return ParameterisedUnits{std::move(hit->units), std::move(hit->values)};
    std::optional<LiteralShape> s = literalShape(tsql, engine);
    if (!s)
        return std::nullopt;
    ShapeVerdicts::Found found = shapeVerdicts().find(s->key, generation);
    switch (found.verdict) {
    case ShapeVerdicts::Verdict::Unknown:
    case ShapeVerdicts::Verdict::Refused:
        return std::nullopt;
    case ShapeVerdicts::Verdict::SeenOnce: {
        bool trusted = false;
        try {
            found.units = translateShared(s->shape(), engine);
            trusted = sameTranslation(*found.units, *translateShared(tsql, engine), *s, tsql);
        } catch (const core::VbError&) {
            trusted = false;   // the text itself gives its error as before
        }
        shapeVerdicts().put(s->key, trusted, found.units, generation);
        if (!trusted)
            return std::nullopt;
        break;
    }
    case ShapeVerdicts::Verdict::Trusted:
        if (!found.units) {
            // Made under column traits that have changed since.
            found.units = translateShared(s->shape(), engine);
            shapeVerdicts().put(s->key, true, found.units, generation);
        }
        break;
    }
    formTemplates().learn(tsql, *s, engine, found.units, generation);
    return ParameterisedUnits{std::move(found.units), std::move(s->values)};
}

void clearTranslationCache() {
    // The verdicts first: emptying the cache then also retires every form
    // a thread learnt before.
    shapeVerdicts().clear();
    detail::clearUnitCache();
}

} // namespace sql
