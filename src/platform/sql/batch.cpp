// Batches: statements one after another, IF … ELSE, BEGIN … END blocks,
// transactions, EXEC and SET.
#include "platform/sql/translator_core.h"

namespace sql::detail::tr {

// Pairs each parenthesis and brace with its partner and each CASE with its
// END, in one pass, and refuses nesting deeper than kMaxDepth: the
// translation recurses once per level, and no statement the program writes
// comes near it.
void Translator::pairUp() {
    // Holds, for each token, the index of its partner, or -1 when it has none. If "(", "a" and ")"
    // are tokens 0, 1 and 2, match_[0] is 2 and match_[2] is 0.
    const int n = int(t_.size());
    match_.assign(size_t(n), -1);
    struct Open {
        int tok;
        char what;  // '(' '{', 'c' for CASE, 'b' for a BEGIN block
    };
    std::vector<Open> stack;
    auto push = [&](int i, char what) {
        // Groups, CASEs and blocks share one stack, so the limit applies to their combined
        // nesting. Here and below, the code relies on unsupported() not returning.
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
            // The innermost group still open must be of the same kind, so "(" closed by "}" is
            // refused as well as a closer with nothing open.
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
                // BEGIN TRAN has no END of its own. Pushing it would let it swallow the END of an
                // enclosing block.
                if (next != kw::Tran && next != kw::Transaction && next != kw::Distributed && next != kw::Try)
                    push(i, 'b');
                break;
            }
            case kw::End:
                // Closes whichever of CASE or block is innermost. In "BEGIN SELECT CASE … END END"
                // the first END pairs with CASE and the second closes the block. Only CASE records
                // its partner, and only forwards. An END with nothing open is passed over here and
                // refused by the statement loops.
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

// Tokenizes, pairs, then reads statements until the tokens run out. pairUp() must come first
// because the readers jump over groups through match_. Units come out in source order; a batch
// with nothing significant in it gives an empty list.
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
        // Blocks and IFs consume their own END and ELSE, so one that turns up at this level has no
        // opener.
        if (kwAt(i) == kw::End)
            unsupported(QStringLiteral("END sin BEGIN"));
        if (kwAt(i) == kw::Else)
            unsupported(QStringLiteral("ELSE sin IF"));
        statement(i, n, out, false);
    }
    return out;
}

// Reads one statement from i, appends its units to `out` and leaves i after it and after an
// optional semicolon. With stopAtElse, an ELSE ends the statement and is left for the IF that is
// waiting for it.
void Translator::statement(int& i, int e, std::vector<Unit>& out, bool stopAtElse) {
    // IF … ELSE IF … chains and nested blocks recurse here.
    if (stmtDepth_ >= kMaxDepth)
        unsupported(QStringLiteral("anidamiento de más de %1 niveles").arg(kMaxDepth));
    ++stmtDepth_;
    // Lowers the depth on each way out, including the early returns and an exception.
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{stmtDepth_};
    i = sig(i, e);
    if (i >= e)
        return;
    // A lone semicolon is an empty statement: it is consumed and adds no unit.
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
            // The name is read and dropped. A reserved word is not taken as a name, because it
            // already starts the next statement.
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
                // Nested blocks consume their own END, so one seen here closes this block. The
                // block adds no unit of its own: its statements land directly in `out`, which for
                // an IF is the list of the branch.
                if (kwAt(k) == kw::End) {
                    i = k + 1;
                    break;
                }
                // An ELSE directly inside the block cannot belong to an IF outside it, which is
                // also why the statements below are read with stopAtElse false.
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
                // A name after COMMIT changes nothing and is dropped. After ROLLBACK it may be a
                // savepoint, and a full rollback would then undo more than was asked.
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
        // The token that ended the statement, such as END or ELSE, is not consumed; the caller
        // decides what it means.
        i = end;
        break;
    }
    }
    // Taking the semicolon here lets ifStatement() still find the ELSE in "IF … DELETE FROM t;
    // ELSE …".
    const int j = sig(i, e);
    if (j < e && t_[j].kind == Kind::Semicolon)
        i = j + 1;
}

