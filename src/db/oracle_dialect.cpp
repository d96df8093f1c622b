#include "db/oracle_dialect.h"

#include "db/connection_text.h"
#include "db/quoting.h"
#include "db/restricted_views.h"

#include <QRegularExpression>

#include <optional>

namespace db {

namespace {

// ---- Setting literals, quoted names and comments aside ---------------------------
//
// Each such piece is replaced in the working text by a placeholder of four
// private-use characters (kind, then the piece's index in base 256), which
// no rule matches: the rules then see only the statement's own words.

constexpr char16_t kLiteral = 0xE000;
constexpr char16_t kBracket = 0xE001;
constexpr char16_t kQuoted = 0xE002;
constexpr char16_t kComment = 0xE003;
constexpr char16_t kIndexBase = 0xE100;
constexpr int kPlaceholderSize = 4;

const QString kPlaceholderPattern = QStringLiteral("[\\x{E000}-\\x{E003}][\\x{E100}-\\x{E1FF}]{3}");
const QString kLiteralPattern = QStringLiteral("\\x{E000}[\\x{E100}-\\x{E1FF}]{3}");
// Start of a word: not after a letter, digit, '_', '@', '#', '$' or '.'.
const QString kWordStart = QStringLiteral("(?<![\\w@#$.])");
const QString kWordEnd = QStringLiteral("(?![\\w@#$])");

struct Piece {
    char16_t kind;
    QString text;                        // as written
    std::optional<QString> replacement;  // what the rewrite puts instead
};

struct Masked {
    QString text;
    std::vector<Piece> pieces;
};

bool isReserved(QChar c) { return c.unicode() >= 0xE000 && c.unicode() <= 0xE1FF; }
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@')
        || c == QLatin1Char('#') || c == QLatin1Char('$');
}

// Whether `word` (any case) stands right before `pos`, blanks between them
// skipped, as a word of its own.
bool wordBefore(const QString& m, qsizetype pos, QLatin1String word) {
    qsizetype end = pos;
    while (end > 0 && m[end - 1].isSpace()) --end;
    const qsizetype start = end - word.size();
    if (start < 0 || QStringView(m).mid(start, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    return start == 0 || !(isWordChar(m[start - 1]) || m[start - 1] == QLatin1Char('.'));
}

// Whether the text before `pos` ends with `word` + "(" (blanks allowed).
bool callBefore(const QString& m, qsizetype pos, QLatin1String word) {
    qsizetype open = pos;
    while (open > 0 && m[open - 1].isSpace()) --open;
    return open > 0 && m[open - 1] == QLatin1Char('(') && wordBefore(m, open - 1, word);
}

QRegularExpression ci(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

[[noreturn]] void invalidStatement(const QString& why) {
    throw core::VbError(core::err::InvalidProcedureCall, why, QStringLiteral("ORACLE_Dicc"));
}

QString placeholder(char16_t kind, size_t index) {
    QString p;
    p += QChar(kind);
    p += QChar(char16_t(kIndexBase + ((index >> 16) & 0xFF)));
    p += QChar(char16_t(kIndexBase + ((index >> 8) & 0xFF)));
    p += QChar(char16_t(kIndexBase + (index & 0xFF)));
    return p;
}

size_t placeholderIndex(const QString& text, qsizetype at) {
    return (size_t(text[at + 1].unicode() - kIndexBase) << 16)
         | (size_t(text[at + 2].unicode() - kIndexBase) << 8)
         | size_t(text[at + 3].unicode() - kIndexBase);
}

// End (one past) of a quoted run starting at `open` whose closing character
// is `close`, doubled inside; -1 when it is not closed.
qsizetype quotedEnd(const QString& s, qsizetype open, QChar close) {
    qsizetype i = open + 1;
    while (i < s.size()) {
        if (s[i] == close) {
            if (i + 1 < s.size() && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return -1;
}

Masked mask(const QString& sql) {
    Masked m;
    for (QChar c : sql)
        if (isReserved(c))
            invalidStatement(QStringLiteral("La sentencia contiene caracteres no admitidos."));
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto take = [&](char16_t kind, qsizetype from, qsizetype to) {
        m.text += placeholder(kind, m.pieces.size());
        m.pieces.push_back({kind, sql.mid(from, to - from), std::nullopt});
        i = to;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        const bool national = (c == QLatin1Char('N') || c == QLatin1Char('n'))
                           && next == QLatin1Char('\'') && (i == 0 || !isWordChar(sql[i - 1]));
        if (c == QLatin1Char('\'') || national) {
            const qsizetype open = national ? i + 1 : i;
            const qsizetype end = quotedEnd(sql, open, QLatin1Char('\''));
            if (end < 0)
                invalidStatement(QStringLiteral("La sentencia tiene un texto entre apóstrofos sin cerrar."));
            take(kLiteral, i, end);
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = quotedEnd(sql, i, QLatin1Char(']'));
            if (end < 0) { m.text += c; ++i; } else take(kBracket, i, end);
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = quotedEnd(sql, i, QLatin1Char('"'));
            if (end < 0) { m.text += c; ++i; } else take(kQuoted, i, end);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            if (end < 0) end = n;
            // A CR before the line feed belongs to the line break, not to the comment.
            if (end > i && sql[end - 1] == QLatin1Char('\r')) --end;
            take(kComment, i, end);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            take(kComment, i, close < 0 ? n : close + 2);
        } else {
            m.text += c;
            ++i;
        }
    }
    return m;
}

// Text of a literal without its N prefix, quotes and doubled apostrophes.
QString literalValue(const QString& literal) {
    const qsizetype open = literal.indexOf(QLatin1Char('\''));
    QString inner = literal.mid(open + 1, literal.size() - open - 2);
    inner.replace(QLatin1String("''"), QLatin1String("'"));
    return inner;
}

QString bracketToOracle(const QString& bracketed) {
    QString inner = bracketed.mid(1, bracketed.size() - 2);
    inner.replace(QLatin1String("]]"), QLatin1String("]"));
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

enum class Brackets { Keep, ToOracle };

// The working text with its pieces back. With `positions`, positions[i] is
// where character i of the working text lands in the result (and
// positions[size] the result's size).
QString unmask(const QString& text, const std::vector<Piece>& pieces, Brackets brackets,
               std::vector<qsizetype>* positions = nullptr) {
    QString out;
    if (positions) positions->assign(text.size() + 1, 0);
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t u = text[i].unicode();
        if (u >= kLiteral && u <= kComment && i + kPlaceholderSize <= text.size()) {
            const Piece& p = pieces[placeholderIndex(text, i)];
            if (positions)
                for (int k = 0; k < kPlaceholderSize; ++k) (*positions)[i + k] = out.size();
            if (p.replacement)
                out += *p.replacement;
            else if (p.kind == kBracket && brackets == Brackets::ToOracle)
                out += bracketToOracle(p.text);
            else
                out += p.text;
            i += kPlaceholderSize;
        } else {
            if (positions) (*positions)[i] = out.size();
            out += text[i++];
        }
    }
    if (positions) (*positions)[text.size()] = out.size();
    return out;
}

// Replaces every match of `re` in `text` by what `make` returns for it
// (nullopt leaves the match alone), from the last match to the first.
template <typename Make>
void replaceMatches(QString& text, const QRegularExpression& re, Make make) {
    std::vector<QRegularExpressionMatch> matches;
    for (auto it = re.globalMatch(text); it.hasNext();)
        matches.push_back(it.next());
    for (auto m = matches.rbegin(); m != matches.rend(); ++m)
        if (std::optional<QString> with = make(*m))
            text.replace(m->capturedStart(), m->capturedLength(), *with);
}

// ---- The rules ----------------------------------------------------------------------

void rowLimit(QString& m) {
    static const QRegularExpression top = ci(kWordStart + QStringLiteral("TOP(?=\\s)"));
    const auto found = top.match(m);
    if (!found.hasMatch())
        return;
    const qsizetype p = found.capturedStart();
    const QString head = m.left(p);
    const QString rest = m.mid(p + 3).trimmed();
    qsizetype blank = -1;
    for (qsizetype i = 0; i < rest.size() && blank < 0; ++i)
        if (rest[i].isSpace()) blank = i;
    if (blank < 0)
        invalidStatement(QStringLiteral("La sentencia tiene TOP sin nada después de la cantidad."));
    const QString count = rest.left(blank);
    QString body = rest.mid(blank + 1);

    QString group, order;
    if (const qsizetype g = m.indexOf(QLatin1String(" GROUP BY "), 0, Qt::CaseInsensitive); g >= 0)
        group = m.mid(g);
    else if (const qsizetype o = m.indexOf(QLatin1String("ORDER BY "), 0, Qt::CaseInsensitive); o >= 0)
        order = m.mid(o);
    static const QRegularExpression where = ci(kWordStart + QStringLiteral("WHERE") + kWordEnd);
    const QString limit = (where.match(m).hasMatch() ? QStringLiteral(" AND ROWNUM <= ")
                                                     : QStringLiteral(" WHERE ROWNUM <= "))
                        + count;
    if (!group.trimmed().isEmpty())
        body.replace(group.trimmed(), QStringLiteral(" "));
    if (!order.trimmed().isEmpty())
        body.replace(order.trimmed(), QStringLiteral(" "));
    m = head + QStringLiteral(" ") + body + QStringLiteral(" ") + limit + QStringLiteral(" ")
      + group + QStringLiteral(" ") + order;
}

void renameFunction(QString& m, const QString& from, const QString& to) {
    const QRegularExpression re = ci(kWordStart + from + QStringLiteral("(?=\\s*\\()"));
    replaceMatches(m, re, [&](const QRegularExpressionMatch&) { return std::optional(to); });
}

QString toDate(const vb::Date& d) {
    const QString day = d.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (!d.hasTime())
        return QStringLiteral("TO_DATE('") + day + QStringLiteral("','DD/MM/YYYY')");
    return QStringLiteral("TO_DATE('") + day + QLatin1Char(' ')
         + d.time().toString(QStringLiteral("HH:mm:ss"))
         + QStringLiteral("','DD/MM/YYYY HH24:MI:SS')");
}

void dateLiterals(QString& m, std::vector<Piece>& pieces) {
    // ODBC escapes first: the escape gives way to its literal, converted.
    static const QRegularExpression escape =
        ci(QStringLiteral("\\{\\s*(?:d|ts)\\s*(") + kLiteralPattern + QStringLiteral(")\\s*\\}"));
    replaceMatches(m, escape, [&](const QRegularExpressionMatch& e) -> std::optional<QString> {
        Piece& p = pieces[placeholderIndex(m, e.capturedStart(1))];
        const auto d = readDateText(literalValue(p.text));
        if (!d)
            return std::nullopt;
        p.replacement = toDate(*d);
        return e.captured(1);
    });
    // Then every literal that reads as a date, unless TO_DATE( already holds it.
    static const QRegularExpression literal(kLiteralPattern);
    for (auto it = literal.globalMatch(m); it.hasNext();) {
        const auto l = it.next();
        Piece& p = pieces[placeholderIndex(m, l.capturedStart())];
        if (p.replacement || callBefore(m, l.capturedStart(), QLatin1String("TO_DATE")))
            continue;
        if (const auto d = readDateText(literalValue(p.text)))
            p.replacement = toDate(*d);
    }
}

// Index of the ')' that closes the '(' at `open`, or -1.
qsizetype closingParen(const QString& m, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < m.size(); ++i) {
        if (m[i] == QLatin1Char('(')) ++depth;
        else if (m[i] == QLatin1Char(')') && --depth == 0) return i;
    }
    return -1;
}

// Arguments of a call between `open` and `close`, split on the commas of its
// own level.
QStringList callArguments(const QString& m, qsizetype open, qsizetype close) {
    QStringList args;
    int depth = 0;
    qsizetype from = open + 1;
    for (qsizetype i = open + 1; i < close; ++i) {
        if (m[i] == QLatin1Char('(')) ++depth;
        else if (m[i] == QLatin1Char(')')) --depth;
        else if (m[i] == QLatin1Char(',') && depth == 0) {
            args << m.mid(from, i - from);
            from = i + 1;
        }
    }
    args << m.mid(from, close - from);
    return args;
}

// CHARINDEX(what, where[, start]) searches `what` in `where`; Oracle's
// INSTR takes the searched text first.
void charIndex(QString& m) {
    static const QRegularExpression re = ci(kWordStart + QStringLiteral("CHARINDEX\\s*\\("));
    for (;;) {
        QRegularExpressionMatch last;
        for (auto it = re.globalMatch(m); it.hasNext();)
            last = it.next();
        if (!last.hasMatch())
            return;
        const qsizetype open = last.capturedEnd() - 1;
        const qsizetype close = closingParen(m, open);
        const QStringList args = close < 0 ? QStringList() : callArguments(m, open, close);
        if (args.size() != 2 && args.size() != 3) {
            m.replace(last.capturedStart(), open - last.capturedStart(), QStringLiteral("InStr"));
            continue;
        }
        const QString sep = args[1].startsWith(QLatin1Char(' ')) ? QStringLiteral(", ")
                                                                 : QStringLiteral(",");
        QString call = QStringLiteral("InStr(") + args[1].trimmed() + sep + args[0].trimmed();
        if (args.size() == 3)
            call += sep + args[2].trimmed();
        call += QLatin1Char(')');
        m.replace(last.capturedStart(), close + 1 - last.capturedStart(), call);
    }
}

void convertCalls(QString& m) {
    static const QRegularExpression toChar =
        ci(kWordStart + QStringLiteral("CONVERT\\s*\\(\\s*NVARCHAR\\s*,"));
    static const QRegularExpression toNumber =
        ci(kWordStart + QStringLiteral("CONVERT\\s*\\(\\s*INT\\s*,"));
    m.replace(toChar, QStringLiteral("TO_CHAR("));
    m.replace(toNumber, QStringLiteral("TO_NUMBER("));
}

// Oracle keeps '' as NULL, so a comparison with an empty text becomes IS NULL;
// only after the WHERE, so that SET col = '' of an update stays.
void emptyComparisons(QString& m, const std::vector<Piece>& pieces) {
    static const QRegularExpression where = ci(kWordStart + QStringLiteral("WHERE") + kWordEnd);
    const auto w = where.match(m);
    if (!w.hasMatch())
        return;
    static const QRegularExpression eq(QStringLiteral("(?<![<>!=])= ?(") + kLiteralPattern
                                       + QStringLiteral(")"));
    QString tail = m.mid(w.capturedStart());
    replaceMatches(tail, eq, [&](const QRegularExpressionMatch& e) -> std::optional<QString> {
        const Piece& p = pieces[placeholderIndex(tail, e.capturedStart(1))];
        if (!literalValue(p.text).isEmpty())
            return std::nullopt;
        return QStringLiteral(" IS NULL ");
    });
    m = m.left(w.capturedStart()) + tail;
}

// Date style 103 as an argument of TO_CHAR( is Oracle's day/month/year mask.
void style103(QString& m) {
    static const QRegularExpression number(QStringLiteral("(?<![\\w.])103(?![\\w.])"));
    replaceMatches(m, number, [&](const QRegularExpressionMatch& n) -> std::optional<QString> {
        int depth = 0;
        for (qsizetype i = n.capturedStart() - 1; i >= 0; --i) {
            if (m[i] == QLatin1Char(')')) {
                ++depth;
            } else if (m[i] == QLatin1Char('(')) {
                if (depth-- > 0)
                    continue;
                if (wordBefore(m, i, QLatin1String("TO_CHAR")))
                    return QStringLiteral("'DD/MM/YYYY'");
                return std::nullopt;
            }
        }
        return std::nullopt;
    });
}

qsizetype wordCount(const QString& text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.split(space, Qt::SkipEmptyParts).size();
}

} // namespace

QString ORACLE_Dicc(const QString& valor, const QString& gConnString) {
    if (!mentionsOracle(gConnString))
        return valor;
    return oracleRewrite(valor);
}

QString oracleRewrite(const QString& valor) {
    if (wordCount(valor) <= 1)
        return valor.compare(QLatin1String("LEN"), Qt::CaseInsensitive) == 0 ? QStringLiteral("LENGTH")
                                                                             : valor;
    Masked masked = mask(valor);
    QString& m = masked.text;
    rowLimit(m);
    static const QRegularExpression len = ci(kWordStart + QStringLiteral("LEN\\s*\\("));
    m.replace(len, QStringLiteral("LENGTH("));
    m.replace(QLatin1Char('['), QLatin1Char('"'));
    m.replace(QLatin1Char(']'), QLatin1Char('"'));
    dateLiterals(m, masked.pieces);
    charIndex(m);
    convertCalls(m);
    emptyComparisons(m, masked.pieces);
    style103(m);
    renameFunction(m, QStringLiteral("SUBSTRING"), QStringLiteral("SUBSTR"));
    renameFunction(m, QStringLiteral("ISNULL"), QStringLiteral("NVL"));
    return unmask(m, masked.pieces, Brackets::ToOracle);
}

OracleScript splitOracleScript(const QString& script) {
    Masked masked = mask(script);
    QString& m = masked.text;

    static const QRegularExpression guard =
        ci(kWordStart + QStringLiteral("IF\\s+(?:NOT\\s+)?EXISTS?") + kWordEnd);
    if (guard.match(m).hasMatch())
        throw core::VbError(kGuardedStatementOnOracle,
                            QStringLiteral("El script tiene sentencias condicionales (IF EXISTS / "
                                           "IF NOT EXISTS), que no pueden ejecutarse en una base "
                                           "Oracle. No se ejecutó ninguna sentencia."),
                            QStringLiteral("EjecutaScriptOracle"));

    static const QRegularExpression nocount =
        ci(kWordStart + QStringLiteral("SET\\s+NOCOUNT\\s+O(?:N|FF)") + kWordEnd);
    static const QRegularExpression go = ci(QStringLiteral("(?<!\\S)GO(?!\\S)"));
    static const QRegularExpression begin =
        ci(kWordStart + QStringLiteral("BEGIN\\s+TRAN(?:SACTION|S)?") + kWordEnd);
    static const QRegularExpression commit =
        ci(kWordStart + QStringLiteral("COMMIT\\s+TRAN(?:SACTION|S)?") + kWordEnd);
    static const QRegularExpression rollback =
        ci(kWordStart + QStringLiteral("ROLLBACK\\s+TRAN(?:SACTION|S)?") + kWordEnd);
    m.replace(nocount, QString());
    // A batch separator ends the statement before it.
    m.replace(go, QStringLiteral(";"));
    m.replace(QLatin1Char('\r'), QLatin1Char(' '));
    m.replace(begin, QStringLiteral("SET TRANSACTION"));
    m.replace(commit, QStringLiteral("COMMIT"));
    m.replace(rollback, QStringLiteral("ROLLBACK"));

    OracleScript out;
    std::vector<qsizetype> positions;
    out.normalised = unmask(m, masked.pieces, Brackets::Keep, &positions);

    static const QRegularExpression keyword = ci(
        kWordStart
        + QStringLiteral("(?:INSERT|DELETE|UPDATE|CREATE|DROP|ALTER|GRANT|COMMIT|ROLLBACK|SET\\s+TRANSACTION)")
        + kWordEnd);
    std::vector<qsizetype> starts;
    for (auto it = keyword.globalMatch(m); it.hasNext();) {
        const auto k = it.next();
        const QString word = k.captured().toUpper();
        // The referential actions of a constraint are part of its statement.
        if ((word == QLatin1String("DELETE") || word == QLatin1String("UPDATE"))
            && wordBefore(m, k.capturedStart(), QLatin1String("ON")))
            continue;
        starts.push_back(k.capturedStart());
    }

    static const QRegularExpression setTransaction = ci(QStringLiteral("^SET\\s+TRANSACTION$"));
    for (size_t i = 0; i < starts.size(); ++i) {
        const qsizetype from = starts[i];
        qsizetype to = i + 1 < starts.size() ? starts[i + 1] : m.size();
        if (const qsizetype semi = QStringView(m).mid(from, to - from).indexOf(QLatin1Char(';'));
            semi >= 0)
            to = from + semi;
        const QString statement = m.mid(from, to - from).trimmed();
        OracleUnit unit;
        unit.start = positions[from];
        if (setTransaction.match(statement).hasMatch()) {
            unit.kind = OracleUnit::Kind::Begin;
        } else if (statement.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0) {
            unit.kind = OracleUnit::Kind::Commit;
        } else if (statement.compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0) {
            unit.kind = OracleUnit::Kind::Rollback;
        } else {
            // The control test looks at the statement's own words, not at its values.
            if (EsSentenciaControl(statement).isEmpty())
                continue;
            unit.text = oracleRewrite(unmask(statement, masked.pieces, Brackets::Keep));
            if (unit.text.trimmed().isEmpty())
                continue;
        }
        out.units.push_back(unit);
    }
    return out;
}

} // namespace db
