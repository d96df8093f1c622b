// Names, literals, ODBC escapes and function calls.
#include "platform/sql/translator_core.h"

namespace sql::detail::tr {

// True when the group opened at lp holds nothing but table hints, with or without commas between
// them. An empty group gives false, which lets emitName() tell GETDATE() from a table followed by
// (NOLOCK). One token of another kind rejects the whole group.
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
                // The jump to the closing parenthesis skips the index names unread, and the loop
                // goes on after it.
                i = match_[j];
                any = true;
                continue;
            }
            if (j < rp && tx(j) == u"=") {
                // i lands on the index name so that the loop step moves past it; read as a hint,
                // the name would reject the group.
                i = sig(j + 1, rp);
                any = true;
                continue;
            }
        }
        return false;
    }
    return any;
}

void Translator::noteHints(int lp, Query* q) const {
    // selectOut below zero means emitSelect() has written no SELECT for this query. HOLDLOCK then
    // leaves no mark and is dropped like the other hints.
    if (!pg_ || !q || q->selectOut < 0)
        return;
    const int rp = match_[lp];
    for (int i = sig(lp + 1, rp); i < rp; i = sig(i + 1, rp))
        if (kwAt(i) == kw::Holdlock)
            q->holdRows = true;
}

QString Translator::identText(int tok, bool exact) const {
    const Token& tk = t_[tok];
    // Here a bare word passes as written, while a bracketed or quoted name is quoted again from
    // its inner text.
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
    // Starting as if after a dot makes a leading dot count as an empty part. In db..table the
    // first dot follows a name and adds nothing, the second follows a dot and adds -1, so the
    // parts are db, -1, table.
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
    // Without a star the last part is the object itself and is not tested, so a table called dbo
    // keeps its name. With a star all the parts are qualifiers. db.dbo.t and db..t both end with
    // keepFrom at 2 and come out as t; dbo.* comes out as a bare star.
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

// The first and last tokens of the item are the braces. Only d and ts followed by exactly one
// plain string get through. Other escapes, {fn …} among them, end in unsupported(), which throws,
// so no return follows it.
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
            // A date alone becomes midnight, so {d '2024-03-05'} has the same shape as a full
            // date-time. On SQLite both are compared as text, and a shorter form would not be
            // equal.
            iso = value + QStringLiteral(" 00:00:00");
        } else {
            const auto m = tsRe.match(value);
            if (!m.hasMatch())
                unsupported(QStringLiteral("fecha {ts '%1'}").arg(value));
            iso = m.captured(1) + u' ' + m.captured(2);
            QString frac = m.captured(3);
            // Trailing zeros go so that one moment has one text: .500 becomes .5, and .000 leaves
            // no fraction at all.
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
    // Nothing significant between the parentheses means no arguments, so GETDATE() counts zero and
    // not one empty argument. The ranges returned otherwise include their start token, exclude
    // their end, and may hold blanks.
    if (sig(lp + 1, rp) >= rp)
        return out;
    int start = lp + 1;
    for (int i = lp + 1; i < rp; ++i) {
        if (t_[i].kind == Kind::LParen || t_[i].kind == Kind::LBrace) {
            // A nested group is jumped over whole, so its commas split nothing:
            // CONVERT(varchar(10), d, 103) has three arguments, and CAST(x AS decimal(10,2)) has
            // one.
            i = match_[i];
        } else if (t_[i].kind == Kind::Comma) {
            out.emplace_back(start, i);
            start = i + 1;
        }
    }
    out.emplace_back(start, rp);
    return out;
}

// The range goes back through level(), so calls nested in an argument are translated too. No Query
// goes with it, and emitSelect() refuses a TOP written directly at that level.
QString Translator::argText(const std::pair<int, int>& a) {
    return level(a.first, a.second, nullptr).trimmed();
}

// Item k must be the function's name and k + 1 its parenthesised group, as emitName() has checked.
// A call either keeps its argument list under some name, through whole(), or has its arguments
// placed one by one in a template, through argText().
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
    // This has to run before as[…] is indexed, because args() returns only as many ranges as were
    // written.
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
        // LEN('ab  ') gives 2. The cast lets numbers through on PostgreSQL, where rtrim() takes
        // text.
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
        // Both arguments go into one arg() call, which replaces in a single pass. With chained
        // calls, a %2 inside the first argument's own text would be taken for the second place
        // marker.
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
        // PostgreSQL has the two-argument round() for numeric only, hence the cast. The T-SQL form
        // with a third argument, which can truncate, is refused.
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
        // strftime() returns padded text, so March is '03' until the cast makes it 3. The cast on
        // PostgreSQL turns what EXTRACT returns into an integer.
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
        // This holds the index of the style's token, not its value; -1 means that no style was
        // given.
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
        // Looks for the AS at the group's own depth. In CAST(CAST(x AS int) AS money) the inner AS
        // is skipped with its parentheses, so x's cast is the expression and money the type.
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
        // These stop the translation instead of reaching the engine under a name it may not have.
        // To support one, its label must leave this list and get a case of its own.
        unsupported(name.toUpper() + QStringLiteral("()"));
    default:
        // Functions both engines know by the same name and meaning (COUNT,
        // SUM, MAX, MIN, AVG, ABS, UPPER, LOWER, LTRIM, RTRIM, COALESCE…).
        out.append(name).append(whole());
        break;
    }
    return k + 2;
}

} // namespace sql::detail::tr
