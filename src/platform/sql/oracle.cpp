/*
 * Rewrites T-SQL text into Oracle's dialect and cuts scripts into units, working on lexer tokens
 * rather than on raw characters. oracleRewrite first moves a TOP count, then applies the token
 * rules to a list with one piece of text per token and joins the pieces. splitOracleScript refuses
 * guarded scripts, normalises the text, finds where statements start and passes the ordinary ones
 * through oracleRewrite. The helpers share OraText, a text with its tokens. Tokens are offsets, so
 * a changed text has to be tokenized again before anything is asked of it.
 */
#include "platform/sql/oracle.h"

#include "platform/core/vberror.h"
#include "platform/sql/lexer.h"

namespace sql {

namespace {

using lex::Kind;
using lex::Token;

// "No such token": the largest size_t, so an `i < size()` test rejects it. Adding 1 to it wraps
// round to 0, so test for it before stepping on from a result.
constexpr size_t kOraNone = static_cast<size_t>(-1);

[[noreturn]] void oracleInvalid(const QString& why) {
    throw core::VbError(core::err::InvalidProcedureCall, why, QStringLiteral("ORACLE_Dicc"));
}

// Turns the lexer's exception into the program's own error. The two messages are told apart by the
// first word of `what`, so this depends on the lexer's wording for an open string.
std::vector<Token> oracleTokens(const QString& text) {
    try {
        return lex::tokenize(text);
    } catch (const lex::Unterminated& u) {
        if (QLatin1StringView(u.what).startsWith(QLatin1StringView("cadena")))
            oracleInvalid(QStringLiteral("La sentencia tiene un texto entre apóstrofos sin cerrar."));
        oracleInvalid(QStringLiteral("La sentencia tiene un nombre o un comentario sin cerrar."));
    }
}

// A text with its tokens, and the questions the rules ask of them.
struct OraText {
    // A reference, not a copy: the string must outlive this object and stay unchanged, since the
    // tokens are offsets into it.
    const QString& text;
    std::vector<Token> toks;

    size_t size() const { return toks.size(); }
    // A view into `text`, with no range check; like kind(), it must not be given kOraNone.
    QStringView of(size_t i) const { return QStringView(text).mid(toks[i].pos, toks[i].len); }
    Kind kind(size_t i) const { return toks[i].kind; }

    // A keyword standing as a word of its own: not the part after a dot.
    bool keyword(size_t i, QLatin1StringView kw) const {
        // The range check comes first, so callers may pass kOraNone or an index past the end and
        // get false.
        if (i >= toks.size() || !lex::isWord(text, toks[i], kw))
            return false;
        const int p = toks[i].pos;
        // The test looks at the one character before the word: in "t.TOP" the word is a column and
        // not a keyword.
        return p == 0 || text[p - 1] != u'.';
    }

