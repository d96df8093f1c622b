// One item of a level at a time, by kind.
#include "platform/sql/translator_core.h"

namespace sql::detail::tr {

// Returns the index of the next item to emit, which is beyond k + 1 when several items were taken
// together. leadGap says whether the spacing ahead of the item is written here. q is null where no
// query is being tracked, so each use of it is guarded.
int Translator::emitOne(Level& L, int k, int to, QString& out, Query* q, bool leadGap) {
    const Item& it = L.items[k];
    switch (it.kind) {
    case IK::Word:
        return emitWord(L, k, to, out, q, leadGap);
    case IK::Atom:
        return emitAtom(L, k, out, q, leadGap);
    case IK::Name:
        return emitName(L, k, to, out, q, leadGap);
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
        // After VALUES the group gets the statement's insertDates, so that literals meant for date
        // columns can be recognised. Nothing here clears afterValues, so a second row of values
        // gets the same list.
        const bool values = q && q->stmtLevel && q->afterValues && !q->insertDates.empty();
        out.append(level(lp + 1, rp, &sub, values ? &q->insertDates : nullptr));
        out.append(tx(rp));
        return k + 1;
    }
    case IK::Case: {
        if (leadGap)
            gap(L, k, out);
        out.append(tx(it.first));
        // No Query is passed, so nothing inside CASE … END can change the state of the select list
        // or ORDER BY around it.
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
        // T-SQL's "not less than" and "not greater than" are written as the standard operators
        // with the same meaning.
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
        // The item is finished before the comma is written, so whatever finishing adds stays with
        // the item on its left. Commas inside parentheses are emitted with another Query or none
        // and do not end an item of this one.
        if (q && q->inSelectList) {
            finishSelectItem(L, k, *q, out);
            q->selItemStart = k + 1;
        }
        // The same order matters here: NULLS FIRST or NULLS LAST has to stand before the comma.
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

// Keywords: the clauses of a query and the head of each statement kind.
int Translator::emitWord(Level& L, int k, int to, QString& out, Query* q, bool leadGap) {
    // A case that returns has written its own text. One that breaks has at most updated q, and the
    // word is then written unchanged at the end of the function.
    const Item& it = L.items[k];
    const int n = int(L.items.size());
    // Null beyond the level or beyond the range being emitted, so looking ahead cannot read items
    // that belong to what follows.
    auto next = [&](int j) -> const Item* { return j < n && j < to ? &L.items[j] : nullptr; };
    switch (it.id) {
    case kw::Select:
        return emitSelect(L, k, to, out, q, leadGap);
    case kw::From:
        if (q) {
            // FROM ends the select list, and the last item must be finished before FROM itself is
            // written.
            if (q->inSelectList) {
                finishSelectItem(L, k, *q, out);
                q->inSelectList = false;
            }
            // When emitWord() has already added the FROM that DELETE t leaves out, a written FROM
            // is a second one and names another table. The next test catches DELETE FROM t FROM u,
            // where the first FROM was written out.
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
            // Taken before the gap, so the offset marks where the whole clause begins, spacing
            // included.
            q->orderOut = int(out.size());
            if (leadGap)
                gap(L, k, out);
            out.append(tx(it.first));
            gap(L, k + 1, out);
            out.append(tx(L.items[k + 1].first));
            q->inOrder = true;
            // The first sort item starts after both words; emitName() compares its index with this
            // to know that a name opens an item.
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
            // Each branch of a set operation is closed before the operator is written, since a TOP
            // belongs to its own SELECT. afterSetOp then keeps emitName() from collecting output
            // names in later branches: the first SELECT names the result's columns.
            finishSelect(*q, out, true);
            q->afterSetOp = true;
        }
        break;
    case kw::Where:
    case kw::Group:
    case kw::Having:
        // This matters for a SELECT without FROM; otherwise FROM has already closed the list.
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
        // LIKE becomes an operator on PostgreSQL, and an operator has no place for an ESCAPE
        // clause.
        if (pg_)
            unsupported(QStringLiteral("LIKE … ESCAPE"));
        break;
    case kw::Like:
    case kw::Not:
        if (pg_) {
            const int end = emitPgLike(L, k, to, out, leadGap);
            // A negative result means a NOT that is not followed by LIKE, which is written as an
            // ordinary word.
            if (end >= 0)
                return end;
        }
        break;
    case kw::With:
        if (next(k + 1) && next(k + 1)->kind == IK::Paren && hintGroup(L.items[k + 1].first)) {
            // Table hints: locking is the engine's business, but for rows a
            // statement reads to hold until its end (HOLDLOCK).
            noteHints(L.items[k + 1].first, q);
            return k + 2;
        }
        unsupported(QStringLiteral("WITH"));
    case kw::Delete:
        // Only the first item of the statement counts as its head.
        if (q && q->stmtLevel && q->stmt == Stmt::Delete && k == 0) {
            if (leadGap)
                gap(L, k, out);
            out.append(tx(it.first));
            const Item* nx = next(k + 1);
            if (nx && nx->kind == IK::Word && nx->id == kw::Top)
                unsupported(QStringLiteral("DELETE TOP"));
            // A name right after DELETE means FROM was left out: DELETE t WHERE … becomes DELETE
            // FROM t WHERE …. The flag lets the FROM case recognise a further one.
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
            // INSERT t becomes INSERT INTO t. When INTO is written, the next item is a word and
            // nothing is added.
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
    // emitSelect() consumes the TOP of a SELECT, so one that arrives here stands somewhere else.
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

// SELECT [DISTINCT | ALL] [TOP n [PERCENT]]: the limit is written when the query ends.
int Translator::emitSelect(Level& L, int k, int to, QString& out, Query* q, bool leadGap) {
    const Item& it = L.items[k];
    const int n = int(L.items.size());
    auto next = [&](int j) -> const Item* { return j < n && j < to ? &L.items[j] : nullptr; };
    if (q) {
        // Ends up as the offset of the word SELECT itself. When a gap is written first, the value
        // is taken again after it, so that spacing stays outside.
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
            // The parentheses must hold a single number: TOP (10) passes, while TOP (5 + 5) leaves
            // count empty and is refused below.
            const int a = sig(cnt->first + 1, cnt->last);
            if (a < cnt->last && t_[a].kind == Kind::Number && sig(a + 1, cnt->last) == cnt->last)
                count = tx(a).toString();
        }
        if (count.isEmpty())
            unsupported(QStringLiteral("TOP sin un número"));
        // Skips TOP and its count, which is one item even in parentheses. Neither is written here.
        j += 2;
        bool percent = false;
        if (next(j) && next(j)->kind == IK::Word && next(j)->id == kw::Percent) {
            percent = true;
            ++j;
        }
        if (next(j) && next(j)->kind == IK::Word && next(j)->id == kw::With)
            unsupported(QStringLiteral("TOP … WITH TIES"));
        // Without a Query there is nowhere to keep the limit until the select ends.
        if (!q)
            unsupported(QStringLiteral("TOP"));
        if (percent && count.toDouble() >= 100.0) {
            // Every row: nothing to limit.
        } else {
            // TOP 10 passes, and TOP 2.5 is refused, as is a count too large for 64 bits. A
            // fraction is allowed with PERCENT, so TOP 12.5 PERCENT is kept as the text 12.5.
            bool integral = false;
            count.toLongLong(&integral);
            if (!percent && !integral)
                unsupported(QStringLiteral("TOP ") + count);
            q->hasTop = true;
            q->topPercent = percent;
            q->topCount = count;
        }
    }
    // The list begins after DISTINCT and TOP. sawFrom is reset because the SELECT after a UNION
    // reuses the same Query.
    if (q) {
        q->inSelectList = true;
        q->selItemStart = j;
        q->sawFrom = false;
    }
    return j;
}

// [NOT] LIKE on PostgreSQL; -1 when NOT is no part of a LIKE.
int Translator::emitPgLike(Level& L, int k, int to, QString& out, bool leadGap) {
    const Item& it = L.items[k];
    const int n = int(L.items.size());
    auto next = [&](int j) -> const Item* { return j < n && j < to ? &L.items[j] : nullptr; };
    bool negate = false;
    int likeAt = k;
    if (it.id == kw::Not) {
        // Returning before anything is written lets emitWord() go on as if this function had not
        // been called.
        if (!(next(k + 1) && next(k + 1)->kind == IK::Word && next(k + 1)->id == kw::Like))
            return -1;
        negate = true;
        likeAt = k + 1;
    }
    // LIKE cannot run on a nondeterministic collation: an operator
    // of ours compares case-blind under one that can.
    if (leadGap)
        gap(L, k, out);
    out.append(QLatin1StringView(negate ? kPgNotLike : kPgLike));
    const int p = likeAt + 1;
    // The pattern reaches to the end of its + chain: in a LIKE b + '%' both b and '%' belong to
    // it. An end equal to the start means there is no pattern.
    const int pe = p < to ? chainEnd(L, p, to) : p;
    if (pe == p)
        unsupported(QStringLiteral("LIKE sin patrón"));
    // The pattern may be a + chain: the operator binds tighter than
    // comparison but looser than +, so the parentheses keep it whole.
    gap(L, p, out);
    out.append(u'(');
    // The gap already stands before the parenthesis, so the expression is told not to write it
    // again.
    expression(L, p, pe, out, nullptr, false);
    out.append(u')');
    return pe;
}

// Literals and variables.
int Translator::emitAtom(Level& L, int k, QString& out, Query* q, bool leadGap) {
    const Item& it = L.items[k];
    if (leadGap)
        gap(L, k, out);
    const Token& tk = t_[it.first];
    if (tk.kind == Kind::Variable)
        unsupported(QStringLiteral("la variable ") + tx(it.first).toString());
    if (tk.kind == Kind::String || tk.kind == Kind::NString) {
        // AS 'alias' in a select list names a column.
        if (pg_ && k > 0 && L.items[k - 1].kind == IK::Word && L.items[k - 1].id == kw::As && q && q->inSelectList) {
            // PostgreSQL takes no string as a column alias, so it becomes a quoted name. The outer
            // query keeps its case for the caller; an inner one is folded, because references to
            // it are folded by identText() as well.
            const QString exact = lex::stringValue(s_, tk);
            out.append(quoteIdent(q->outer ? exact : foldName(exact)));
            if (q->outer) {
                q->aliasFolded.append(exact.toLower());
                q->aliasExact.append(exact);
            }
            return k + 1;
        }
        // dateLit is either empty or indexed by item, so its size is tested first. A marked
        // '05/03/2024' is written as '2024-03-05 00:00:00', and a text that isoDateTime() cannot
        // read falls through and stays as written.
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

// Names: columns, tables, output names, and calls of the functions the translator knows.
int Translator::emitName(Level& L, int k, int to, QString& out, Query* q, bool leadGap) {
    const Item& it = L.items[k];
    const int n = int(L.items.size());
    auto next = [&](int j) -> const Item* { return j < n && j < to ? &L.items[j] : nullptr; };
    // Gives the same value as GETDATE(). SQLite's own CURRENT_TIMESTAMP is in UTC, so the name
    // cannot simply be passed on.
    if (it.first == it.last && tx(it.first).compare(u"CURRENT_TIMESTAMP", Qt::CaseInsensitive) == 0) {
        if (leadGap)
            gap(L, k, out);
        out.append(localNow(pg_));
        return k + 1;
    }
    const Item* nx = next(k + 1);
    if (nx && nx->kind == IK::Paren) {
        // Tested before the function check. A group that is neither hints nor a known function's
        // arguments, such as the columns in INSERT INTO t (a, b), is left to be emitted as the
        // next item.
        if (hintGroup(nx->first)) {
            // FROM table (NOLOCK), the older way to write a hint.
            noteHints(nx->first, q);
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
    // Notes the column only when it is the whole sort item: c.Id DESC gives id, while Id + 1 gives
    // nothing. This has to come before the alias branch below, which returns early.
    if (pg_ && q && q->inOrder && k == q->orderItemStart && t_[it.last].kind != Kind::Op) {
        const Item* after = next(k + 1);
        if (!after || after->kind == IK::Comma || (after->kind == IK::Word && (after->id == kw::Asc || after->id == kw::Desc)))
            q->orderItemName = lex::identifier(s_, t_[it.last]).toLower();
    }
    if (pg_ && q && q->outer) {
        const Item* pv = k > 0 ? &L.items[k - 1] : nullptr;
        const bool afterAs = pv && pv->kind == IK::Word && pv->id == kw::As;
        // A name straight after a complete operand is an alias without AS, as Total in SELECT
        // Precio Total. The index test protects the first item: in SELECT TOP (5) Nombre, the name
        // follows a parenthesised group but is a column.
        const bool bareAlias = pv && atomish(*pv) && q->selItemStart >= 0 && k > q->selItemStart;
        if (!q->afterSetOp && q->inSelectList && (afterAs || bareAlias)) {
            // An output name: kept as written, as the server reports it.
            const QString name = lex::identifier(s_, t_[it.last]);
            // The two lists grow together, so an index found in one is valid in the other.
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
            // With Precio AS Total in the select list, ORDER BY TOTAL finds total here and writes
            // "Total"; a folded name would not match the quoted alias. The item must stand alone
            // because PostgreSQL does not accept output names inside a sort expression.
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

} // namespace sql::detail::tr
