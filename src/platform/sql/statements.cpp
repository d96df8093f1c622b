// Nesting levels: items, the walk over them, and the clauses of a query
// (select list, TOP, ORDER BY, set operations).
#include "platform/sql/translator_core.h"

namespace sql::detail::tr {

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
    if (q.hasTop)
        finishTop(q, out, beforeSetOp);
    if (q.holdRows) {
        // PostgreSQL reads the committed row without waiting for a writer
        // that holds it; FOR SHARE waits for that writer's end and reads the
        // row as it left it, as the server's shared lock does.
        out.append(QStringLiteral(" FOR SHARE"));
        q.holdRows = false;
    }
}

void Translator::finishTop(Query& q, QString& out, bool beforeSetOp) {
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

} // namespace sql::detail::tr
