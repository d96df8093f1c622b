#pragma once
// What the translator's source files share: the items a
// nesting level is cut into, what a query level keeps while it is written,
// and the Translator class. Not for callers: they use translator.h.
//
//   translator.cpp   helpers, the entry point
//   batch.cpp        batches and statements: IF, blocks, transactions, EXEC, SET
//   statements.cpp   nesting levels, items, the clauses of a query
//   emit.cpp         one item at a time, by kind
//   expressions.cpp  + chains and comparisons
//   types.cpp        types of operands, CONVERT and CAST, ALTER TABLE types
//   calls.cpp        names, literals, ODBC escapes and function calls
#include "platform/sql/dates.h"
#include "platform/sql/keywords.h"
#include "platform/sql/lexer.h"
#include "platform/sql/semantics.h"
#include "platform/sql/translator.h"

#include <QSet>
#include <QString>

#include <unordered_map>
#include <vector>

namespace sql::detail::tr {

using lex::Kind;
using lex::Token;

// Levels of parentheses, CASE and blocks, and of statements within
// statements, a text may nest.
constexpr int kMaxDepth = 200;

// A construct the engine cannot be given; translateBatch() names the engine.
struct Unsupported {
    QString construct;
};

[[noreturn]] void unsupported(const QString& what);

// Built-in functions the translator knows (the others pass through as written).
bool isFunction(kw::Id id);


// Items make up one nesting level: a parenthesised group, a CASE …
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
    // A table of this SELECT read WITH (HOLDLOCK): the rows it reads are
    // held (shared) until the transaction ends.
    bool holdRows = false;
};

// Names reach PostgreSQL folded to lower case, as the schema creates them:
// plain names unquoted (folded by the engine), others quoted in lower case.
QString foldName(QStringView v);
bool plainPgIdentifier(const QString& s);
// The server's clock to the second, local time, as dates are kept.
QString localNow(bool pg);
QString quoteIdent(QStringView id);
QString quoteString(QStringView v);
QString rtrimmed(QStringView v);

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
    int emitWord(Level& L, int k, int to, QString& out, Query* q, bool leadGap);
    int emitSelect(Level& L, int k, int to, QString& out, Query* q, bool leadGap);
    int emitPgLike(Level& L, int k, int to, QString& out, bool leadGap);
    int emitAtom(Level& L, int k, QString& out, Query* q, bool leadGap);
    int emitName(Level& L, int k, int to, QString& out, Query* q, bool leadGap);
    int expression(Level& L, int k, int to, QString& out, Query* q, bool leadGap = true);
    void finishSelect(Query& q, QString& out, bool beforeSetOp);
    void finishTop(Query& q, QString& out, bool beforeSetOp);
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
    // A hint group that holds HOLDLOCK, noted on the SELECT being written
    // (PostgreSQL: FOR SHARE when the SELECT ends).
    void noteHints(int lp, Query* q) const;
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

} // namespace sql::detail::tr