    // The next token from `i` on that is not blanks (only blanks are skipped).
    size_t skipBlanks(size_t i) const {
        while (i < toks.size() && toks[i].kind == Kind::Space)
            ++i;
        return i < toks.size() ? i : kOraNone;
    }
    // Looks strictly before `i`, and gives kOraNone when nothing but blanks comes before it.
    size_t previousNonBlank(size_t i) const {
        while (i > 0) {
            --i;
            if (toks[i].kind != Kind::Space)
                return i;
        }
        return kOraNone;
    }
    // Whether a "(" follows token i, blanks allowed between; its index.
    size_t callParen(size_t i) const {
        const size_t p = skipBlanks(i + 1);
        return p != kOraNone && toks[p].kind == Kind::LParen ? p : kOraNone;
    }
    // The ")" that closes the "(" at `open`.
    size_t closingParen(size_t open) const {
        // The "(" at `open` itself raises the depth to 1, so the ")" that brings it back to 0 is
        // its partner. An unbalanced text gives kOraNone.
        int depth = 0;
        for (size_t i = open; i < toks.size(); ++i) {
            if (toks[i].kind == Kind::LParen)
                ++depth;
            else if (toks[i].kind == Kind::RParen && --depth == 0)
                return i;
        }
        return kOraNone;
    }
    bool isLiteral(size_t i) const {
        return i < toks.size() && (toks[i].kind == Kind::String || toks[i].kind == Kind::NString);
    }
};

// ---- Row limit ------------------------------------------------------------------

// "SELECT TOP n body [GROUP BY …|ORDER BY …]" → "SELECT  body  [AND|WHERE]
// ROWNUM <= n  [GROUP BY …|ORDER BY …]": the statement's text with its first
// TOP moved, the blanks as the stored statements have always been given them.
QString oracleRowLimit(const OraText& t) {
    // With no TOP the text goes back unchanged, and oracleRewrite compares it with its input to
    // see that the first tokens still hold.
    size_t top = kOraNone;
    for (size_t i = 0; i + 1 < t.size() && top == kOraNone; ++i)
        if (t.keyword(i, QLatin1StringView("TOP")) && t.kind(i + 1) == Kind::Space)
            top = i;
    if (top == kOraNone)
        return t.text;
    // The count runs to the next blank, and something must follow it.
    const size_t count = top + 2;
    // top + 1 is the blank after TOP, so the count starts at top + 2. It may take several tokens:
    // "(10)" is three, and they are copied together.
    size_t countEnd = count;
    while (countEnd < t.size() && t.kind(countEnd) != Kind::Space)
        ++countEnd;
    // Rejects a text that ends at the count, with or without a blank after it: for "SELECT TOP 5 "
    // countEnd is 5 and there are 6 tokens, so it raises the error.
    if (count >= t.size() || countEnd + 1 >= t.size())
        oracleInvalid(QStringLiteral("La sentencia tiene TOP sin nada después de la cantidad."));
    const QString countText =
        t.text.mid(t.toks[count].pos, t.toks[countEnd].pos - t.toks[count].pos);
    // Steps over a single character of the blank after the count; further blanks there stay in the
    // body.
    const qsizetype bodyStart = t.toks[countEnd].pos + 1;

    bool hasWhere = false;
    for (size_t i = 0; i < t.size() && !hasWhere; ++i)
        hasWhere = t.keyword(i, QLatin1StringView("WHERE"));

    // "GROUP BY" (and then nothing else), or else "ORDER BY", after the count.
    auto clauseAt = [&](size_t i, QLatin1StringView first) {
        // Needs four tokens in a row: the first word, a blank, BY and a blank. The size test keeps
        // i + 3 in range.
        return t.keyword(i, first) && i + 3 < t.size() && t.kind(i + 1) == Kind::Space
            && t.keyword(i + 2, QLatin1StringView("BY")) && t.kind(i + 3) == Kind::Space;
    };
    QString group, order;
    qsizetype tail = -1;
    // countEnd is at least top + 2, so i - 1 is a valid index. When a GROUP BY is found, `tail`
    // stops the ORDER BY search below, and a later ORDER BY travels inside `group`.
    for (size_t i = countEnd; i < t.size() && tail < 0; ++i)
        if (t.kind(i - 1) == Kind::Space && clauseAt(i, QLatin1StringView("GROUP"))) {
            tail = t.toks[i].pos;
            group = QLatin1Char(' ') + t.text.mid(tail);
        }
    for (size_t i = countEnd; i < t.size() && tail < 0; ++i)
        if (clauseAt(i, QLatin1StringView("ORDER"))) {
            tail = t.toks[i].pos;
            order = t.text.mid(tail);
        }

    QString body;
    if (tail >= 0) {
        body = t.text.mid(bodyStart, tail - bodyStart) + QLatin1Char(' ');
    } else {
        body = t.text.mid(bodyStart);
        // Without a tail the body runs to the end of the text, so its closing blanks are cut
        // before the limit is added.
        while (!body.isEmpty() && body.back().isSpace())
            body.chop(1);
    }
    const QString limit = (hasWhere ? QStringLiteral(" AND ROWNUM <= ") : QStringLiteral(" WHERE ROWNUM <= "))
                        + countText;
    const QString blank = QStringLiteral(" ");
    // "SELECT TOP 5 a FROM t ORDER BY a" has bodyStart 13 and tail 22, and gives "SELECT  a FROM t
    // WHERE ROWNUM <= 5  ORDER BY a". The empty `group` still leaves its blanks.
    return t.text.left(t.toks[top].pos) + blank + body + blank + limit + blank + group + blank + order;
}

// ---- Rules on one token at a time ---------------------------------------------------

QString oracleToDate(const OracleDate& d) {
    // The value and the mask must keep the same order of parts. Qt writes minutes as mm where
    // Oracle's mask has MI: 5 March 2021 at 14:30 becomes TO_DATE('05/03/2021
    // 14:30:00','DD/MM/YYYY HH24:MI:SS').
    const QString day = d.date.toString(QStringLiteral("dd/MM/yyyy"));
    if (!d.hasTime)
        return QStringLiteral("TO_DATE('") + day + QStringLiteral("','DD/MM/YYYY')");
    return QStringLiteral("TO_DATE('") + day + QLatin1Char(' ') + d.time.toString(QStringLiteral("HH:mm:ss"))
         + QStringLiteral("','DD/MM/YYYY HH24:MI:SS')");
}

// Expects both brackets to be present. The doubled "]" is undone and each inner quote is doubled
// for the new delimiter, so [a"b] becomes "a""b". Letter case is kept, and Oracle compares quoted
// names case-sensitively.
QString oracleName(QStringView bracketed) {
    QString inner = bracketed.mid(1, bracketed.size() - 2).toString();
    inner.replace(QLatin1String("]]"), QLatin1String("]"));
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Each token's text in the result; a rule that takes several tokens puts its
// text on the first and empties the others.
struct OraPieces {
    // Has the same indexes as OraText::toks. Pieces are emptied and not erased, because erasing
    // one would shift the ones after it away from their tokens.
    std::vector<QString> text;
    void collapse(size_t first, size_t last, const QString& with) {
        text[first] = with;
        for (size_t i = first + 1; i <= last; ++i)
            text[i].clear();
    }
    // Joins the half-open range: the piece at `to` is left out.
    QString join(size_t from, size_t to) const {
        QString out;
        for (size_t i = from; i < to; ++i)
            out += text[i];
        return out;
    }
};

// {d '…'} / {ts '…'}: index of the "}" when the escape at `brace` holds a
// literal, and that literal's index.
size_t oracleEscapeEnd(const OraText& t, size_t brace, size_t& literal) {
    const size_t word = t.skipBlanks(brace + 1);
    if (word == kOraNone
        || !(lex::isWord(t.text, t.toks[word], QLatin1StringView("D"))
             || lex::isWord(t.text, t.toks[word], QLatin1StringView("TS"))))
        return kOraNone;
    // Written even when the function then fails, and it may be kOraNone; use it only when an index
    // comes back. isLiteral accepts kOraNone.
    literal = t.skipBlanks(word + 1);
    if (!t.isLiteral(literal))
        return kOraNone;
    const size_t close = t.skipBlanks(literal + 1);
    return close != kOraNone && t.kind(close) == Kind::RBrace ? close : kOraNone;
}

// CONVERT(NVARCHAR, → TO_CHAR(  and  CONVERT(INT, → TO_NUMBER(: index of the
// comma when the call at `i` is one of them, and what it becomes.
size_t oracleConvertEnd(const OraText& t, size_t i, QString& with, bool& toChar) {
    const size_t open = t.callParen(i);
    const size_t type = open == kOraNone ? kOraNone : t.skipBlanks(open + 1);
    if (type == kOraNone)
        return kOraNone;
    // `with` and `toChar` are set before the comma is checked, so they mean something only when an
    // index comes back. For NVARCHAR(50) the next token is "(" and not a comma, so that call is
    // left as it stands.
    if (lex::isWord(t.text, t.toks[type], QLatin1StringView("NVARCHAR"))) {
        with = QStringLiteral("TO_CHAR(");
        toChar = true;
    } else if (lex::isWord(t.text, t.toks[type], QLatin1StringView("INT"))) {
        with = QStringLiteral("TO_NUMBER(");
        toChar = false;
    } else {
        return kOraNone;
    }
    const size_t comma = t.skipBlanks(type + 1);
    return comma != kOraNone && t.kind(comma) == Kind::Comma ? comma : kOraNone;
}

// CHARINDEX(what, where[, start]) searches `what` in `where`; Oracle's INSTR
// takes the searched text first. From the last call to the first, so that a
// call inside an argument is already rewritten when its argument moves.
void oracleCharIndex(const OraText& t, OraPieces& out) {
    for (size_t i = t.size(); i-- > 0;) {
        if (!t.keyword(i, QLatin1StringView("CHARINDEX")))
            continue;
        const size_t open = t.callParen(i);
        if (open == kOraNone)
            continue;
        const size_t close = t.closingParen(open);
        std::vector<QString> args;
        if (close != kOraNone) {
            int depth = 0;
            size_t from = open + 1;
            // Only commas at depth 0 separate arguments; those of nested calls belong to them.
            // Depth is counted on the original tokens while the text comes from `out`, so a call
            // already collapsed into one piece still counts its parentheses correctly.
            for (size_t k = open + 1; k < close; ++k) {
                if (t.kind(k) == Kind::LParen)
                    ++depth;
                else if (t.kind(k) == Kind::RParen)
                    --depth;
                else if (t.kind(k) == Kind::Comma && depth == 0) {
                    args.push_back(out.join(from, k));
                    from = k + 1;
                }
            }
            args.push_back(out.join(from, close));
        }
        if (args.size() != 2 && args.size() != 3) {
            // With another number of arguments, or no closing parenthesis, the name alone changes
            // and the arguments keep their order. The range ends at open - 1, which drops blanks
            // before the "(" but keeps the parenthesis.
            out.collapse(i, open - 1, QStringLiteral("InStr"));
            continue;
        }
        // The spacing before the second argument decides the separator for the whole call:
        // CHARINDEX('a', name) becomes InStr(name, 'a'), and CHARINDEX('a',name) becomes
        // InStr(name,'a').
        const QString sep = args[1].startsWith(QLatin1Char(' ')) ? QStringLiteral(", ") : QStringLiteral(",");
        QString call = QStringLiteral("InStr(") + args[1].trimmed() + sep + args[0].trimmed();
        if (args.size() == 3)
            call += sep + args[2].trimmed();
        call += QLatin1Char(')');
        out.collapse(i, close, call);
    }
}

// Goes once over the tokens of `t`, changing pieces in `out`. A rule that takes several tokens
// moves `i` to the last one, so the loop does not handle them a second time.
QString oracleRules(const OraText& t, const OracleDateReader& readDate) {
    OraPieces out;
    out.text.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i)
        out.text.push_back(t.of(i).toString());

    // With no WHERE this stays kOraNone and the IS NULL rule is off.
    size_t where = kOraNone;
    for (size_t i = 0; i < t.size() && where == kOraNone; ++i)
        if (t.keyword(i, QLatin1StringView("WHERE")))
            where = i;

    auto readLiteral = [&](size_t i) -> std::optional<OracleDate> {
        // An empty reader counts as "not a date", so the literals stay as written instead of the
        // call throwing.
        return readDate ? readDate(lex::stringValue(t.text, t.toks[i])) : std::nullopt;
    };

    // For each open parenthesis, whether it is TO_CHAR's.
    std::vector<bool> toCharCall;
    for (size_t i = 0; i < t.size(); ++i) {
        switch (t.kind(i)) {
        case Kind::Word: {
            QString with;
            bool toChar = false;
            if (t.keyword(i, QLatin1StringView("LEN"))) {
                if (const size_t open = t.callParen(i); open != kOraNone) {
                    out.collapse(i, open, QStringLiteral("LENGTH("));
                    // Jumping to the "(" means the LParen case below never sees it, so its entry
                    // is pushed here. Without the push, the matching ")" would pop the entry of an
                    // outer call.
                    i = open;
                    toCharCall.push_back(false);
                }
            } else if (t.keyword(i, QLatin1StringView("SUBSTRING")) && t.callParen(i) != kOraNone) {
                // The "(" is not consumed here, so the LParen case pushes its entry; the same
                // holds for ISNULL.
                out.text[i] = QStringLiteral("SUBSTR");
            } else if (t.keyword(i, QLatin1StringView("ISNULL")) && t.callParen(i) != kOraNone) {
                out.text[i] = QStringLiteral("NVL");
            } else if (t.keyword(i, QLatin1StringView("CONVERT"))) {
                if (const size_t comma = oracleConvertEnd(t, i, with, toChar); comma != kOraNone) {
                    out.collapse(i, comma - 1, with);
                    // The comma after the type goes too, as the type is no longer an argument:
                    // CONVERT(NVARCHAR, d, 103) becomes TO_CHAR( d, 'DD/MM/YYYY').
                    out.text[comma].clear();
                    i = comma;
                    toCharCall.push_back(toChar);
                }
            }
            break;
        }
        case Kind::LParen: {
            const size_t before = t.previousNonBlank(i);
            toCharCall.push_back(before != kOraNone && t.keyword(before, QLatin1StringView("TO_CHAR")));
            break;
        }
        case Kind::RParen:
            // A ")" without an opening partner must not pop an empty stack.
            if (!toCharCall.empty())
                toCharCall.pop_back();
            break;
        case Kind::Number:
            // The top entry is the innermost open parenthesis, so a 103 inside another call within
            // TO_CHAR( stays a number.
            if (t.of(i) == u"103" && !toCharCall.empty() && toCharCall.back())
                out.text[i] = QStringLiteral("'DD/MM/YYYY'");
            break;
        case Kind::Name:
            // A double-quoted name is already in Oracle's form and stays as it is.
            if (t.of(i).front() == u'[')
                out.text[i] = oracleName(t.of(i));
            break;
        case Kind::LBrace: {
            size_t literal = kOraNone;
            if (const size_t close = oracleEscapeEnd(t, i, literal); close != kOraNone)
                if (const auto d = readLiteral(literal)) {
                    out.collapse(i, close, oracleToDate(*d));
                    i = close;
                }
            break;
        }
        case Kind::String:
        case Kind::NString: {
            // A literal TO_DATE( already holds stays as written.
            const size_t open = t.previousNonBlank(i);
            // Looks two tokens back, blanks aside, for TO_DATE and "(", so it covers the literal
            // that comes first in the call.
            const size_t call = open != kOraNone && t.kind(open) == Kind::LParen ? t.previousNonBlank(open) : kOraNone;
            if (call != kOraNone && t.keyword(call, QLatin1StringView("TO_DATE")))
                break;
            if (const auto d = readLiteral(i))
                out.text[i] = oracleToDate(*d);
            break;
        }
        case Kind::Op: {
            // "= ''" or "=''" after the WHERE; one blank at most, as always.
            if (where == kOraNone || i < where || t.of(i) != u"=" || (t.toks[i].pos > 0 && t.text[t.toks[i].pos - 1] == u'='))
                break;
            size_t value = i + 1;
            if (value < t.size() && t.kind(value) == Kind::Space && t.of(value) == u" ")
                ++value;
            if (t.isLiteral(value) && lex::stringValue(t.text, t.toks[value]).isEmpty()) {
                // The replacement brings its own blanks, so "WHERE a = ''" becomes "WHERE a  IS
                // NULL ". Moving `i` to the literal keeps the date rule away from it.
                out.collapse(i, value, QStringLiteral(" IS NULL "));
                i = value;
            }
            break;
        }
        default:
            break;
        }
    }
    // Must come after the loop: it moves whole arguments, and they have to carry their rewritten
    // text by then.
    oracleCharIndex(t, out);
    return out.join(0, t.size());
}

// True for an empty or blank text as well, as it counts up to one word. Such a text never reaches
// the lexer, so it cannot raise the unclosed-literal error.
bool oracleSingleWord(const QString& text) {
    qsizetype words = 0;
    bool inWord = false;
    for (QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            if (++words > 1)
                return false;
        }
    }
    return true;
}

// ---- Scripts --------------------------------------------------------------------------

// BEGIN / COMMIT / ROLLBACK followed by TRAN, TRANS or TRANSACTION: index of
// the second word.
size_t oracleTransactionWord(const OraText& t, size_t i) {
    // Checks only what follows `i`; the caller tests the first word itself.
    if (i + 2 >= t.size() || t.kind(i + 1) != Kind::Space)
        return kOraNone;
    for (const char* w : {"TRAN", "TRANS", "TRANSACTION"})
        if (lex::isWord(t.text, t.toks[i + 2], QLatin1StringView(w)))
            return i + 2;
    return kOraNone;
}

// The next token after `i` that is neither blanks nor a comment.
size_t oracleNextWord(const OraText& t, size_t i) {
    for (++i; i < t.size(); ++i)
        if (t.kind(i) != Kind::Space && t.kind(i) != Kind::Comment)
            return i;
    return kOraNone;
}

// Blanks and comments may stand between the words, and EXIST is taken like EXISTS. What comes
// before IF is not looked at.
bool oracleHasGuard(const OraText& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t.keyword(i, QLatin1StringView("IF")))
            continue;
        size_t next = oracleNextWord(t, i);
        if (next != kOraNone && lex::isWord(t.text, t.toks[next], QLatin1StringView("NOT")))
            next = oracleNextWord(t, next);
        if (next != kOraNone
            && (lex::isWord(t.text, t.toks[next], QLatin1StringView("EXISTS"))
                || lex::isWord(t.text, t.toks[next], QLatin1StringView("EXIST"))))
            return true;
    }
    return false;
}

