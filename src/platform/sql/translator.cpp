#include "platform/sql/translator.h"

#include "platform/sql/keywords.h"
#include "platform/sql/lexer.h"
#include "platform/sql/semantics.h"

#include <QRegularExpression>
#include <QSet>

#include <unordered_map>

namespace sql::detail {

namespace {

using lex::Kind;
using lex::Token;

// Levels of parentheses, CASE and blocks, and of statements within
// statements, a text may nest.
constexpr int kMaxDepth = 200;

// A construct the engine cannot be given; translateBatch() names the engine.
struct Unsupported {
    QString construct;
};

[[noreturn]] void unsupported(const QString& what) { throw Unsupported{what}; }

// Built-in functions the translator knows (the others pass through as written).
bool isFunction(kw::Id id) {
    return (id >= kw::Isnull && id <= kw::Replace && id != kw::Char && id != kw::Nchar) || id == kw::Left
        || id == kw::Right || id == kw::Convert;
}

// Items are the pieces of one nesting level: a parenthesised group, a CASE …
// END block, an ODBC escape or a dotted name counts as one item.
enum class IK : std::uint8_t { Atom, Name, Paren, Case, Odbc, Word, Op, Comma, Semi };

struct Item {
    IK kind;
    int first;  // token indices, both inclusive
    int last;
    kw::Id id = kw::None;  // Word items, and Name items of one plain word
};

enum class Ty : std::uint8_t { Unknown, Text, Number };

enum class Stmt : std::uint8_t { Select, Insert, Update, Delete, Other };

struct Level {
    int b = 0;
    int e = 0;  // token range [b, e)
    std::vector<Item> items;
    std::vector<char> dateLit;  // text literals that stand for a date column's value
};

// What one query level keeps while it is written: the clauses of the SELECT
// being written and the output names.
struct Query {
    bool outer = false;  // the statement's own result: output names keep their case
    bool stmtLevel = false;  // the statement's own level, not a sub-select
    Stmt stmt = Stmt::Other;
    // current SELECT
    int selectOut = -1;     // where its SELECT keyword stands in the output
    bool afterSetOp = false;
    bool inSelectList = false;
    int selItemStart = -1;  // item index of the current select-list item
    bool hasTop = false;
    bool topPercent = false;
    QString topCount;
    bool inOrder = false;
    int orderOut = -1;      // where ORDER BY stands in the output
    int orderItemStart = -1;
    bool orderItemDesc = false;
    QString orderItemName;  // the item when it is one column name, in lower case
    bool deleteFromAdded = false;
    bool sawFrom = false;
    QStringList aliasFolded;  // output names of the outer select list, folded
    QStringList aliasExact;
    std::vector<bool> insertDates;  // INSERT: which listed columns hold dates
    bool afterValues = false;
};

// Names reach PostgreSQL folded to lower case, as the schema creates them:
// plain names unquoted (folded by the engine), others quoted in lower case.
QString foldName(QStringView v) { return v.toString().toLower(); }

bool plainPgIdentifier(const QString& s) {
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool ok = (c >= 'a' && c <= 'z') || c == '_' || (i > 0 && ((c >= '0' && c <= '9') || c == '$'));
        if (!ok)
            return false;
    }
    // Words PostgreSQL reserves: such names are quoted (which, in lower case,
    // names the same column as the schema's unquoted name would).
    static const QSet<QString> reservedHere = [] {
        QSet<QString> r;
        for (const char* w :
             {"all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "authorization", "binary",
              "both", "case", "cast", "check", "collate", "collation", "column", "concurrently", "constraint", "create",
              "cross", "current_catalog", "current_date", "current_role", "current_schema", "current_time",
              "current_timestamp", "current_user", "default", "deferrable", "desc", "distinct", "do", "else", "end",
              "except", "false", "fetch", "for", "foreign", "freeze", "from", "full", "grant", "group", "having", "ilike",
              "in", "initially", "inner", "intersect", "into", "is", "isnull", "join", "lateral", "leading", "left",
              "like", "limit", "localtime", "localtimestamp", "natural", "not", "notnull", "null", "offset", "on", "only",
              "or", "order", "outer", "overlaps", "placing", "primary", "references", "returning", "right", "select",
              "session_user", "similar", "some", "symmetric", "system_user", "table", "tablesample", "then", "to",
              "trailing", "true", "union", "unique", "user", "using", "variadic", "verbose", "when", "where", "window",
              "with"})
            r.insert(QString::fromLatin1(w));
        return r;
    }();
    return !reservedHere.contains(s);
}

// The server's clock to the second, local time, as dates are kept.
QString localNow(bool pg) {
    return pg ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now','localtime')");
}

QString quoteIdent(QStringView id) {
    QString out;
    out.reserve(id.size() + 2);
    out.append(u'"');
    for (QChar c : id) {
        out.append(c);
        if (c == u'"')
            out.append(u'"');
    }
    out.append(u'"');
    return out;
}

QString quoteString(QStringView v) {
    QString out;
    out.reserve(v.size() + 2);
    out.append(u'\'');
    for (QChar c : v) {
        out.append(c);
        if (c == u'\'')
            out.append(u'\'');
    }
    out.append(u'\'');
    return out;
}

QString rtrimmed(QStringView v) {
    qsizetype n = v.size();
    while (n > 0 && v[n - 1] == u' ')
        --n;
    return v.left(n).toString();
}

class Translator {
public:
    Translator(const QString& text, Engine engine, const ColumnTraits& columns)
        : s_(text), eng_(engine), pg_(engine == Engine::PostgreSQL), dates_(columns.dates), notNull_(columns.notNull) {}

    std::vector<Unit> run();

private:
    // ---- tokens
    QStringView tx(int i) const { return QStringView(s_).mid(t_[i].pos, t_[i].len); }
    bool sigTok(int i) const { return t_[i].kind != Kind::Space && t_[i].kind != Kind::Comment; }
    int sig(int i, int e) const {
        while (i < e && !sigTok(i))
            ++i;
        return i;
    }
    kw::Id kwAt(int i) const { return t_[i].kind == Kind::Word ? kw::lookup(tx(i)) : kw::None; }
    bool isKw(int i, int e, kw::Id id) const { return i < e && kwAt(i) == id; }

    // ---- batches
    void pairUp();
    void statement(int& i, int e, std::vector<Unit>& out, bool stopAtElse);
    void ifStatement(int& i, int e, std::vector<Unit>& out, bool stopAtElse);
    int statementEnd(int i, int e, bool stopAtElse) const;
    void simpleStatement(int b, int e, std::vector<Unit>& out);
    void execStatement(int b, int e, std::vector<Unit>& out);
    void setStatement(int b, int e);
    bool groupStartsWith(int lp, kw::Id id) const { return isKw(sig(lp + 1, match_[lp]), match_[lp], id); }

    // ---- statements
    QString statementText(int b, int e, Stmt stmt, bool result = true);
    QString level(int b, int e, Query* q, const std::vector<bool>* dateArgs = nullptr);
    void markDates(Level& L, const std::vector<bool>* dateArgs) const;
    bool dateColumn(const Item& it) const;
    QString alterTable(int b, int e);
    void buildItems(Level& L) const;
    void copyGap(int from, int to, QString& out) const;
    void gap(const Level& L, int k, QString& out) const;
    void trailingGap(const Level& L, QString& out) const;
    void walk(Level& L, int from, int to, QString& out, Query* q);
    void walkPlain(Level& L, int from, int to, QString& out, Query* q, bool leadGap = true);
    int emitOne(Level& L, int k, int to, QString& out, Query* q, bool leadGap = true);
    int expression(Level& L, int k, int to, QString& out, Query* q, bool leadGap = true);
    void finishSelect(Query& q, QString& out, bool beforeSetOp);
    void finishSelectItem(Level& L, int k, Query& q, QString& out);
    void finishOrderItem(Query& q, QString& out);

    // ---- expressions
    bool atomish(const Item& it) const {
        return it.kind == IK::Atom || it.kind == IK::Name || it.kind == IK::Paren || it.kind == IK::Case
            || it.kind == IK::Odbc;
    }
    bool opIs(const Item& it, QLatin1StringView op) const { return it.kind == IK::Op && tx(it.first) == op; }
    bool isCall(const Level& L, int k) const {
        return L.items[k].kind == IK::Name && k + 1 < int(L.items.size()) && L.items[k + 1].kind == IK::Paren
            && !hintGroup(L.items[k + 1].first);
    }
    // A name and the parentheses after it (a call, or a table and its hints) go together.
    int atomEnd(const Level& L, int k) const {
        return L.items[k].kind == IK::Name && k + 1 < int(L.items.size()) && L.items[k + 1].kind == IK::Paren ? k + 2
                                                                                                             : k + 1;
    }
    int operandEnd(const Level& L, int k, int to) const;
    int chainEnd(const Level& L, int k, int to) const;
    Ty operandType(const Level& L, int from, int to);
    Ty rangeType(int b, int e);
    Ty rangeTypeOf(int b, int e);
    Ty caseTypeOf(const Item& it);
    Ty callType(const Level& L, int k);
    Ty caseType(const Item& it);
    QString subText(Level& L, int from, int to, bool leadGap);

    // ---- names, calls, literals
    bool hintGroup(int lp) const;
    QString nameText(const Item& it, bool exact) const;
    QString identText(int tok, bool exact) const;
    int emitCall(Level& L, int k, QString& out);
    std::vector<std::pair<int, int>> args(int lp) const;
    QString argText(const std::pair<int, int>& a);
    QString convert(int typeB, int typeE, const QString& x, Ty xTy, int styleTok);
    QString odbc(const Item& it);
    QString stringLiteral(int tok) const;

