// Expressions: operands, + chains and comparisons.
#include "platform/sql/translator_core.h"

namespace sql::detail::tr {

// An operand is its leading signs, one atom and the factors tied to it by *, / or %, so chains are
// cut only at + and -. Returning k itself means no operand starts there, and callers test for
// exactly that. With one item per name, -a * b + c read from item 0 ends at 4, on the +.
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
        // A factor may carry its own sign, as in a * -b. If no atom follows, j still stands before
        // the *, so a dangling operator stays out of the operand.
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
        // An operator with no operand after it is left outside the chain, so the chain ends at its
        // last complete operand.
        const int e = operandEnd(L, j + 1, to);
        if (e == j + 1)
            break;
        j = e;
    }
    return j;
}

// An expression starting at item k: a + chain, and a comparison with what
// follows it. Writes it and returns where it ends when it needed rewriting;
// returns -1 when the items can be written one by one.
int Translator::expression(Level& L, int k, int to, QString& out, Query* q, bool leadGap) {
    // starts and ends run in parallel, and the operator that joins operand i to the previous one
    // is the item at starts[i] - 1. Empty vectors mean that no operand was found.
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
            // The operand after the sign is checked before j moves, so each step past an operator
            // is sure to add another entry to starts.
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
        // Counting from 1 skips the first operand, which has no joining operator. A chain joined
        // by minus signs alone, such as a - b - c, needs no work.
        for (size_t i = 1; i < c.starts.size(); ++i)
            if (opIs(L.items[c.starts[i] - 1], QLatin1StringView("+")))
                return true;
        return false;
    };

    int cmp = -1;
    Chain right;
    // The lexer makes <>, <=, !< and the like one token, so the whole operator can be compared at
    // once. When no operand follows it, cmp stays -1 and only the left chain is handled.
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
            // A date column counts only when it is the entire operand, while getdate is recognised
            // by the first item because its parentheses are still to come.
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
    // One name item and nothing else. A name whose last token is an operator, as the star in t.*
    // would be, does not count as a column.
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
        // Against a number the literal is left alone. PostgreSQL also needs the other side known
        // to be text, since rtrim and COLLATE are about to be put on it; on SQLite an unknown type
        // still gets the collation. From here on lit, not other, tells whether the rule applies.
        if (otherTy == Ty::Number || (pg_ && otherTy != Ty::Text))
            lit = nullptr;
    }

    // Two expressions of text (ltrim(a.x) = ltrim(b.y)): SQLite would
    // compare them byte by byte; the server's rule goes on one side.
    bool collateRight = false;
    // A plain column on either side rules this out, and so does a literal. Text on one side is
    // enough to ask for the collation.
    if (!pg_ && cmp >= 0 && !lit && !plainName(left) && !plainName(right) && !singleString(left)
        && !singleString(right)) {
        collateRight = operandType(L, left.from, left.to) == Ty::Text || operandType(L, right.from, right.to) == Ty::Text;
    }

    const bool leftWork = chainNeedsWork(left);
    const bool rightWork = cmp >= 0 && chainNeedsWork(right);
    // Nothing to change, yet the span is written here through walkPlain and its end returned. The
    // only -1 comes from finding no operand at k.
    if (!leftWork && !rightWork && !lit && !collateRight) {
        const int end = cmp >= 0 ? right.to : left.to;
        walkPlain(L, k, end, out, q, leadGap);
        return end;
    }

    // Folds the chain from left to right, as the server evaluates it, keeping in acc the text so
    // far and in accTy its type. With a and b of unknown type, a + b + 'x' first becomes a kAdd
    // call on a and b, and then || 'x' is appended to that call.
    auto writeChain = [&](const Chain& c, QString& o) {
        // o receives the chain without its leading gap.
        if (!chainNeedsWork(c)) {
            o.append(subText(L, c.from, c.to, false));
            return;
        }
        // Remembers the outermost operator of acc, which decides whether acc needs parentheses
        // before the next one is added. In SQLite || binds tighter than +, - and *.
        enum class Last { None, Concat, Arith, Call };
        QString acc = subText(L, c.starts[0], c.ends[0], false);
        // Several items, such as -a or a * b, count as arithmetic and get parentheses beside ||. A
        // name with its argument list is two items as well, but a call holds together by itself.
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
            // Text wins unless the other side is a number: 'a' + b is joined, whereas 1 + 'a'
            // stays an addition, because the server converts the text to a number there.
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
                // Neither side shows its type, so the function receives both and the result stays
                // unknown for the next round.
                acc = QLatin1StringView(kAdd) + u'(' + acc + u',' + after + opnd + u')';
                accTy = Ty::Unknown;
                last = Last::Call;
            }
        }
        o.append(acc);
    };

    auto writeSide = [&](const Chain& c, QString& o) {
        // Sides are told apart by address, so left and right must be passed themselves and never
        // as copies.
        if (lit == &c) {
            const int tok = L.items[c.starts[0]].first;
            if (pg_) {
                // Trailing blanks are cut from the literal here and from the other side by rtrim
                // below, so 'ab  ' equals 'ab'. Both halves are needed for the match.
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

    // writeChain leaves out the gap before its first operand, so it is written here, and only if
    // the caller asked for it.
    if (leadGap)
        gap(L, left.from, out);
    writeSide(left, out);
    if (cmp < 0)
        return left.to;
    gap(L, cmp, out);
    const QStringView op = tx(L.items[cmp].first);
    // !< and !> are T-SQL spellings, turned into >= and <=; the other operators go out as written.
    out.append(op == u"!<" ? QStringView(u">=") : op == u"!>" ? QStringView(u"<=") : op);
    gap(L, right.from, out);
    // In SQLite an explicit COLLATE on either operand governs the comparison, so the right side is
    // enough. It binds tighter than || and +, hence the parentheses around a chain of several
    // operands.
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

} // namespace sql::detail::tr