// SET NOCOUNT at `i` (with ON or OFF when `withValue`): index of its last word.
size_t oracleNoCount(const OraText& t, size_t i, bool withValue) {
    if (!t.keyword(i, QLatin1StringView("SET")) || i + 2 >= t.size() || t.kind(i + 1) != Kind::Space
        || !lex::isWord(t.text, t.toks[i + 2], QLatin1StringView("NOCOUNT")))
        return kOraNone;
    // splitOracleScript asks without the value, to find a SET NOCOUNT that oracleNormalise left
    // because no ON or OFF follows it.
    if (!withValue)
        return i + 2;
    if (i + 4 >= t.size() || t.kind(i + 3) != Kind::Space)
        return kOraNone;
    const bool onOff = lex::isWord(t.text, t.toks[i + 4], QLatin1StringView("ON"))
                    || lex::isWord(t.text, t.toks[i + 4], QLatin1StringView("OFF"));
    return onOff ? i + 4 : kOraNone;
}

// SET NOCOUNT and GO removed, CR as a blank outside values and block
// comments, the transaction words in their Oracle form.
QString oracleNormalise(const OraText& t) {
    // Removing and replacing words shifts the positions, so the result needs tokens of its own.
    QString out;
    out.reserve(t.text.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const QStringView piece = t.of(i);
        if (const size_t last = oracleNoCount(t, i, true); last != kOraNone) {
            // The loop's own ++i then passes the last word; the same jump is used for the
            // transaction words below.
            i = last;
        } else if (lex::isWord(t.text, t.toks[i], QLatin1StringView("GO")) && (i == 0 || t.kind(i - 1) == Kind::Space)
                   && (i + 1 == t.size() || t.kind(i + 1) == Kind::Space)) {
            out += QLatin1Char(';');   // a batch separator ends the statement before it
        } else if (const size_t w = oracleTransactionWord(t, i);
                   w != kOraNone && t.keyword(i, QLatin1StringView("BEGIN"))) {
            out += QStringLiteral("SET TRANSACTION");
            i = w;
        } else if (w != kOraNone && t.keyword(i, QLatin1StringView("COMMIT"))) {
            out += QStringLiteral("COMMIT");
            i = w;
        } else if (w != kOraNone && t.keyword(i, QLatin1StringView("ROLLBACK"))) {
            out += QStringLiteral("ROLLBACK");
            i = w;
        } else if (t.kind(i) == Kind::Space || (t.kind(i) == Kind::Comment && piece.startsWith(u"--"))) {
            out += piece.toString().replace(QLatin1Char('\r'), QLatin1Char(' '));
        } else {
            out += piece;
        }
    }
    return out;
}

