/*
 * Cuts SQL text into tokens that hold only a kind, a position and a length. Spaces and comments
 * are tokens too, so the tokens lie end to end and cover the whole text, which lets a caller
 * reproduce any stretch exactly. The remaining functions read a token's content on demand and must
 * be given the same text that was tokenized. A comment, string or quoted name left open ends the
 * work with an Unterminated exception, and no tokens are returned.
 */
#include "platform/sql/lexer.h"

#include <array>

namespace sql::lex {

namespace {

// What each ASCII character may be, looked up once per character: every
// text the program runs is split here, most of them once.
enum : std::uint8_t { kSpace = 1, kWordStart = 2, kWordPart = 4, kDigit = 8 };

// Runs at compile time. Classes are bits and can combine: a digit is kWordPart | kDigit, which is
// 12, so it may continue a word but not start one. # may start a word, as in #temp, while $ and @
// may only continue it.
constexpr std::array<std::uint8_t, 128> asciiClasses() {
    std::array<std::uint8_t, 128> t{};
    for (int u = 0; u < 128; ++u) {
        std::uint8_t c = 0;
        if (u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\f' || u == '\v')
            c |= kSpace;
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        const bool digit = u >= '0' && u <= '9';
        if (letter || u == '_' || u == '#')
            c |= kWordStart;
        if (letter || digit || u == '_' || u == '#' || u == '$' || u == '@')
            c |= kWordPart;
        if (digit)
            c |= kDigit;
        t[std::size_t(u)] = c;
    }
    return t;
}

constexpr std::array<std::uint8_t, 128> kAscii = asciiClasses();

// Beyond ASCII only the no-break space, 0xA0, counts as blank.
inline bool isSpace(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x80 ? (kAscii[u] & kSpace) != 0 : u == 0xA0;
}

// ASCII digits only. Digits of other scripts can continue a word through isWordPart but never
// start a number.
inline bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

inline bool isWordStart(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (kAscii[u] & kWordStart) != 0;
    return c.isLetter();
}

inline bool isWordPart(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (kAscii[u] & kWordPart) != 0;
    return c.isLetterOrNumber();
}

[[noreturn]] void unterminated(const char* what) {
    throw Unterminated{what};
}

} // namespace

std::vector<Token> tokenize(QStringView s) {
    std::vector<Token> out;
    // A guess of one token per three characters, to save reallocations; 300 characters reserve 104
    // places. The vector still grows if there are more.
    out.reserve(static_cast<size_t>(s.size() / 3 + 4));
    const qsizetype n = s.size();
    qsizetype i = 0;
    // The length comes from the current i, so each branch must move i past its token before
    // calling push.
    auto push = [&](Kind k, qsizetype start) {
        out.push_back(Token{k, static_cast<int>(start), static_cast<int>(i - start)});
    };
    while (i < n) {
        const qsizetype start = i;
        const QChar c = s[i];
        const char16_t u = c.unicode();
        if (isSpace(c)) {
            while (i < n && isSpace(s[i]))
                ++i;
            push(Kind::Space, start);
        } else if (u == '-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\r' && s[i] != u'\n')
                ++i;
            // The line break that ends the comment belongs to the comment, so
            // that whatever follows starts on a new line in every output.
            if (i < n) {
                // CR LF is taken as one break, and a lone CR or LF also ends the comment. At the
                // end of the text there is no break to take.
                if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n')
                    ++i;
                ++i;
            }
            push(Kind::Comment, start);
        } else if (u == '/' && i + 1 < n && s[i + 1] == u'*') {
            int depth = 0;
            while (i < n) {
                if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            if (depth != 0)
                unterminated("comentario /* sin cerrar");
            // Must be tested before words, or the N of N'abc' would become a word of its own.
            push(Kind::Comment, start);
        } else if (u == '\'' || ((u == 'N' || u == 'n') && i + 1 < n && s[i + 1] == u'\'')) {
            const bool national = u != '\'';
            i += national ? 2 : 1;
            for (;;) {
                if (i >= n)
                    unterminated("cadena sin cerrar");
                if (s[i] == u'\'') {
                    // A doubled apostrophe stands for one inside the string, so 'it''s' stays a
                    // single token and keeps both until stringValue reads it.
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(national ? Kind::NString : Kind::String, start);
        } else if (u == '[' || u == '"') {
            // Only the closing character is doubled to stand for itself; a [ inside brackets is
            // plain text.
            const char16_t close = u == '[' ? u']' : u'"';
            ++i;
            for (;;) {
                if (i >= n)
                    unterminated(u == '[' ? "nombre [ sin cerrar" : "nombre \" sin cerrar");
                if (s[i] == close) {
                    if (i + 1 < n && s[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            // A number may start with its point, as .5 does, but a sign is never part of it: -5
            // gives an operator and a number.
            push(Kind::Name, start);
        } else if (isDigit(c) || (u == '.' && i + 1 < n && isDigit(s[i + 1]))) {
            if (u == '0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
                i += 2;
                while (i < n && (isDigit(s[i]) || (s[i].toLower() >= u'a' && s[i].toLower() <= u'f')))
                    ++i;
            } else {
                while (i < n && isDigit(s[i]))
                    ++i;
                if (i < n && s[i] == u'.') {
                    ++i;
                    while (i < n && isDigit(s[i]))
                        ++i;
                }
                // The exponent is taken only when a digit follows it, with or without a sign.
                // Otherwise i stays before the e, so 1e gives the number 1 and the word e.
                if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                    qsizetype j = i + 1;
                    if (j < n && (s[j] == u'+' || s[j] == u'-'))
                        ++j;
                    if (j < n && isDigit(s[j])) {
                        i = j;
                        while (i < n && isDigit(s[i]))
                            ++i;
                    }
                }
            }
            push(Kind::Number, start);
        } else if (u == '@') {
            // @ is also a word part, so @@ROWCOUNT comes out as one variable.
            ++i;
            while (i < n && isWordPart(s[i]))
                ++i;
            push(Kind::Variable, start);
        } else if (isWordStart(c)) {
            ++i;
            while (i < n && isWordPart(s[i]))
                ++i;
            push(Kind::Word, start);
        } else {
            // i moves first, so single characters are pushed with length 1 and the cases below
            // look at the character after the operator. Comparisons such as <= or !< thus become
            // one token.
            ++i;
            switch (u) {
            case '(': push(Kind::LParen, start); break;
            case ')': push(Kind::RParen, start); break;
            case ',': push(Kind::Comma, start); break;
            case ';': push(Kind::Semicolon, start); break;
            case '.': push(Kind::Dot, start); break;
            case '{': push(Kind::LBrace, start); break;
            case '}': push(Kind::RBrace, start); break;
            case '<':
                if (i < n && (s[i] == u'>' || s[i] == u'='))
                    ++i;
                push(Kind::Op, start);
                break;
            case '>':
            case '!':
                if (i < n && (s[i] == u'=' || s[i] == u'<' || s[i] == u'>'))
                    ++i;
                push(Kind::Op, start);
                break;
            default:
                // Anything else (operators, and stray characters the engine
                // will judge) stands alone.
                push(Kind::Op, start);
                break;
            }
        }
    }
    return out;
}

// Gives the name without its delimiters and with doubled closing characters reduced to one: [a]]b]
// yields a]b. Tokens other than Name come back as written, with their case kept.
QString identifier(QStringView text, const Token& t) {
    const QStringView v = text.mid(t.pos, t.len);
    if (t.kind != Kind::Name)
        return v.toString();
    const QChar close = v.front() == u'[' ? u']' : u'"';
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 1; i + 1 < v.size(); ++i) {
        out.append(v[i]);
        // The first of the pair has just been copied, so this steps over the second. The loop
        // stops short of the final delimiter.
        if (v[i] == close)
            ++i;
    }
    return out;
}

// Expects a String or NString token and does not check it: one or two characters are dropped in
// front and the closing apostrophe behind.
QString stringValue(QStringView text, const Token& t) {
    QStringView v = text.mid(t.pos, t.len);
    v = v.mid(t.kind == Kind::NString ? 2 : 1);
    v.chop(1);
    // Most values have no apostrophe of their own: one copy.
    if (!v.contains(u'\''))
        return v.toString();
    // The raw length is an upper limit, since undoubling only shortens the text. The buffer starts
    // unset and is cut to the n characters really written: it''s takes 5 and leaves 4.
    QString out(v.size(), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype n = 0;
    for (qsizetype i = 0; i < v.size(); ++i) {
        o[n++] = v[i].unicode();
        if (v[i] == u'\'')
            ++i;
    }
    out.truncate(n);
    return out;
}

// Only the text is folded to upper case, so kw must already be in capitals. A quoted name such as
// [select] never matches, because its kind is Name.
bool isWord(QStringView text, const Token& t, QLatin1StringView kw) {
    if (t.kind != Kind::Word || t.len != kw.size())
        return false;
    const QChar* p = text.data() + t.pos;
    for (qsizetype i = 0; i < kw.size(); ++i) {
        char16_t c = p[i].unicode();
        if (c >= 'a' && c <= 'z')
            c = static_cast<char16_t>(c - 32);
        // Going through unsigned char keeps Latin-1 characters above 127 from turning negative
        // where char is signed.
        if (c != static_cast<unsigned char>(kw[i].toLatin1()))
            return false;
    }
    return true;
}

} // namespace sql::lex