    const QString& s_;
    Engine eng_;
    bool pg_;
    const QSet<QString>& dates_;
    const QSet<QString>& notNull_;
    std::vector<Token> t_;
    std::vector<int> match_;  // partner of each parenthesis and brace; END of each CASE
    std::unordered_map<quint64, Ty> types_;  // types of ranges and CASEs already asked for
    int stmtDepth_ = 0;
    int aliasSeq_ = 0;
};

// ------------------------------------------------------------------ batches

// Pairs each parenthesis and brace with its partner and each CASE with its
// END, in one pass, and refuses nesting deeper than kMaxDepth: the
// translation recurses once per level, and no statement the program writes
// comes near it.
void Translator::pairUp() {
    const int n = int(t_.size());
    match_.assign(size_t(n), -1);
    struct Open {
        int tok;
        char what;  // '(' '{', 'c' for CASE, 'b' for a BEGIN block
    };
    std::vector<Open> stack;
    auto push = [&](int i, char what) {
        if (int(stack.size()) >= kMaxDepth)
            unsupported(QStringLiteral("anidamiento de más de %1 niveles").arg(kMaxDepth));
        stack.push_back({i, what});
    };
    for (int i = 0; i < n; ++i) {
        const Kind k = t_[i].kind;
        if (k == Kind::LParen || k == Kind::LBrace) {
            push(i, k == Kind::LParen ? '(' : '{');
        } else if (k == Kind::RParen || k == Kind::RBrace) {
            // A CASE or block left open inside the group is reported where it is read.
            while (!stack.empty() && (stack.back().what == 'c' || stack.back().what == 'b'))
                stack.pop_back();
            if (stack.empty() || stack.back().what != (k == Kind::RParen ? '(' : '{'))
                unsupported(QStringLiteral("paréntesis sin abrir"));
            match_[stack.back().tok] = i;
            match_[i] = stack.back().tok;
            stack.pop_back();
        } else if (k == Kind::Word) {
            switch (kwAt(i)) {
            case kw::Case:
                push(i, 'c');
                break;
            case kw::Begin: {
                const int j = sig(i + 1, n);
                const kw::Id next = j < n ? kwAt(j) : kw::None;
                if (next != kw::Tran && next != kw::Transaction && next != kw::Distributed && next != kw::Try)
                    push(i, 'b');
                break;
            }
            case kw::End:
                if (!stack.empty() && stack.back().what == 'c') {
                    match_[stack.back().tok] = i;
                    stack.pop_back();
                } else if (!stack.empty() && stack.back().what == 'b') {
                    stack.pop_back();
                }
                break;
            default:
                break;
            }
        }
    }
    for (const Open& o : stack)
        if (o.what == '(' || o.what == '{')
            unsupported(QStringLiteral("paréntesis sin cerrar"));
}

std::vector<Unit> Translator::run() {
    t_ = lex::tokenize(s_);
    pairUp();
    const int n = int(t_.size());
    std::vector<Unit> out;
    int i = 0;
    for (;;) {
        i = sig(i, n);
        if (i >= n)
            break;
        if (kwAt(i) == kw::End)
            unsupported(QStringLiteral("END sin BEGIN"));
        if (kwAt(i) == kw::Else)
            unsupported(QStringLiteral("ELSE sin IF"));
        statement(i, n, out, false);
    }
    return out;
}

void Translator::statement(int& i, int e, std::vector<Unit>& out, bool stopAtElse) {
    // IF … ELSE IF … chains and nested blocks recurse here.
    if (stmtDepth_ >= kMaxDepth)
        unsupported(QStringLiteral("anidamiento de más de %1 niveles").arg(kMaxDepth));
    ++stmtDepth_;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{stmtDepth_};
    i = sig(i, e);
    if (i >= e)
        return;
    if (t_[i].kind == Kind::Semicolon) {
        ++i;
        return;
    }
    const kw::Id first = kwAt(i);
    switch (first) {
    case kw::If:
        ifStatement(i, e, out, stopAtElse);
        return;
    case kw::Begin: {
        const int j = sig(i + 1, e);
        const kw::Id next = j < e ? kwAt(j) : kw::None;
        if (next == kw::Tran || next == kw::Transaction) {
            Unit u;
            u.kind = Unit::Kind::Begin;
            out.push_back(std::move(u));
            i = j + 1;
            // An optional transaction name.
            const int nm = sig(i, e);
            if (nm < e && t_[nm].kind == Kind::Word && !kw::reserved(kwAt(nm)))
                i = nm + 1;
            else if (nm < e && t_[nm].kind == Kind::Variable)
                unsupported(QStringLiteral("BEGIN TRANSACTION ") + tx(nm).toString());
        } else if (next == kw::Distributed || next == kw::Try) {
            unsupported(QStringLiteral("BEGIN ") + tx(j).toString().toUpper());
        } else {
            // A block: its statements run in order.
            i = i + 1;
            for (;;) {
                const int k = sig(i, e);
                if (k >= e)
                    unsupported(QStringLiteral("BEGIN sin END"));
                if (kwAt(k) == kw::End) {
                    i = k + 1;
                    break;
                }
                if (kwAt(k) == kw::Else)
                    unsupported(QStringLiteral("ELSE sin IF"));
                statement(i, e, out, false);
            }
        }
        break;
    }
    case kw::Commit:
    case kw::Rollback: {
        Unit u;
        u.kind = first == kw::Commit ? Unit::Kind::Commit : Unit::Kind::Rollback;
        out.push_back(std::move(u));
        i = i + 1;
        int j = sig(i, e);
        const kw::Id next = j < e ? kwAt(j) : kw::None;
        if (next == kw::Tran || next == kw::Transaction || next == kw::Work) {
            i = j + 1;
            j = sig(i, e);
            if (j < e && t_[j].kind == Kind::Word && !kw::reserved(kwAt(j)) && next != kw::Work) {
                if (first == kw::Rollback)
                    unsupported(QStringLiteral("ROLLBACK TRANSACTION ") + tx(j).toString());
                i = j + 1;
            }
        }
        break;
    }
    default: {
        const int end = statementEnd(i, e, stopAtElse);
        simpleStatement(i, end, out);
        i = end;
        break;
    }
    }
    const int j = sig(i, e);
    if (j < e && t_[j].kind == Kind::Semicolon)
        i = j + 1;
}

void Translator::ifStatement(int& i, int e, std::vector<Unit>& out, bool stopAtElse) {
    int j = sig(i + 1, e);
    Unit u;
    u.kind = Unit::Kind::Conditional;
    if (isKw(j, e, kw::Not)) {
        u.negate = true;
        j = sig(j + 1, e);
    }
    if (!isKw(j, e, kw::Exists))
        unsupported(QStringLiteral("IF sin EXISTS"));
    const int lp = sig(j + 1, e);
    if (lp >= e || t_[lp].kind != Kind::LParen || !groupStartsWith(lp, kw::Select))
        unsupported(QStringLiteral("IF EXISTS sin (SELECT …)"));
    const int rp = match_[lp];
    u.text = statementText(lp + 1, rp, Stmt::Select, false);
    i = rp + 1;
    const int th = sig(i, e);
    if (th >= e || kwAt(th) == kw::Else || kwAt(th) == kw::End)
        unsupported(QStringLiteral("IF sin instrucción"));
    statement(i, e, u.then, true);
    const int el = sig(i, e);
    if (el < e && kwAt(el) == kw::Else) {
        i = el + 1;
        const int st = sig(i, e);
        if (st >= e || kwAt(st) == kw::End || kwAt(st) == kw::Else)
            unsupported(QStringLiteral("ELSE sin instrucción"));
        statement(i, e, u.otherwise, stopAtElse);
    }
    out.push_back(std::move(u));
}

// Where the statement starting at i ends: at ";", at the END of an enclosing
// block, at ELSE when it is an IF's branch, or where a statement keyword
// starts after this statement is complete (the server's own rule for
// batches written one statement per line).
int Translator::statementEnd(int i, int e, bool stopAtElse) const {
    const kw::Id first = kwAt(i);
    bool complete = false;
    int count = 0;          // significant tokens after the first
    bool pending = false;   // INSERT … SELECT / UPDATE … SET / EXEC: the next token completes it
    bool afterValues = false;
    bool afterTop = false;
    int caseDepth = 0;
    int prev = i;
    for (int j = sig(i + 1, e); j < e; j = sig(j + 1, e)) {
        const Token& tk = t_[j];
        if (tk.kind == Kind::LParen || tk.kind == Kind::LBrace) {
            switch (first) {
            case kw::Insert:
                if (afterValues || pending || (tk.kind == Kind::LParen && groupStartsWith(j, kw::Select)))
                    complete = true;
                break;
            case kw::Select:
                if (!afterTop)
                    complete = true;
                afterTop = false;
                break;
            default:
                if (pending)
                    complete = true;
                ++count;
                if (count >= 2 && first != kw::Update && first != kw::Delete && first != kw::Insert)
                    complete = true;
                break;
            }
            afterValues = false;
            j = match_[j];
            prev = j;
            continue;
        }
        if (tk.kind == Kind::Semicolon && caseDepth == 0)
            return j;
        const kw::Id id = kwAt(j);
        if (id == kw::Case) {
            ++caseDepth;
        } else if (id == kw::End) {
            if (caseDepth == 0)
                return j;
            --caseDepth;
        } else if (caseDepth == 0) {
            if (id == kw::Else && stopAtElse)
                return j;
            const bool onAction = kwAt(prev) == kw::On && (first == kw::Create || first == kw::Alter);  // ON DELETE …
            if (kw::startsStatement(id) && complete && !kw::continues(kwAt(prev)) && !onAction && t_[prev].kind != Kind::Op
                && t_[prev].kind != Kind::Comma && t_[prev].kind != Kind::Dot) {
                // SELECT after a complete INSERT … SELECT or a finished statement starts anew;
                // SET right after UPDATE's table never gets here (UPDATE is not complete yet).
                return j;
            }
        }
        ++count;
        switch (first) {
        case kw::Select:
            if (id == kw::Top)
                afterTop = true;
            else if (afterTop && tk.kind == Kind::Number)
                afterTop = false;
            else if (id != kw::Distinct && id != kw::All && id != kw::Percent)
                complete = true;
            break;
        case kw::Insert:
            if (pending)
                complete = true;
            if (id == kw::Select || id == kw::Exec || id == kw::Execute)
                pending = true;
            afterValues = id == kw::Values;
            if (id == kw::Default && isKw(sig(j + 1, e), e, kw::Values))
                complete = true;
            break;
        case kw::Update:
            if (pending)
                complete = true;
            if (id == kw::Set)
                pending = true;
            break;
        case kw::Delete:
            if ((tk.kind == Kind::Word || tk.kind == Kind::Name) && id != kw::From && id != kw::Top)
                complete = true;
            break;
        case kw::Exec:
        case kw::Execute:
            complete = true;
            break;
        default:
            if (count >= 2)
                complete = true;
            break;
        }
        prev = j;
    }
    return e;
}

void Translator::simpleStatement(int b, int e, std::vector<Unit>& out) {
    const kw::Id first = kwAt(b);
    switch (first) {
    case kw::Select:
    case kw::Insert:
    case kw::Update:
    case kw::Delete:
    case kw::Create:
    case kw::Alter:
    case kw::Drop:
    case kw::Truncate: {
        Unit u;
        u.kind = Unit::Kind::Statement;
        const Stmt st = first == kw::Select ? Stmt::Select
            : first == kw::Insert           ? Stmt::Insert
            : first == kw::Update           ? Stmt::Update
            : first == kw::Delete           ? Stmt::Delete
                                            : Stmt::Other;
        u.text = statementText(b, e, st);
        out.push_back(std::move(u));
        return;
    }
    case kw::Exec:
    case kw::Execute:
        execStatement(b, e, out);
        return;
    case kw::Set:
        setStatement(b, e);
        return;
    default:
        if (t_[b].kind == Kind::Word)
            unsupported(tx(b).toString().toUpper());
        unsupported(tx(b).toString());
    }
}

void Translator::setStatement(int b, int e) {
    const int j = sig(b + 1, e);
    switch (j < e ? kwAt(j) : kw::None) {
    case kw::Nocount:
    case kw::AnsiNulls:
    case kw::AnsiPadding:
    case kw::AnsiWarnings:
    case kw::QuotedIdentifier:
    case kw::Arithabort:
    case kw::ConcatNullYieldsNull:
        // Session options whose server default the other engines already behave like.
        return;
    default:
        unsupported(QStringLiteral("SET ") + (j < e ? tx(j).toString().toUpper() : QString()));
    }
}

void Translator::execStatement(int b, int e, std::vector<Unit>& out) {
    int j = sig(b + 1, e);
    if (j >= e || t_[j].kind == Kind::LParen || t_[j].kind == Kind::Variable || t_[j].kind == Kind::String
        || t_[j].kind == Kind::NString)
        unsupported(QStringLiteral("EXEC de una expresión"));
    Unit u;
    u.kind = Unit::Kind::Procedure;
    // [db].[owner].name: the last part names the procedure.
    while (j < e && (t_[j].kind == Kind::Word || t_[j].kind == Kind::Name)) {
        u.procedure = lex::identifier(s_, t_[j]);
        ++j;
        if (j < e && t_[j].kind == Kind::Dot) {
            while (j < e && t_[j].kind == Kind::Dot)
                ++j;
            continue;
        }
        break;
    }
    if (u.procedure.isEmpty())
        unsupported(QStringLiteral("EXEC sin nombre"));
    j = sig(j, e);
    while (j < e) {
        QString argName;
        if (t_[j].kind == Kind::Variable) {
            const int eq = sig(j + 1, e);
            if (eq >= e || tx(eq) != u"=")
                unsupported(QStringLiteral("EXEC con la variable ") + tx(j).toString());
            argName = tx(j).mid(1).toString();
            j = sig(eq + 1, e);
            if (j >= e)
                unsupported(QStringLiteral("EXEC sin valor para @") + argName);
        }
        QVariant value;
        bool negative = false;
        if (t_[j].kind == Kind::Op && (tx(j) == u"-" || tx(j) == u"+")) {
            negative = tx(j) == u"-";
            j = sig(j + 1, e);
            if (j >= e || t_[j].kind != Kind::Number)
                unsupported(QStringLiteral("EXEC con un argumento que no es un valor"));
        }
        switch (t_[j].kind) {
        case Kind::String:
        case Kind::NString:
            value = lex::stringValue(s_, t_[j]);
            break;
        case Kind::Number: {
            const QString num = tx(j).toString();
            if (num.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                unsupported(QStringLiteral("EXEC con el valor ") + num);
            bool ok = false;
            const qlonglong v = num.toLongLong(&ok);
            if (ok)
                value = negative ? -v : v;
            else
                value = negative ? -num.toDouble() : num.toDouble();
            break;
        }
        case Kind::Word:
            if (kwAt(j) == kw::Null) {
                value = QVariant();
                break;
            }
            if (kw::reserved(kwAt(j)))
                unsupported(QStringLiteral("EXEC con ") + tx(j).toString().toUpper());
            // The server takes a bare word as a text argument.
            value = tx(j).toString();
            break;
        default:
            unsupported(QStringLiteral("EXEC con un argumento que no es un valor"));
        }
        u.args.push_back(value);
        u.argNames.push_back(argName);
        j = sig(j + 1, e);
        if (j < e && kwAt(j) == kw::Output)
            unsupported(QStringLiteral("EXEC con OUTPUT"));
        if (j < e) {
            if (t_[j].kind != Kind::Comma)
                unsupported(QStringLiteral("EXEC con un argumento que no es un valor"));
            j = sig(j + 1, e);
            if (j >= e)
                unsupported(QStringLiteral("EXEC con un argumento vacío"));
        }
    }
    out.push_back(std::move(u));
}

// --------------------------------------------------------------- statements

QString Translator::statementText(int b, int e, Stmt stmt, bool result) {
    Query q;
    // Only a query's own result names reach the program.
    q.outer = result && stmt == Stmt::Select;
    q.stmtLevel = true;
    q.stmt = stmt;
    // Leading and trailing blanks of the statement carry no meaning.
    b = sig(b, e);
    while (e > b && !sigTok(e - 1))
        --e;
    if (stmt == Stmt::Other && kwAt(b) == kw::Alter)
        return alterTable(b, e);
    if (stmt == Stmt::Other && kwAt(b) == kw::Truncate && !pg_) {
        // SQLite has no TRUNCATE; a DELETE of every row is the same to the program.
        const int tb = sig(b + 1, e);
        if (isKw(tb, e, kw::Table)) {
            Query dq;
            dq.stmt = Stmt::Delete;
            return QStringLiteral("DELETE FROM") + level(tb + 1, e, &dq);
        }
    }
    return level(b, e, &q);
}

bool Translator::dateColumn(const Item& it) const {
    if (it.kind != IK::Name || t_[it.last].kind == Kind::Op)
        return false;
    return dates_.contains(lex::identifier(s_, t_[it.last]).toLower());
}

// Marks the text literals of this level that are compared with, or given
// to, a date column: date = '…', '…' < date, date BETWEEN '…' AND '…', and
// the listed positions of an INSERT's VALUES.
void Translator::markDates(Level& L, const std::vector<bool>* dateArgs) const {
    if (dates_.isEmpty() && !dateArgs)
        return;
    const int n = int(L.items.size());
    auto isString = [&](int k) {
        return k >= 0 && k < n && L.items[k].kind == IK::Atom
            && (t_[L.items[k].first].kind == Kind::String || t_[L.items[k].first].kind == Kind::NString);
    };
    auto isCmp = [&](int k) {
        if (k < 0 || k >= n || L.items[k].kind != IK::Op)
            return false;
        const QStringView op = tx(L.items[k].first);
        return op == u"=" || op == u"<>" || op == u"!=" || op == u"<" || op == u">" || op == u"<=" || op == u">=";
    };
    // The literal alone, not part of a longer expression.
    auto alone = [&](int k) {
        const bool before = k == 0 || L.items[k - 1].kind != IK::Op || isCmp(k - 1);
        const bool after = k + 1 >= n || L.items[k + 1].kind != IK::Op || isCmp(k + 1);
        return before && after;
    };
    auto mark = [&](int k) {
        if (L.dateLit.empty())
            L.dateLit.assign(size_t(n), 0);
        L.dateLit[size_t(k)] = 1;
    };
    if (dateArgs) {
        size_t arg = 0;
        for (int k = 0; k < n; ++k) {
            if (L.items[k].kind == IK::Comma) {
                ++arg;
                continue;
            }
            const bool whole = (k == 0 || L.items[k - 1].kind == IK::Comma) && (k + 1 == n || L.items[k + 1].kind == IK::Comma);
            if (whole && arg < dateArgs->size() && (*dateArgs)[arg] && isString(k))
                mark(k);
        }
    }
    if (dates_.isEmpty())
        return;
    for (int k = 0; k < n; ++k) {
        if (!dateColumn(L.items[k]) || (k + 1 < n && L.items[k + 1].kind == IK::Paren))
            continue;
        if (isCmp(k + 1) && isString(k + 2) && alone(k + 2))
            mark(k + 2);
        if (isCmp(k - 1) && isString(k - 2) && alone(k - 2))
            mark(k - 2);
        int b = k + 1;
        if (b < n && L.items[b].kind == IK::Word && L.items[b].id == kw::Not)
            ++b;
        if (b + 3 < n && L.items[b].kind == IK::Word && L.items[b].id == kw::Between && isString(b + 1)
            && L.items[b + 2].kind == IK::Word && L.items[b + 2].id == kw::And && isString(b + 3)) {
            mark(b + 1);
            mark(b + 3);
        }
    }
}

// ALTER TABLE t ADD column type [NULL | NOT NULL] [CONSTRAINT c] [DEFAULT x]:
// the column gets the engine's form of the type (text columns the form
// that carries the server's comparison and length check).
QString Translator::alterTable(int b, int e) {
    const int tb = sig(b + 1, e);
    if (!isKw(tb, e, kw::Table))
        unsupported(QStringLiteral("ALTER ") + (tb < e ? tx(tb).toString().toUpper() : QString()));
    Level L;
    L.b = tb + 1;
    L.e = e;
    buildItems(L);
    const int n = int(L.items.size());
    auto word = [&](int k, kw::Id id) { return k < n && L.items[k].kind == IK::Word && L.items[k].id == id; };
    if (n < 4 || L.items[0].kind != IK::Name || !word(1, kw::Add) || L.items[2].kind != IK::Name
        || L.items[2].first != L.items[2].last || L.items[3].kind != IK::Name || L.items[3].first != L.items[3].last)
        unsupported(QStringLiteral("ALTER TABLE sin ADD columna tipo"));
    for (const Item& it : L.items)
        if (it.kind == IK::Comma)
            unsupported(QStringLiteral("ALTER TABLE … ADD de varias columnas"));
    const QString column = identText(L.items[2].first, false);
    const kw::Id type = kwAt(L.items[3].first);
    int rest = 4;
    int n1 = -1;
    int n2 = -1;
    bool maxLen = false;
    if (rest < n && L.items[rest].kind == IK::Paren) {
        const auto as = args(L.items[rest].first);
        for (size_t a = 0; a < as.size() && a < 2; ++a) {
            const int t = sig(as[a].first, as[a].second);
            bool ok = t < as[a].second && sig(t + 1, as[a].second) == as[a].second;
            if (ok && kwAt(t) == kw::Max && a == 0) {
                maxLen = true;
            } else if (ok && t_[t].kind == Kind::Number) {
                (a == 0 ? n1 : n2) = tx(t).toInt(&ok);
            } else {
                ok = false;
            }
            if (!ok || as.size() > 2)
                unsupported(QStringLiteral("ALTER TABLE con el tipo ") + tx(L.items[3].first).toString());
        }
        ++rest;
    }
    QString def;
    switch (type) {
    case kw::Varchar:
    case kw::Nvarchar:
    case kw::Char:
    case kw::Nchar:
        def = textColumnDefinition(eng_, column, maxLen ? 0 : n1 > 0 ? n1 : 1);
        break;
    case kw::Text:
    case kw::Ntext:
        def = textColumnDefinition(eng_, column, 0);
        break;
    case kw::Money:
    case kw::Smallmoney:
        def = column + (pg_ ? QStringLiteral(" numeric(19,4)") : QStringLiteral(" MONEY"));
        break;
    case kw::Decimal:
    case kw::Numeric:
    case kw::Dec:
        def = column + QStringLiteral(" numeric(%1,%2)").arg(n1 > 0 ? n1 : 18).arg(n2 >= 0 ? n2 : 0);
        break;
    case kw::Int:
    case kw::Integer:
        def = column + QStringLiteral(" integer");
        break;
    case kw::Smallint:
    case kw::Tinyint:
        def = column + QStringLiteral(" smallint");
        break;
    case kw::Bigint:
        def = column + QStringLiteral(" bigint");
        break;
    case kw::Bit:
        def = column + (pg_ ? QStringLiteral(" smallint") : QStringLiteral(" BIT"));
        break;
    case kw::Float:
        def = column + (pg_ ? QStringLiteral(" double precision") : QStringLiteral(" FLOAT"));
        break;
    case kw::Real:
        def = column + QStringLiteral(" real");
        break;
    case kw::Datetime:
    case kw::Smalldatetime:
    case kw::Date:
    case kw::Datetime2:
        def = column + (pg_ ? QStringLiteral(" timestamp") : QStringLiteral(" DATETIME"));
        break;
    default:
        unsupported(QStringLiteral("ALTER TABLE con el tipo ") + tx(L.items[3].first).toString());
    }
    QString out = tx(b).toString() + u' ' + tx(tb).toString() + u' ' + nameText(L.items[0], false) + u' '
        + tx(L.items[1].first).toString() + (pg_ ? QStringLiteral(" ") : QStringLiteral(" COLUMN ")) + def;
    Query q;
    walkPlain(L, rest, n, out, &q);
    trailingGap(L, out);
    return out;
}

void Translator::buildItems(Level& L) const {
    L.items.clear();
    L.items.reserve(size_t(std::min((L.e - L.b) / 2 + 1, 64)));
    int i = sig(L.b, L.e);
    while (i < L.e) {
        const Token& tk = t_[i];
        Item it{IK::Op, i, i};
        switch (tk.kind) {
        case Kind::String:
        case Kind::NString:
        case Kind::Number:
        case Kind::Variable:
            it.kind = IK::Atom;
            break;
        case Kind::LParen:
            it.kind = IK::Paren;
            it.last = match_[i];
            break;
        case Kind::LBrace:
            it.kind = IK::Odbc;
            it.last = match_[i];
            break;
        case Kind::Comma:
            it.kind = IK::Comma;
            break;
        case Kind::Semicolon:
            it.kind = IK::Semi;
            break;
        case Kind::Word:
        case Kind::Name:
        case Kind::Dot: {
            const kw::Id id = kwAt(i);
            if (id == kw::Null) {
                it.kind = IK::Atom;
                it.id = id;
                break;
            }
            if (id == kw::Case) {
                // CASE … END, paired up front.
                const int j = match_[i];
                if (j < 0 || j >= L.e)
                    unsupported(QStringLiteral("CASE sin END"));
                it.kind = IK::Case;
                it.last = j;
                it.id = id;
                break;
            }
            const bool callLike = (id == kw::Left || id == kw::Right || id == kw::Convert)
                && sig(i + 1, L.e) < L.e && t_[sig(i + 1, L.e)].kind == Kind::LParen;
            if (tk.kind == Kind::Word && kw::reserved(id) && !callLike) {
                it.kind = IK::Word;
                it.id = id;
                break;
            }
            // A dotted name: parts joined by dots with nothing between them
            // (an empty part as in db..table is allowed), maybe ending in .*
            it.kind = IK::Name;
            it.id = tk.kind == Kind::Word ? id : kw::None;
            int j = i;
            if (tk.kind == Kind::Dot)
                unsupported(QStringLiteral("."));
            for (;;) {
                const int d = j + 1;
                if (d < L.e && t_[d].kind == Kind::Dot) {
                    int p = d + 1;
                    while (p < L.e && t_[p].kind == Kind::Dot)
                        ++p;
                    if (p < L.e && (t_[p].kind == Kind::Word || t_[p].kind == Kind::Name)) {
                        j = p;
                        it.id = kw::None;
                        continue;
                    }
                    if (p < L.e && t_[p].kind == Kind::Op && tx(p) == u"*") {
                        j = p;
                        it.id = kw::None;
                    }
                }
                break;
            }
            it.last = j;
            break;
        }
        default:
            it.kind = IK::Op;
            break;
        }
        L.items.push_back(it);
        i = sig(it.last + 1, L.e);
    }
}

void Translator::copyGap(int from, int to, QString& out) const {
    for (int i = from; i < to; ++i) {
        if (t_[i].kind == Kind::Comment && !pg_ && tx(i).startsWith(u"/*") && tx(i).mid(2).contains(u"/*"))
            out.append(u' ');  // SQLite does not nest comments
        else
            out.append(tx(i));
    }
}

void Translator::gap(const Level& L, int k, QString& out) const {
    copyGap(k == 0 ? L.b : L.items[k - 1].last + 1, L.items[k].first, out);
}

void Translator::trailingGap(const Level& L, QString& out) const {
    copyGap(L.items.empty() ? L.b : L.items.back().last + 1, L.e, out);
}

QString Translator::level(int b, int e, Query* q, const std::vector<bool>* dateArgs) {
    Level L;
    L.b = b;
    L.e = e;
    buildItems(L);
    markDates(L, dateArgs);
    if (q && q->stmtLevel && q->stmt == Stmt::Insert && !dates_.isEmpty()) {
        // INSERT INTO t (a, b, …) VALUES (…): the positions that are dates.
        for (size_t k = 0; k + 1 < L.items.size(); ++k) {
            if (L.items[k].kind == IK::Name && L.items[k + 1].kind == IK::Paren) {
                for (const auto& a : args(L.items[k + 1].first)) {
                    const int n = sig(a.first, a.second);
                    bool date = false;
                    if (n < a.second && (t_[n].kind == Kind::Word || t_[n].kind == Kind::Name)
                        && sig(n + 1, a.second) == a.second)
                        date = dates_.contains(lex::identifier(s_, t_[n]).toLower());
                    q->insertDates.push_back(date);
                }
                break;
            }
        }
    }
    QString out;
    out.reserve((e > b ? t_[e - 1].pos + t_[e - 1].len - t_[b].pos : 0) + 16);
    Query local;
    if (!q)
        q = &local;
    walk(L, 0, int(L.items.size()), out, q);
    if (q->inSelectList)
        finishSelectItem(L, int(L.items.size()), *q, out);
    finishSelect(*q, out, false);
    trailingGap(L, out);
    return out;
}

void Translator::walk(Level& L, int from, int to, QString& out, Query* q) {
    int k = from;
    while (k < to) {
        const Item& it = L.items[k];
        const bool start = (atomish(it) || opIs(it, QLatin1StringView("-")) || opIs(it, QLatin1StringView("+"))
                               || opIs(it, QLatin1StringView("~")))
            && (k == from || !atomish(L.items[k - 1]));
        if (start) {
            const int end = expression(L, k, to, out, q);
            if (end > k) {
                k = end;
                continue;
            }
        }
        k = emitOne(L, k, to, out, q);
    }
}

void Translator::walkPlain(Level& L, int from, int to, QString& out, Query* q, bool leadGap) {
    int k = from;
    while (k < to) {
        k = emitOne(L, k, to, out, q, leadGap || k != from);
    }
}

QString Translator::subText(Level& L, int from, int to, bool leadGap) {
    QString out;
    int k = from;
    bool first = true;
    while (k < to) {
        // Operands hold no clauses: nothing here needs the query's state.
        k = emitOne(L, k, to, out, nullptr, leadGap || !first);
        first = false;
    }
    return out;
}

void Translator::finishOrderItem(Query& q, QString& out) {
    if (!q.inOrder)
        return;
    // The server sorts NULL as the lowest value; PostgreSQL as the highest.
    // A column that is never NULL needs no word, and keeps its index order.
    if (pg_ && !(q.orderItemName.size() && notNull_.contains(q.orderItemName)))
        out.append(q.orderItemDesc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST"));
    q.orderItemDesc = false;
    q.orderItemName.clear();
}

void Translator::finishSelectItem(Level& L, int k, Query& q, QString& out) {
    if (!q.inSelectList)
        return;
    // A bare column is reported by the name written in the statement, as the
    // server reports it (SQLite would give the declared name, PostgreSQL the
    // name folded to lower case).
    if (q.outer && !q.afterSetOp && q.selItemStart >= 0 && q.selItemStart + 1 == k
        && L.items[q.selItemStart].kind == IK::Name && t_[L.items[q.selItemStart].last].kind != Kind::Op) {
        const QString exact = lex::identifier(s_, t_[L.items[q.selItemStart].last]);
        out.append(QStringLiteral(" AS ")).append(quoteIdent(exact));
        q.aliasFolded.append(exact.toLower());
        q.aliasExact.append(exact);
    }
}

void Translator::finishSelect(Query& q, QString& out, bool beforeSetOp) {
    finishOrderItem(q, out);
    q.inOrder = false;
    if (q.inSelectList)
        q.inSelectList = false;
    if (!q.hasTop)
        return;
    QString limit = q.topCount;
    if (q.topPercent) {
        const int bodyEnd = q.orderOut >= 0 ? q.orderOut : int(out.size());
        const QString body = out.mid(q.selectOut, bodyEnd - q.selectOut);
        const QString n = q.topCount;
        if (pg_)
            limit = QStringLiteral("(SELECT CAST(ceil(count(*) * %1 / 100.0) AS bigint) FROM (%2) AS _top_rows)")
                        .arg(n, body);
        else
            limit = QStringLiteral("(SELECT CAST(x AS INTEGER) + (x > CAST(x AS INTEGER)) FROM "
                                   "(SELECT count(*) * %1 / 100.0 AS x FROM (%2) AS _top_rows) AS _top_count)")
                        .arg(n, body);
    }
    if (beforeSetOp || q.afterSetOp) {
        // A member of UNION/EXCEPT/INTERSECT takes its own limit only as a sub-select.
        out.insert(q.selectOut, QStringLiteral("SELECT * FROM ("));
        out.append(QStringLiteral(" LIMIT ")).append(limit).append(QStringLiteral(") AS _top%1").arg(++aliasSeq_));
    } else {
        out.append(QStringLiteral(" LIMIT ")).append(limit);
    }
    q.hasTop = false;
    q.topPercent = false;
    q.orderOut = -1;
}

int Translator::emitOne(Level& L, int k, int to, QString& out, Query* q, bool leadGap) {
    const Item& it = L.items[k];
    const int n = int(L.items.size());
    auto next = [&](int j) -> const Item* { return j < n && j < to ? &L.items[j] : nullptr; };
    switch (it.kind) {
    case IK::Word: {
        switch (it.id) {
        case kw::Select: {
            if (q) {
                q->selectOut = int(out.size());
                if (leadGap) {
                    gap(L, k, out);
                    q->selectOut = int(out.size());
                }
                out.append(tx(it.first));
            } else {
                if (leadGap)
                    gap(L, k, out);
                out.append(tx(it.first));
            }
            int j = k + 1;
            while (next(j) && next(j)->kind == IK::Word && (next(j)->id == kw::Distinct || next(j)->id == kw::All)) {
                gap(L, j, out);
                out.append(tx(L.items[j].first));
                ++j;
            }
            if (next(j) && next(j)->kind == IK::Word && next(j)->id == kw::Top) {
                const Item* cnt = next(j + 1);
                QString count;
                if (cnt && cnt->kind == IK::Atom && t_[cnt->first].kind == Kind::Number) {
                    count = tx(cnt->first).toString();
                } else if (cnt && cnt->kind == IK::Paren) {
                    const int a = sig(cnt->first + 1, cnt->last);
                    if (a < cnt->last && t_[a].kind == Kind::Number && sig(a + 1, cnt->last) == cnt->last)
                        count = tx(a).toString();
                }
                if (count.isEmpty())
                    unsupported(QStringLiteral("TOP sin un número"));
                j += 2;
                bool percent = false;
                if (next(j) && next(j)->kind == IK::Word && next(j)->id == kw::Percent) {
                    percent = true;
                    ++j;
                }
                if (next(j) && next(j)->kind == IK::Word && next(j)->id == kw::With)
                    unsupported(QStringLiteral("TOP … WITH TIES"));
                if (!q)
                    unsupported(QStringLiteral("TOP"));
                if (percent && count.toDouble() >= 100.0) {
                    // Every row: nothing to limit.
                } else {
                    bool integral = false;
                    count.toLongLong(&integral);
                    if (!percent && !integral)
                        unsupported(QStringLiteral("TOP ") + count);
                    q->hasTop = true;
                    q->topPercent = percent;
                    q->topCount = count;
                }
            }
            if (q) {
                q->inSelectList = true;
                q->selItemStart = j;
                q->sawFrom = false;
            }
            return j;
        }
        case kw::From:
            if (q) {
                if (q->inSelectList) {
                    finishSelectItem(L, k, *q, out);
                    q->inSelectList = false;
                }
                if (q->stmtLevel && q->stmt == Stmt::Delete && q->deleteFromAdded)
                    unsupported(QStringLiteral("DELETE … FROM con otra tabla"));
                if (q->stmtLevel && q->stmt == Stmt::Delete && q->sawFrom)
                    unsupported(QStringLiteral("DELETE … FROM con otra tabla"));
                if (q->stmtLevel && q->stmt == Stmt::Update)
                    unsupported(QStringLiteral("UPDATE … FROM"));
                q->sawFrom = true;
            }
            break;
        case kw::Into:
            if (q && q->inSelectList)
                unsupported(QStringLiteral("SELECT … INTO"));
            break;
        case kw::Order:
            if (q && next(k + 1) && next(k + 1)->kind == IK::Word && next(k + 1)->id == kw::By) {
                if (q->inSelectList) {
                    finishSelectItem(L, k, *q, out);
                    q->inSelectList = false;
                }
                q->orderOut = int(out.size());
                if (leadGap)
                    gap(L, k, out);
                out.append(tx(it.first));
                gap(L, k + 1, out);
                out.append(tx(L.items[k + 1].first));
                q->inOrder = true;
                q->orderItemStart = k + 2;
                q->orderItemDesc = false;
                return k + 2;
            }
            break;
        case kw::Union:
        case kw::Except:
        case kw::Intersect:
            if (q) {
                if (q->inSelectList)
                    finishSelectItem(L, k, *q, out);
                finishSelect(*q, out, true);
                q->afterSetOp = true;
            }
            break;
        case kw::Where:
        case kw::Group:
        case kw::Having:
            if (q && q->inSelectList) {
                finishSelectItem(L, k, *q, out);
                q->inSelectList = false;
            }
            break;
        case kw::Option:
            unsupported(QStringLiteral("OPTION (…)"));
        case kw::Asc:
        case kw::Desc:
            if (q && q->inOrder)
                q->orderItemDesc = it.id == kw::Desc;
            break;
        case kw::Escape:
            if (pg_)
                unsupported(QStringLiteral("LIKE … ESCAPE"));
            break;
        case kw::Like:
        case kw::Not:
            if (pg_) {
                bool negate = false;
                int likeAt = k;
                if (it.id == kw::Not) {
                    if (!(next(k + 1) && next(k + 1)->kind == IK::Word && next(k + 1)->id == kw::Like))
                        break;
                    negate = true;
                    likeAt = k + 1;
                }
                // LIKE cannot run on a nondeterministic collation: an operator
                // of ours compares case-blind under one that can.
                if (leadGap)
                    gap(L, k, out);
                out.append(QLatin1StringView(negate ? kPgNotLike : kPgLike));
                const int p = likeAt + 1;
                const int pe = p < to ? chainEnd(L, p, to) : p;
                if (pe == p)
                    unsupported(QStringLiteral("LIKE sin patrón"));
                // The pattern may be a + chain: the operator binds tighter than
                // comparison but looser than +, so the parentheses keep it whole.
                gap(L, p, out);
                out.append(u'(');
                expression(L, p, pe, out, nullptr, false);
                out.append(u')');
                return pe;
            }
            break;
        case kw::With:
            if (next(k + 1) && next(k + 1)->kind == IK::Paren && hintGroup(L.items[k + 1].first))
                return k + 2;  // table hints: locking is the engine's business
            unsupported(QStringLiteral("WITH"));
        case kw::Delete:
            if (q && q->stmtLevel && q->stmt == Stmt::Delete && k == 0) {
                if (leadGap)
                    gap(L, k, out);
                out.append(tx(it.first));
                const Item* nx = next(k + 1);
                if (nx && nx->kind == IK::Word && nx->id == kw::Top)
                    unsupported(QStringLiteral("DELETE TOP"));
                if (nx && nx->kind == IK::Name) {
                    out.append(QStringLiteral(" FROM"));
                    q->deleteFromAdded = true;
                }
                return k + 1;
            }
            break;
        case kw::Insert:
            if (q && q->stmtLevel && q->stmt == Stmt::Insert && k == 0) {
                if (leadGap)
                    gap(L, k, out);
                out.append(tx(it.first));
                const Item* nx = next(k + 1);
                if (nx && nx->kind == IK::Word && nx->id == kw::Top)
                    unsupported(QStringLiteral("INSERT TOP"));
                if (nx && nx->kind == IK::Name)
                    out.append(QStringLiteral(" INTO"));
                return k + 1;
            }
            break;
        case kw::Update:
            if (q && q->stmtLevel && q->stmt == Stmt::Update && k == 0) {
                const Item* nx = next(k + 1);
                if (nx && nx->kind == IK::Word && nx->id == kw::Top)
                    unsupported(QStringLiteral("UPDATE TOP"));
            }
            break;
        case kw::Values:
            if (q)
                q->afterValues = true;
            break;
        case kw::Top:
            unsupported(QStringLiteral("TOP fuera de SELECT"));
        case kw::Collate:
            unsupported(QStringLiteral("COLLATE"));
        default:
            break;
        }
        if (leadGap)
            gap(L, k, out);
        out.append(tx(it.first));
        return k + 1;
    }
    case IK::Atom: {
        if (leadGap)
            gap(L, k, out);
        const Token& tk = t_[it.first];
        if (tk.kind == Kind::Variable)
            unsupported(QStringLiteral("la variable ") + tx(it.first).toString());
        if (tk.kind == Kind::String || tk.kind == Kind::NString) {
            // AS 'alias' in a select list names a column.
            if (pg_ && k > 0 && L.items[k - 1].kind == IK::Word && L.items[k - 1].id == kw::As && q && q->inSelectList) {
                const QString exact = lex::stringValue(s_, tk);
                out.append(quoteIdent(q->outer ? exact : foldName(exact)));
                if (q->outer) {
                    q->aliasFolded.append(exact.toLower());
                    q->aliasExact.append(exact);
                }
                return k + 1;
            }
            if (!L.dateLit.empty() && L.dateLit[size_t(k)]) {
                // A date as the program writes it (day first), in the form the engine stores.
                const QString iso = isoDateTime(lex::stringValue(s_, tk));
                if (!iso.isNull()) {
                    out.append(quoteString(iso));
                    return k + 1;
                }
            }
            out.append(stringLiteral(it.first));
            return k + 1;
        }
        out.append(tx(it.first));
        return k + 1;
    }
    case IK::Name: {
        if (it.first == it.last && tx(it.first).compare(u"CURRENT_TIMESTAMP", Qt::CaseInsensitive) == 0) {
            if (leadGap)
                gap(L, k, out);
            out.append(localNow(pg_));
            return k + 1;
        }
        const Item* nx = next(k + 1);
        if (nx && nx->kind == IK::Paren) {
            if (hintGroup(nx->first)) {
                // FROM table (NOLOCK), the older way to write a hint.
                if (leadGap)
                    gap(L, k, out);
                out.append(nameText(it, false));
                return k + 2;
            }
            if (isFunction(it.id)) {
                if (leadGap)
                    gap(L, k, out);
                return emitCall(L, k, out);
            }
        }
        if (leadGap)
            gap(L, k, out);
        if (pg_ && q && q->inOrder && k == q->orderItemStart && t_[it.last].kind != Kind::Op) {
            const Item* after = next(k + 1);
            if (!after || after->kind == IK::Comma || (after->kind == IK::Word && (after->id == kw::Asc || after->id == kw::Desc)))
                q->orderItemName = lex::identifier(s_, t_[it.last]).toLower();
        }
        if (pg_ && q && q->outer) {
            const Item* pv = k > 0 ? &L.items[k - 1] : nullptr;
            const bool afterAs = pv && pv->kind == IK::Word && pv->id == kw::As;
            const bool bareAlias = pv && atomish(*pv) && q->selItemStart >= 0 && k > q->selItemStart;
            if (!q->afterSetOp && q->inSelectList && (afterAs || bareAlias)) {
                // An output name: kept as written, as the server reports it.
                const QString name = lex::identifier(s_, t_[it.last]);
                q->aliasFolded.append(name.toLower());
                q->aliasExact.append(name);
                out.append(quoteIdent(name));
                return k + 1;
            }
            if (q->inOrder && it.first == it.last && k == q->orderItemStart) {
                // ORDER BY an output name: the name as it was given.
                const Item* after = next(k + 1);
                const bool alone = !after || after->kind == IK::Comma
                    || (after->kind == IK::Word && (after->id == kw::Asc || after->id == kw::Desc));
                const int at = q->aliasFolded.indexOf(lex::identifier(s_, t_[it.first]).toLower());
                if (alone && at >= 0) {
                    out.append(quoteIdent(q->aliasExact[at]));
                    return k + 1;
                }
            }
        }
        out.append(nameText(it, false));
        return k + 1;
    }
    case IK::Paren: {
        if (leadGap)
            gap(L, k, out);
        const int lp = it.first;
        const int rp = it.last;
        if (q && q->stmtLevel && q->stmt == Stmt::Insert && !q->inSelectList && groupStartsWith(lp, kw::Select)) {
            // INSERT INTO t (cols) (SELECT …): neither engine takes the parentheses.
            Query sub;
            sub.stmt = Stmt::Select;
            out.append(level(lp + 1, rp, &sub));
            return k + 1;
        }
        Query sub;
        out.append(tx(lp));
        const bool values = q && q->stmtLevel && q->afterValues && !q->insertDates.empty();
        out.append(level(lp + 1, rp, &sub, values ? &q->insertDates : nullptr));
        out.append(tx(rp));
        return k + 1;
    }
    case IK::Case: {
        if (leadGap)
            gap(L, k, out);
        out.append(tx(it.first));
        out.append(level(it.first + 1, it.last, nullptr));
        out.append(tx(it.last));
        return k + 1;
    }
    case IK::Odbc:
        if (leadGap)
            gap(L, k, out);
        out.append(odbc(it));
        return k + 1;
    case IK::Op: {
        if (leadGap)
            gap(L, k, out);
        const QStringView op = tx(it.first);
        if (op == u"!<")
            out.append(QStringLiteral(">="));
        else if (op == u"!>")
            out.append(QStringLiteral("<="));
        else
            out.append(op);
        return k + 1;
    }
    case IK::Comma:
        if (q && q->inSelectList) {
            finishSelectItem(L, k, *q, out);
            q->selItemStart = k + 1;
        }
        if (q && q->inOrder) {
            finishOrderItem(*q, out);
            q->orderItemStart = k + 1;
        }
        if (leadGap)
            gap(L, k, out);
        out.append(tx(it.first));
        return k + 1;
    case IK::Semi:
        if (leadGap)
            gap(L, k, out);
        out.append(tx(it.first));
        return k + 1;
    }
    return k + 1;
}

// ---------------------------------------------------------------- expressions

int Translator::operandEnd(const Level& L, int k, int to) const {
    int j = k;
    while (j < to && (opIs(L.items[j], QLatin1StringView("-")) || opIs(L.items[j], QLatin1StringView("+"))
                      || opIs(L.items[j], QLatin1StringView("~"))))
        ++j;
    if (j >= to || !atomish(L.items[j]))
        return k;
    j = std::min(atomEnd(L, j), to);
    while (j < to
           && (opIs(L.items[j], QLatin1StringView("*")) || opIs(L.items[j], QLatin1StringView("/"))
               || opIs(L.items[j], QLatin1StringView("%")))) {
        int a = j + 1;
        while (a < to && (opIs(L.items[a], QLatin1StringView("-")) || opIs(L.items[a], QLatin1StringView("+"))))
            ++a;
        if (a >= to || !atomish(L.items[a]))
            break;
        j = std::min(atomEnd(L, a), to);
    }
    return j;
}

// The end of the operands joined by + and - that start at k.
int Translator::chainEnd(const Level& L, int k, int to) const {
    int j = operandEnd(L, k, to);
    if (j == k)
        return k;
    while (j + 1 < to && (opIs(L.items[j], QLatin1StringView("+")) || opIs(L.items[j], QLatin1StringView("-")))) {
        const int e = operandEnd(L, j + 1, to);
        if (e == j + 1)
            break;
        j = e;
    }
    return j;
}

Ty Translator::caseType(const Item& it) {
    // The type of the first THEN or ELSE branch that shows one. Kept: every
    // enclosing level asks again, which would make nesting quadratic.
    const quint64 key = (quint64(quint32(it.first)) << 32) | quint32(it.last);
    if (const auto known = types_.find(key); known != types_.end())
        return known->second;
    const Ty t = caseTypeOf(it);
    types_.emplace(key, t);
    return t;
}

Ty Translator::caseTypeOf(const Item& it) {
    Level L;
    L.b = it.first + 1;
    L.e = it.last;
    buildItems(L);
    for (int k = 0; k + 1 < int(L.items.size()); ++k) {
        const Item& w = L.items[k];
        if (w.kind == IK::Word && (w.id == kw::Then || w.id == kw::Else)) {
            int e = k + 1;
            while (e < int(L.items.size()) && L.items[e].kind != IK::Word)
                ++e;
            const Ty t = operandType(L, k + 1, e);
            if (t != Ty::Unknown)
                return t;
        }
    }
    return Ty::Unknown;
}

Ty Translator::rangeType(int b, int e) {
    const quint64 key = (quint64(quint32(b)) << 32) | quint32(e);
    if (const auto known = types_.find(key); known != types_.end())
        return known->second;
    const Ty t = rangeTypeOf(b, e);
    types_.emplace(key, t);
    return t;
}

Ty Translator::rangeTypeOf(int b, int e) {
    Level L;
    L.b = b;
    L.e = e;
    buildItems(L);
    if (L.items.empty())
        return Ty::Unknown;
    if (L.items[0].kind == IK::Word)
        return Ty::Unknown;  // a sub-select or a condition
    return operandType(L, 0, int(L.items.size()));
}

// The type of an operand or a + chain, as far as it shows from the text.
Ty Translator::operandType(const Level& L, int from, int to) {
    Ty acc = Ty::Unknown;
    bool firstOp = true;
    int k = from;
    while (k < to) {
        bool plus = true;
        if (!firstOp) {
            if (opIs(L.items[k], QLatin1StringView("-")))
                plus = false;
            else if (!opIs(L.items[k], QLatin1StringView("+")))
                return Ty::Unknown;
            ++k;
        }
        const int e = operandEnd(L, k, to);
        if (e == k)
            return Ty::Unknown;
        Ty t = Ty::Unknown;
        const Item& it = L.items[k];
        if (e - k == 1 || (e - k == 2 && isCall(L, k))) {
            switch (it.kind) {
            case IK::Atom: {
                const Kind tk = t_[it.first].kind;
                t = tk == Kind::String || tk == Kind::NString ? Ty::Text : tk == Kind::Number ? Ty::Number : Ty::Unknown;
                break;
            }
            case IK::Name:
                t = isCall(L, k) ? callType(L, k) : Ty::Unknown;
                break;
            case IK::Paren:
                t = rangeType(it.first + 1, it.last);
                break;
            case IK::Case:
                t = caseType(it);
                break;
            default:
                break;
            }
        } else {
            t = Ty::Number;  // unary sign or * / %
        }
        if (firstOp) {
            acc = t;
        } else if (!plus) {
            acc = Ty::Number;
        } else if ((acc == Ty::Text && t != Ty::Number) || (t == Ty::Text && acc != Ty::Number)) {
            acc = Ty::Text;
        } else if (acc == Ty::Number || t == Ty::Number) {
            acc = Ty::Number;
        } else {
            acc = Ty::Unknown;
        }
        firstOp = false;
        k = e;
    }
    return acc;
}

Ty Translator::callType(const Level& L, int k) {
    const Item& p = L.items[k + 1];
    switch (L.items[k].id) {
    case kw::Ltrim:
    case kw::Rtrim:
    case kw::Left:
    case kw::Right:
    case kw::Substring:
    case kw::Upper:
    case kw::Lower:
    case kw::Space:
    case kw::Replicate:
    case kw::Replace:
    case kw::Str:
    case kw::Char:
    case kw::Nchar:
        return Ty::Text;
    case kw::Len:
    case kw::Charindex:
    case kw::Count:
    case kw::Sum:
    case kw::Avg:
    case kw::Round:
    case kw::Abs:
    case kw::Year:
    case kw::Month:
    case kw::Day:
    case kw::Datalength:
        return Ty::Number;
    case kw::Isnull:
    case kw::Coalesce:
    case kw::Max:
    case kw::Min: {
        for (const auto& a : args(p.first)) {
            const Ty t = rangeType(a.first, a.second);
            if (t != Ty::Unknown)
                return t;
        }
        return Ty::Unknown;
    }
    case kw::Convert:
    case kw::Cast: {
        const auto as = args(p.first);
        if (as.empty())
            return Ty::Unknown;
        int tb = as[0].first;
        int te = as[0].second;
        if (L.items[k].id == kw::Cast) {
            // CAST(x AS type)
            int a = -1;
            for (int i = p.first + 1; i < p.last; ++i) {
                if (t_[i].kind == Kind::LParen) {
                    i = match_[i];
                    continue;
                }
                if (kwAt(i) == kw::As)
                    a = i;
            }
            if (a < 0)
                return Ty::Unknown;
            tb = a + 1;
            te = p.last;
        }
        const int w = sig(tb, te);
        if (w >= te)
            return Ty::Unknown;
        switch (kwAt(w)) {
        case kw::Varchar:
        case kw::Nvarchar:
        case kw::Char:
        case kw::Nchar:
        case kw::Text:
        case kw::Ntext:
            return Ty::Text;
        case kw::Money:
        case kw::Smallmoney:
        case kw::Decimal:
        case kw::Numeric:
        case kw::Dec:
        case kw::Int:
        case kw::Integer:
        case kw::Smallint:
        case kw::Tinyint:
        case kw::Bigint:
        case kw::Float:
        case kw::Real:
            return Ty::Number;
        default:
            return Ty::Unknown;
        }
    }
    default:
        return Ty::Unknown;
    }
}

// An expression starting at item k: a + chain, and a comparison with what
// follows it. Writes it and returns where it ends when it needed rewriting;
// returns -1 when the items can be written one by one.
int Translator::expression(Level& L, int k, int to, QString& out, Query* q, bool leadGap) {
    struct Chain {
        int from = 0;
        int to = 0;
        std::vector<int> starts;  // operand starts
        std::vector<int> ends;
    };
    auto parseChain = [&](int at) {
        Chain c;
        c.from = at;
        int j = at;
        for (;;) {
            const int e = operandEnd(L, j, to);
            if (e == j)
                break;
            c.starts.push_back(j);
            c.ends.push_back(e);
            j = e;
            if (j + 1 < to && (opIs(L.items[j], QLatin1StringView("+")) || opIs(L.items[j], QLatin1StringView("-")))
                && operandEnd(L, j + 1, to) > j + 1) {
                ++j;
                continue;
            }
            break;
        }
        c.to = c.starts.empty() ? at : c.ends.back();
        return c;
    };
    const Chain left = parseChain(k);
    if (left.starts.empty())
        return -1;

    // SQLite: + between texts must become ||, and + between operands whose
    // type does not show from the text goes through a function that decides
    // on the values. PostgreSQL has an operator + for texts, so + stays.
    auto chainNeedsWork = [&](const Chain& c) {
        if (pg_ || c.starts.size() < 2)
            return false;
        for (size_t i = 1; i < c.starts.size(); ++i)
            if (opIs(L.items[c.starts[i] - 1], QLatin1StringView("+")))
                return true;
        return false;
    };

    int cmp = -1;
    Chain right;
    if (left.to < to && L.items[left.to].kind == IK::Op) {
        const QStringView op = tx(L.items[left.to].first);
        if (op == u"=" || op == u"<>" || op == u"!=" || op == u"<" || op == u">" || op == u"<=" || op == u">="
            || op == u"!<" || op == u"!>") {
            right = parseChain(left.to + 1);
            if (!right.starts.empty())
                cmp = left.to;
        }
    }

    // Dates are text on SQLite and timestamps on PostgreSQL: neither adds
    // days with + as the server does, so such arithmetic is refused.
    auto refuseDateArithmetic = [&](const Chain& c) {
        if (c.starts.size() < 2)
            return;
        for (size_t i = 0; i < c.starts.size(); ++i) {
            const Item& it = L.items[c.starts[i]];
            const bool now = it.kind == IK::Name && it.id == kw::Getdate;
            if ((c.ends[i] == c.starts[i] + 1 && dateColumn(it)) || now)
                unsupported(QStringLiteral("suma o resta de fechas"));
        }
    };
    refuseDateArithmetic(left);
    refuseDateArithmetic(right);

    auto singleString = [&](const Chain& c) {
        if (c.starts.size() != 1 || c.ends[0] != c.starts[0] + 1)
            return false;
        const Item& it = L.items[c.starts[0]];
        return it.kind == IK::Atom && (t_[it.first].kind == Kind::String || t_[it.first].kind == Kind::NString);
    };
    auto plainName = [&](const Chain& c) {
        return c.starts.size() == 1 && c.ends[0] == c.starts[0] + 1 && L.items[c.starts[0]].kind == IK::Name
            && t_[L.items[c.starts[0]].last].kind != Kind::Op;
    };

    // A comparison of an expression (not a plain column, whose declared
    // collation already does it) with a text literal: the literal brings the
    // case-blind, trailing-blank-blind comparison.
    const Chain* lit = nullptr;
    const Chain* other = nullptr;
    if (cmp >= 0) {
        if (singleString(right) && !plainName(left) && !singleString(left)) {
            lit = &right;
            other = &left;
        } else if (singleString(left) && !plainName(right) && !singleString(right)) {
            lit = &left;
            other = &right;
        }
    }
    Ty otherTy = Ty::Unknown;
    if (lit) {
        otherTy = operandType(L, other->from, other->to);
        if (otherTy == Ty::Number || (pg_ && otherTy != Ty::Text))
            lit = nullptr;
    }

    // Two expressions of text (ltrim(a.x) = ltrim(b.y)): SQLite would
    // compare them byte by byte; the server's rule goes on one side.
    bool collateRight = false;
    if (!pg_ && cmp >= 0 && !lit && !plainName(left) && !plainName(right) && !singleString(left)
        && !singleString(right)) {
        collateRight = operandType(L, left.from, left.to) == Ty::Text || operandType(L, right.from, right.to) == Ty::Text;
    }

    const bool leftWork = chainNeedsWork(left);
    const bool rightWork = cmp >= 0 && chainNeedsWork(right);
    if (!leftWork && !rightWork && !lit && !collateRight) {
        const int end = cmp >= 0 ? right.to : left.to;
        walkPlain(L, k, end, out, q, leadGap);
        return end;
    }

    auto writeChain = [&](const Chain& c, QString& o) {
        // o receives the chain without its leading gap.
        if (!chainNeedsWork(c)) {
            o.append(subText(L, c.from, c.to, false));
            return;
        }
        enum class Last { None, Concat, Arith, Call };
        QString acc = subText(L, c.starts[0], c.ends[0], false);
        bool accCompound = c.ends[0] - c.starts[0] > 1 && !(c.ends[0] - c.starts[0] == 2 && isCall(L, c.starts[0]));
        Ty accTy = operandType(L, c.starts[0], c.ends[0]);
        Last last = accCompound ? Last::Arith : Last::None;
        for (size_t i = 1; i < c.starts.size(); ++i) {
            const int opItem = c.starts[i] - 1;
            const bool plus = opIs(L.items[opItem], QLatin1StringView("+"));
            QString before;
            gap(L, opItem, before);
            QString after;
            gap(L, c.starts[i], after);
            const QString opnd = subText(L, c.starts[i], c.ends[i], false);
            const bool compound = c.ends[i] - c.starts[i] > 1 && !(c.ends[i] - c.starts[i] == 2 && isCall(L, c.starts[i]));
            const Ty t = operandType(L, c.starts[i], c.ends[i]);
            if (plus && ((accTy == Ty::Text && t != Ty::Number) || (t == Ty::Text && accTy != Ty::Number))) {
                if (last == Last::Arith)
                    acc = u'(' + acc + u')';
                acc += before + QStringLiteral("||") + after + (compound ? u'(' + opnd + u')' : opnd);
                accTy = Ty::Text;
                last = Last::Concat;
            } else if (!plus || accTy == Ty::Number || t == Ty::Number) {
                if (last == Last::Concat)
                    acc = u'(' + acc + u')';
                acc += before + (plus ? QStringLiteral("+") : QStringLiteral("-")) + after + opnd;
                accTy = Ty::Number;
                last = Last::Arith;
            } else {
                acc = QLatin1StringView(kAdd) + u'(' + acc + u',' + after + opnd + u')';
                accTy = Ty::Unknown;
                last = Last::Call;
            }
        }
        o.append(acc);
    };

    auto writeSide = [&](const Chain& c, QString& o) {
        if (lit == &c) {
            const int tok = L.items[c.starts[0]].first;
            if (pg_) {
                o.append(quoteString(rtrimmed(lex::stringValue(s_, t_[tok]))));
                o.append(QStringLiteral(" COLLATE ")).append(textCollation(Engine::PostgreSQL));
            } else {
                o.append(stringLiteral(tok));
                o.append(QStringLiteral(" COLLATE ")).append(textCollation(Engine::SQLite));
            }
            return;
        }
        if (other == &c && lit && pg_) {
            o.append(QStringLiteral("rtrim("));
            writeChain(c, o);
            o.append(u')');
            return;
        }
        writeChain(c, o);
    };

    if (leadGap)
        gap(L, left.from, out);
    writeSide(left, out);
    if (cmp < 0)
        return left.to;
    gap(L, cmp, out);
    const QStringView op = tx(L.items[cmp].first);
    out.append(op == u"!<" ? QStringView(u">=") : op == u"!>" ? QStringView(u"<=") : op);
    gap(L, right.from, out);
    if (collateRight) {
        QString r;
        writeSide(right, r);
        if (right.starts.size() > 1)
            r = u'(' + r + u')';
        out.append(r).append(QStringLiteral(" COLLATE ")).append(textCollation(Engine::SQLite));
        return right.to;
    }
    writeSide(right, out);
    return right.to;
}

// ------------------------------------------------------- names and literals

bool Translator::hintGroup(int lp) const {
    const int rp = match_[lp];
    bool any = false;
    for (int i = sig(lp + 1, rp); i < rp; i = sig(i + 1, rp)) {
        if (t_[i].kind == Kind::Comma)
            continue;
        const kw::Id id = kwAt(i);
        if (kw::tableHint(id)) {
            any = true;
            continue;
        }
        if (id == kw::Index) {
            // INDEX(name) or INDEX = name
            int j = sig(i + 1, rp);
            if (j < rp && t_[j].kind == Kind::LParen) {
                i = match_[j];
                any = true;
                continue;
            }
            if (j < rp && tx(j) == u"=") {
                i = sig(j + 1, rp);
                any = true;
                continue;
            }
        }
        return false;
    }
    return any;
}

QString Translator::identText(int tok, bool exact) const {
    const Token& tk = t_[tok];
    if (!pg_) {
        if (tk.kind == Kind::Word) {
            if (tx(tok).startsWith(u'#'))
                unsupported(QStringLiteral("tabla temporal ") + tx(tok).toString());
            return tx(tok).toString();
        }
        return quoteIdent(lex::identifier(s_, tk));
    }
    const QString id = lex::identifier(s_, tk);
    if (id.startsWith(u'#') && tk.kind == Kind::Word)
        unsupported(QStringLiteral("tabla temporal ") + id);
    if (exact)
        return quoteIdent(id);
    // [Name], NAME and name all reach the same column.
    const QString folded = foldName(id);
    return plainPgIdentifier(folded) ? folded : quoteIdent(folded);
}

QString Translator::nameText(const Item& it, bool exact) const {
    // Parts: token index of each, -1 for an empty part (db..table).
    int parts[8];
    int np = 0;
    bool star = false;
    bool prevDot = true;
    for (int i = it.first; i <= it.last; ++i) {
        const Kind k = t_[i].kind;
        if (k == Kind::Dot) {
            if (prevDot && np < 8)
                parts[np++] = -1;
            prevDot = true;
        } else if (k == Kind::Op) {
            star = true;
        } else {
            if (np < 8)
                parts[np++] = i;
            prevDot = false;
        }
    }
    // The owner (dbo) and the database before it go: one database, one schema.
    int keepFrom = 0;
    for (int p = 0; p < np - (star ? 0 : 1); ++p) {
        if (parts[p] < 0 || lex::identifier(s_, t_[parts[p]]).compare(u"dbo", Qt::CaseInsensitive) == 0)
            keepFrom = p + 1;
    }
    QString out;
    for (int p = keepFrom; p < np; ++p) {
        if (p > keepFrom)
            out.append(u'.');
        if (parts[p] < 0)
            unsupported(QStringLiteral("nombre con una parte vacía"));
        out.append(identText(parts[p], exact && p == np - 1));
    }
    if (star) {
        if (!out.isEmpty())
            out.append(u'.');
        out.append(u'*');
    }
    return out;
}

QString Translator::stringLiteral(int tok) const {
    const Token& tk = t_[tok];
    // N'…' is the same text to engines that hold every text as Unicode.
    if (tk.kind == Kind::NString)
        return tx(tok).mid(1).toString();
    return tx(tok).toString();
}

QString Translator::odbc(const Item& it) {
    const int a = sig(it.first + 1, it.last);
    const int v = sig(a + 1, it.last);
    const QString kind = a < it.last ? tx(a).toString().toLower() : QString();
    if ((kind == u"d" || kind == u"ts") && v < it.last && t_[v].kind == Kind::String && sig(v + 1, it.last) == it.last) {
        const QString value = lex::stringValue(s_, t_[v]).trimmed();
        static const QRegularExpression dateRe(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        static const QRegularExpression tsRe(
            QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,7}))?$"));
        QString iso;
        if (kind == u"d") {
            if (!dateRe.match(value).hasMatch())
                unsupported(QStringLiteral("fecha {d '%1'}").arg(value));
            iso = value + QStringLiteral(" 00:00:00");
        } else {
            const auto m = tsRe.match(value);
            if (!m.hasMatch())
                unsupported(QStringLiteral("fecha {ts '%1'}").arg(value));
            iso = m.captured(1) + u' ' + m.captured(2);
            QString frac = m.captured(3);
            while (frac.endsWith(u'0'))
                frac.chop(1);
            if (!frac.isEmpty())
                iso += u'.' + frac;
        }
        // Dates are kept as ISO text on SQLite, as timestamps on PostgreSQL.
        return pg_ ? QStringLiteral("TIMESTAMP '%1'").arg(iso) : QStringLiteral("'%1'").arg(iso);
    }
    unsupported(QStringLiteral("{%1 …}").arg(kind));
}

// ------------------------------------------------------------------ calls

std::vector<std::pair<int, int>> Translator::args(int lp) const {
    std::vector<std::pair<int, int>> out;
    const int rp = match_[lp];
    if (sig(lp + 1, rp) >= rp)
        return out;
    int start = lp + 1;
    for (int i = lp + 1; i < rp; ++i) {
        if (t_[i].kind == Kind::LParen || t_[i].kind == Kind::LBrace) {
            i = match_[i];
        } else if (t_[i].kind == Kind::Comma) {
            out.emplace_back(start, i);
            start = i + 1;
        }
    }
    out.emplace_back(start, rp);
    return out;
}

QString Translator::argText(const std::pair<int, int>& a) {
    return level(a.first, a.second, nullptr).trimmed();
}

int Translator::emitCall(Level& L, int k, QString& out) {
    const Item& nm = L.items[k];
    const Item& p = L.items[k + 1];
    const QString name = tx(nm.first).toString();
    const auto as = args(p.first);
    const int argc = int(as.size());
    auto whole = [&]() {
        QString o;
        gap(L, k + 1, o);
        o.append(u'(');
        o.append(level(p.first + 1, p.last, nullptr));
        o.append(u')');
        return o;
    };
    auto need = [&](int lo, int hi) {
        if (argc < lo || argc > hi)
            unsupported(QStringLiteral("%1 con %2 argumentos").arg(name.toUpper()).arg(argc));
    };
    switch (nm.id) {
    case kw::Isnull:
        need(2, 2);
        out.append(QStringLiteral("COALESCE")).append(whole());
        break;
    case kw::Getdate:
        need(0, 0);
        out.append(localNow(pg_));
        break;
    case kw::Len:
        need(1, 1);
        // The server's LEN leaves trailing blanks out.
        if (pg_)
            out.append(QStringLiteral("length(rtrim(CAST(%1 AS text)))").arg(argText(as[0])));
        else
            out.append(QStringLiteral("length(rtrim(%1))").arg(argText(as[0])));
        break;
    case kw::Substring:
        need(3, 3);
        out.append(QStringLiteral("substr")).append(whole());
        break;
    case kw::Charindex:
        need(2, 3);
        out.append(QLatin1StringView(kCharIndex)).append(whole());
        break;
    case kw::Str:
        need(1, 3);
        out.append(QLatin1StringView(kStr)).append(whole());
        break;
    case kw::Left:
        need(2, 2);
        if (pg_)
            out.append(QStringLiteral("left(CAST(%1 AS text), %2)").arg(argText(as[0]), argText(as[1])));
        else
            out.append(QStringLiteral("substr(%1, 1, %2)").arg(argText(as[0]), argText(as[1])));
        break;
    case kw::Right:
        need(2, 2);
        if (pg_)
            out.append(QStringLiteral("right(CAST(%1 AS text), %2)").arg(argText(as[0]), argText(as[1])));
        else
            out.append(QLatin1StringView(kRight)).append(whole());
        break;
    case kw::Space:
        need(1, 1);
        if (pg_)
            out.append(QStringLiteral("repeat(' ', %1)").arg(argText(as[0])));
        else
            out.append(QLatin1StringView(kSpace)).append(whole());
        break;
    case kw::Round:
        need(2, 2);
        if (pg_)
            out.append(QStringLiteral("round(CAST(%1 AS numeric), %2)").arg(argText(as[0]), argText(as[1])));
        else
            out.append(name).append(whole());
        break;
    case kw::Year:
    case kw::Month:
    case kw::Day: {
        need(1, 1);
        const char* part = nm.id == kw::Year ? "YEAR" : nm.id == kw::Month ? "MONTH" : "DAY";
        const char* fmt = nm.id == kw::Year ? "%Y" : nm.id == kw::Month ? "%m" : "%d";
        if (pg_)
            out.append(QStringLiteral("CAST(EXTRACT(%1 FROM %2) AS integer)").arg(QLatin1StringView(part), argText(as[0])));
        else
            out.append(QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1StringView(fmt), argText(as[0])));
        break;
    }
    case kw::Convert: {
        need(2, 3);
        const QString x = argText(as[1]);
        const Ty xTy = rangeType(as[1].first, as[1].second);
        int style = -1;
        if (argc == 3) {
            const int st = sig(as[2].first, as[2].second);
            if (st >= as[2].second || t_[st].kind != Kind::Number || sig(st + 1, as[2].second) != as[2].second)
                unsupported(QStringLiteral("CONVERT con un estilo que no es un número"));
            style = st;
        }
        out.append(convert(as[0].first, as[0].second, x, xTy, style));
        break;
    }
    case kw::Cast: {
        need(1, 1);
        int a = -1;
        for (int i = p.first + 1; i < p.last; ++i) {
            if (t_[i].kind == Kind::LParen || t_[i].kind == Kind::LBrace) {
                i = match_[i];
                continue;
            }
            if (kwAt(i) == kw::As)
                a = i;
        }
        if (a < 0)
            unsupported(QStringLiteral("CAST sin AS"));
        const QString x = level(p.first + 1, a, nullptr).trimmed();
        out.append(convert(a + 1, p.last, x, rangeType(p.first + 1, a), -1));
        break;
    }
    case kw::Dateadd:
    case kw::Datediff:
    case kw::Datepart:
    case kw::Datename:
    case kw::Newid:
    case kw::Isnumeric:
    case kw::Isdate:
    case kw::Patindex:
    case kw::Stuff:
    case kw::Datalength:
    case kw::ScopeIdentity:
    case kw::IdentCurrent:
    case kw::ObjectId:
    case kw::Ascii:
    case kw::Unicode:
    case kw::Quotename:
    case kw::Reverse:
    case kw::Power:
    case kw::Square:
    case kw::Sign:
    case kw::Rand:
    case kw::Difference:
    case kw::Soundex:
    case kw::Getutcdate:
    case kw::Sysdatetime:
    case kw::Replicate:
    case kw::Ceiling:
    case kw::Floor:
    case kw::Sqrt:
        unsupported(name.toUpper() + QStringLiteral("()"));
    default:
        // Functions both engines know by the same name and meaning (COUNT,
        // SUM, MAX, MIN, AVG, ABS, UPPER, LOWER, LTRIM, RTRIM, COALESCE…).
        out.append(name).append(whole());
        break;
    }
    return k + 2;
}

// CONVERT(type, x[, style]) and CAST(x AS type).
QString Translator::convert(int typeB, int typeE, const QString& x, Ty xTy, int styleTok) {
    const int w = sig(typeB, typeE);
    if (w >= typeE || t_[w].kind != Kind::Word)
        unsupported(QStringLiteral("CONVERT sin tipo"));
    const kw::Id type = kwAt(w);
    const QString typeName = tx(w).toString();
    // Optional (n), (p, s) or (max).
    int n1 = -1;
    int n2 = -1;
    bool maxLen = false;
    int j = sig(w + 1, typeE);
    if (j < typeE) {
        bool ok = t_[j].kind == Kind::LParen;
        if (ok) {
            const int rp = match_[j];
            int a = sig(j + 1, rp);
            if (a < rp && t_[a].kind == Kind::Number) {
                n1 = tx(a).toInt(&ok);
                a = sig(a + 1, rp);
                if (ok && a < rp && t_[a].kind == Kind::Comma) {
                    a = sig(a + 1, rp);
                    ok = a < rp && t_[a].kind == Kind::Number;
                    if (ok)
                        n2 = tx(a).toInt(&ok);
                    a = sig(a + 1, rp);
                }
                ok = ok && a == rp;
            } else if (a < rp && kwAt(a) == kw::Max && sig(a + 1, rp) == rp) {
                maxLen = true;
            } else {
                ok = false;
            }
            ok = ok && sig(rp + 1, typeE) == typeE;
        }
        if (!ok)
            unsupported(QStringLiteral("CONVERT a ") + QStringView(s_).mid(t_[w].pos, t_[typeE - 1].pos + t_[typeE - 1].len - t_[w].pos).toString().trimmed());
    }
    const int style = styleTok >= 0 ? tx(styleTok).toInt() : -1;
    switch (type) {
    case kw::Money:
    case kw::Smallmoney:
        if (style >= 0)
            unsupported(QStringLiteral("CONVERT a money con estilo"));
        return pg_ ? QStringLiteral("CAST(%1 AS numeric(19,4))").arg(x)
                   : QStringLiteral("round(CAST(%1 AS REAL), 4)").arg(x);
    case kw::Decimal:
    case kw::Numeric:
    case kw::Dec: {
        if (style >= 0)
            unsupported(QStringLiteral("CONVERT a decimal con estilo"));
        const int p = n1 > 0 ? n1 : 18;
        const int sc = n2 >= 0 ? n2 : 0;
        if (pg_)
            return QStringLiteral("CAST(%1 AS numeric(%2,%3))").arg(x).arg(p).arg(sc);
        if (sc == 0)
            return QStringLiteral("CAST(round(CAST(%1 AS REAL)) AS INTEGER)").arg(x);
        return QStringLiteral("round(CAST(%1 AS REAL), %2)").arg(x).arg(sc);
    }
    case kw::Int:
    case kw::Integer:
    case kw::Smallint:
    case kw::Tinyint:
    case kw::Bigint: {
        if (style >= 0)
            unsupported(QStringLiteral("CONVERT a int con estilo"));
        // The server truncates toward zero; PostgreSQL's cast would round.
        if (pg_) {
            const QString target = type == kw::Bigint ? QStringLiteral("bigint")
                : type == kw::Int || type == kw::Integer ? QStringLiteral("integer")
                                                         : QStringLiteral("smallint");
            return QStringLiteral("CAST(trunc(CAST(%1 AS numeric)) AS %2)").arg(x, target);
        }
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(x);
    }
    case kw::Float:
    case kw::Real:
        if (style >= 0)
            unsupported(QStringLiteral("CONVERT a float con estilo"));
        return pg_ ? QStringLiteral("CAST(%1 AS double precision)").arg(x) : QStringLiteral("CAST(%1 AS REAL)").arg(x);
    case kw::Varchar:
    case kw::Nvarchar:
    case kw::Char:
    case kw::Nchar:
    case kw::Text:
    case kw::Ntext: {
        QString text;
        if (style >= 0) {
            // Date styles: the value is a date.
            struct St {
                int style;
                const char* sqlite;
                const char* pg;
            };
            static constexpr St styles[] = {
                {103, "%d/%m/%Y", "DD/MM/YYYY"},          {3, "%d/%m/%y", "DD/MM/YY"},
                {101, "%m/%d/%Y", "MM/DD/YYYY"},          {1, "%m/%d/%y", "MM/DD/YY"},
                {102, "%Y.%m.%d", "YYYY.MM.DD"},          {104, "%d.%m.%Y", "DD.MM.YYYY"},
                {105, "%d-%m-%Y", "DD-MM-YYYY"},          {111, "%Y/%m/%d", "YYYY/MM/DD"},
                {112, "%Y%m%d", "YYYYMMDD"},              {108, "%H:%M:%S", "HH24:MI:SS"},
                {120, "%Y-%m-%d %H:%M:%S", "YYYY-MM-DD HH24:MI:SS"},
                {23, "%Y-%m-%d", "YYYY-MM-DD"},
            };
            const St* found = nullptr;
            for (const St& st : styles)
                if (st.style == style)
                    found = &st;
            if (!found || xTy != Ty::Unknown)
                unsupported(QStringLiteral("CONVERT con el estilo %1").arg(style));
            text = pg_ ? QStringLiteral("to_char(%1, '%2')").arg(x, QLatin1StringView(found->pg))
                       : QStringLiteral("strftime('%1', %2)").arg(QLatin1StringView(found->sqlite), x);
        } else {
            text = pg_ ? QStringLiteral("CAST(%1 AS text)").arg(x) : QStringLiteral("CAST(%1 AS TEXT)").arg(x);
        }
        if (n1 > 0 && !maxLen) {
            const bool fixed = type == kw::Char || type == kw::Nchar;
            if (fixed)
                text = pg_ ? QStringLiteral("rpad(%1, %2)").arg(text).arg(n1)
                           : QStringLiteral("printf('%-*.*s', %2, %2, %1)").arg(text).arg(n1);
            else
                text = QStringLiteral("substr(%1, 1, %2)").arg(text).arg(n1);
        }
        return text;
    }
    case kw::Datetime:
    case kw::Smalldatetime:
    case kw::Date:
    case kw::Datetime2:
        if (style >= 0)
            unsupported(QStringLiteral("CONVERT a fecha con estilo"));
        return pg_ ? QStringLiteral("CAST(%1 AS timestamp)").arg(x) : QStringLiteral("datetime(%1)").arg(x);
    default:
        unsupported(QStringLiteral("CONVERT a ") + typeName);
    }
}

} // namespace

std::vector<Unit> translateBatch(const QString& tsql, Engine engine, const ColumnTraits& columns) {
    const QString engineLabel = engine == Engine::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    try {
        Translator tr(tsql, engine, columns);
        return tr.run();
    } catch (const Unsupported& u) {
        throw TranslationError(QStringLiteral("Construcción SQL no soportada en %1: %2").arg(engineLabel, u.construct));
    } catch (const lex::Unterminated& u) {
        throw TranslationError(
            QStringLiteral("Construcción SQL no soportada en %1: %2").arg(engineLabel, QString::fromUtf8(u.what)));
    }
}

} // namespace sql::detail