// Where a statement starts: the kind of unit, and the index of its last
// keyword (SET TRANSACTION is two).
size_t oracleStatementStart(const OraText& t, size_t i, OracleUnit::Kind& kind) {
    // Set on each call, even when nothing starts here, so read `kind` only when an index comes
    // back.
    kind = OracleUnit::Kind::Statement;
    for (const char* w : {"INSERT", "CREATE", "DROP", "ALTER", "GRANT"})
        if (t.keyword(i, QLatin1StringView(w)))
            return i;
    if (t.keyword(i, QLatin1StringView("DELETE")) || t.keyword(i, QLatin1StringView("UPDATE"))) {
        // The referential actions of a constraint are part of its statement.
        const size_t before = t.previousNonBlank(i);
        // In "ON DELETE CASCADE" the word before DELETE is ON, so the constraint is not cut in
        // two.
        return before != kOraNone && t.keyword(before, QLatin1StringView("ON")) ? kOraNone : i;
    }
    if (t.keyword(i, QLatin1StringView("COMMIT"))) {
        kind = OracleUnit::Kind::Commit;
        return i;
    }
    if (t.keyword(i, QLatin1StringView("ROLLBACK"))) {
        kind = OracleUnit::Kind::Rollback;
        return i;
    }
    if (t.keyword(i, QLatin1StringView("SET")) && i + 2 < t.size() && t.kind(i + 1) == Kind::Space
        && lex::isWord(t.text, t.toks[i + 2], QLatin1StringView("TRANSACTION"))) {
        kind = OracleUnit::Kind::Begin;
        // Returning the index of TRANSACTION lets the caller check whether anything follows the
        // whole phrase.
        return i + 2;
    }
    return kOraNone;
}

} // namespace