// Accepts only IF [NOT] EXISTS (SELECT …) and produces one Conditional unit, with the query as its
// text and a list of units for each branch.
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
    // The range runs from after "(" up to ")", so the text is the bare query without its
    // parentheses.
    u.text = statementText(lp + 1, rp, Stmt::Select, false);
    i = rp + 1;
    const int th = sig(i, e);
    if (th >= e || kwAt(th) == kw::Else || kwAt(th) == kw::End)
        unsupported(QStringLiteral("IF sin instrucción"));
    // The branch must stop at ELSE, which binds it to the nearest IF.
    statement(i, e, u.then, true);
    const int el = sig(i, e);
    if (el < e && kwAt(el) == kw::Else) {
        i = el + 1;
        const int st = sig(i, e);
        if (st >= e || kwAt(st) == kw::End || kwAt(st) == kw::Else)
            unsupported(QStringLiteral("ELSE sin instrucción"));
        // Passes on the outer flag, not true. In "IF a IF b x ELSE y ELSE z" the inner IF is
        // itself a branch, so y stops at the second ELSE and z goes to the outer IF.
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
    // True once the statement could stand on its own. Until then a keyword such as SELECT or SET
    // is taken as part of it, not as the start of the next.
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
                // A column list does not complete an INSERT, but the group after VALUES does. In
                // "INSERT INTO t (a) VALUES (1) SELECT 2", (a) changes nothing, (1) completes it
                // and SELECT ends it.
                if (afterValues || pending || (tk.kind == Kind::LParen && groupStartsWith(j, kw::Select)))
                    complete = true;
                break;
            case kw::Select:
                // The group in TOP (n) is the row count, not a column, so the SELECT still lacks
                // its list.
                if (!afterTop)
                    complete = true;
                afterTop = false;
                break;
            default:
                if (pending)
                    complete = true;
                ++count;
                // UPDATE is left out so that the hint in "UPDATE t WITH (ROWLOCK) SET a = 1" does
                // not complete it and cut the statement at SET.
                if (count >= 2 && first != kw::Update && first != kw::Delete && first != kw::Insert)
                    complete = true;
                break;
            }
            afterValues = false;
            // Jumps over the whole group, so keywords inside a subquery never end the outer
            // statement. pairUp() has made sure that each group has a partner.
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
            // Outside any CASE of this statement, END belongs to the enclosing block. An ELSE
            // inside a CASE is likewise never tested as the ELSE of an IF.
            if (caseDepth == 0)
                return j;
            --caseDepth;
        } else if (caseDepth == 0) {
            if (id == kw::Else && stopAtElse)
                return j;
            const bool onAction = kwAt(prev) == kw::On && (first == kw::Create || first == kw::Alter);  // ON DELETE …
            // After an operator, comma or dot an operand or name must follow, so a keyword there
            // still belongs to this statement.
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
            // DISTINCT, ALL, TOP, its number and PERCENT do not complete a SELECT; the first token
            // of its list does. In "SELECT TOP 5 name", 5 only clears afterTop and name completes.
            if (id == kw::Top)
                afterTop = true;
            else if (afterTop && tk.kind == Kind::Number)
                afterTop = false;
            else if (id != kw::Distinct && id != kw::All && id != kw::Percent)
                complete = true;
            break;
        case kw::Insert:
            // Tested before pending is set, so the keyword itself does not complete the statement
            // and the token after it does. In "INSERT INTO t SELECT a", SELECT sets pending and a
            // completes.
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
            // In "UPDATE t SET a = 1 SELECT 2", SET sets pending, a completes the statement and
            // SELECT ends it.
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
            // Two tokens after the first are enough: in "DROP TABLE t SELECT 1", t is the second
            // and SELECT starts a new statement.
            if (count >= 2)
                complete = true;
            break;
        }
        prev = j;
    }
    return e;
}

// Translates tokens b up to but not including e by their first word. Tables' definitions and
// TRUNCATE share Stmt::Other; a statement that starts with anything not listed is refused by name.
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

// Adds no unit: a listed option disappears from the translated batch, and any other SET is
// refused.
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
    // The procedure must be named in the text itself; a name held in a string or variable is
    // refused.
    if (j >= e || t_[j].kind == Kind::LParen || t_[j].kind == Kind::Variable || t_[j].kind == Kind::String
        || t_[j].kind == Kind::NString)
        unsupported(QStringLiteral("EXEC de una expresión"));
    Unit u;
    u.kind = Unit::Kind::Procedure;
    // [db].[owner].name: the last part names the procedure.
    while (j < e && (t_[j].kind == Kind::Word || t_[j].kind == Kind::Name)) {
        // Each part overwrites the one before, so "db.owner.alta" leaves "alta". The inner loop
        // takes several dots in a row, as in "db..alta", where the owner is omitted.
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
    // Each pass reads one argument: an optional "@name =", a literal value, and the comma that
    // leads to the next. Without arguments the loop does not run and the unit has empty lists.
    while (j < e) {
        QString argName;
        if (t_[j].kind == Kind::Variable) {
            const int eq = sig(j + 1, e);
            // A variable is accepted only as a parameter's name, followed by "=". As a value it
            // would be known only when the batch runs.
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
            // The sign is a token of its own, so it is remembered here and applied once the number
            // is converted.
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
            // Whole numbers that fit in 64 bits stay integers; the rest, such as 12.50 or a longer
            // whole number, become doubles.
            const qlonglong v = num.toLongLong(&ok);
            if (ok)
                value = negative ? -v : v;
            else
                value = negative ? -num.toDouble() : num.toDouble();
            break;
        }
        case Kind::Word:
            if (kwAt(j) == kw::Null) {
                // An invalid QVariant stands for NULL.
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
        // Both lists grow together, so position k in one matches k in the other. A positional
        // argument has an empty name.
        u.args.push_back(value);
        u.argNames.push_back(argName);
        j = sig(j + 1, e);
        if (j < e && kwAt(j) == kw::Output)
            unsupported(QStringLiteral("EXEC con OUTPUT"));
        if (j < e) {
            if (t_[j].kind != Kind::Comma)
                unsupported(QStringLiteral("EXEC con un argumento que no es un valor"));
            j = sig(j + 1, e);
            // A comma promises another value, so "EXEC p 1," is refused.
            if (j >= e)
                unsupported(QStringLiteral("EXEC con un argumento vacío"));
        }
    }
    // Reached only when every argument was read, so a refused EXEC adds no unit.
    out.push_back(std::move(u));
}

} // namespace sql::detail::tr