QString oracleRewrite(const QString& statement, const OracleDateReader& readDate) {
    if (oracleSingleWord(statement))
        return statement.compare(QLatin1String("LEN"), Qt::CaseInsensitive) == 0 ? QStringLiteral("LENGTH")
                                                                                 : statement;
    // Refers to the caller's string, which lives until this function returns.
    const OraText given{statement, oracleTokens(statement)};
    const QString limited = oracleRowLimit(given);
    if (limited == statement)
        return oracleRules(given, readDate);
    // `limited` has other positions than `statement`, so the first tokens cannot be used on it. It
    // must outlive `moved`, which refers to it.
    const OraText moved{limited, oracleTokens(limited)};
    return oracleRules(moved, readDate);
}

OracleScript splitOracleScript(const QString& script, const OracleDateReader& readDate) {
    // The whole script is tokenized and checked for guards before it is cut, so these errors come
    // before there is any unit.
    const OraText given{script, oracleTokens(script)};
    if (oracleHasGuard(given))
        throw core::VbError(kGuardedStatementOnOracle,
                            QStringLiteral("El script tiene sentencias condicionales (IF EXISTS / "
                                           "IF NOT EXISTS), que no pueden ejecutarse en una base "
                                           "Oracle. No se ejecutó ninguna sentencia."),
                            QStringLiteral("EjecutaScriptOracle"));
    OracleScript out;
    out.normalised = oracleNormalise(given);
    // Refers to out.normalised, which must not change from here on: the tokens and each unit's
    // `start` are offsets into it.
    const OraText t{out.normalised, oracleTokens(out.normalised)};

    // Token indexes of the first and last keyword; they differ for SET TRANSACTION alone.
    struct Start {
        size_t first;
        size_t last;
        OracleUnit::Kind kind;
    };
    std::vector<Start> starts;
    for (size_t i = 0; i < t.size(); ++i) {
        OracleUnit::Kind kind;
        if (const size_t last = oracleStatementStart(t, i, kind); last != kOraNone) {
            starts.push_back({i, last, kind});
            i = last;
        }
    }
    for (size_t s = 0; s < starts.size(); ++s) {
        const Start& st = starts[s];
        // A unit reaches to the next start at most. The loop below shortens it to the first ";"
        // token, including one written in place of GO; setting `end` to k also ends that loop.
        size_t end = s + 1 < starts.size() ? starts[s + 1].first : t.size();
        for (size_t k = st.first; k < end; ++k)
            if (t.kind(k) == Kind::Semicolon)
                end = k;
        OracleUnit unit;
        unit.start = t.toks[st.first].pos;
        // A transaction word is a unit of its own only when nothing follows it.
        const size_t next = t.skipBlanks(st.last + 1);
        // "COMMIT;" gives a Commit unit, while "ROLLBACK TO p" has more words before its end and
        // becomes a Statement with its full text. A comment counts as something that follows.
        unit.kind = next == kOraNone || next >= end ? st.kind : OracleUnit::Kind::Statement;
        // The other kinds skip this block and go out with an empty `text`, so whoever runs the
        // units must go by `kind`.
        if (unit.kind == OracleUnit::Kind::Statement) {
            bool setsNoCount = false;
            for (size_t k = st.first; k < end && !setsNoCount; ++k)
                setsNoCount = oracleNoCount(t, k, false) != kOraNone;
            if (setsNoCount)
                continue;
            const qsizetype to = end < t.size() ? t.toks[end].pos : out.normalised.size();
            // The text begins at a keyword, so trimming affects only its end and `start` stays
            // exact. An error raised here leaves through this function, and the caller gets no
            // partial script.
            unit.text = oracleRewrite(out.normalised.mid(unit.start, to - unit.start).trimmed(), readDate);
            if (unit.text.trimmed().isEmpty())
                continue;
        }
        // "BEGIN TRAN GO INSERT INTO t VALUES (1) COMMIT TRAN" is normalised to "SET TRANSACTION ;
        // INSERT INTO t VALUES (1) COMMIT" and gives Begin at 0, the INSERT at 18 and Commit at
        // 43.
        out.units.push_back(unit);
    }
    return out;
}

} // namespace sql
