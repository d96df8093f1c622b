// Types: what an operand holds as far as the text shows, CONVERT and CAST,
// and the engine types of ALTER TABLE … ADD.
#include "platform/sql/translator_core.h"

namespace sql::detail::tr {

// Works out whether a stretch of tokens holds text or a number, and writes the engine's form of a
// CONVERT, a CAST or an added column. operandType() walks a chain and goes down through
// rangeType(), caseType() and callType(), which come back to it for what lies inside parentheses,
// branches and arguments. The answers for ranges and CASEs share the map types_, keyed by their
// token indices, so t_ and match_ must be complete before the first question and stay as they are.
// Unknown is an ordinary answer, while convert() and alterTable() leave through unsupported(),
// which throws, when they have no form to write.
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

// Cuts the tokens between CASE and END into items, so that a CASE nested in a branch is one item
// and its own THEN and ELSE are not seen here. In CASE WHEN a = 1 THEN b ELSE 0 END, the name b
// shows nothing, the search goes on, and the 0 makes the whole Number.
Ty Translator::caseTypeOf(const Item& it) {
    Level L;
    L.b = it.first + 1;
    L.e = it.last;
    buildItems(L);
    for (int k = 0; k + 1 < int(L.items.size()); ++k) {
        const Item& w = L.items[k];
        if (w.kind == IK::Word && (w.id == kw::Then || w.id == kw::Else)) {
            // The branch runs up to the next Word item, such as WHEN or ELSE. If a Word follows at
            // once the range is empty, operandType() answers Unknown, and the next branch is
            // tried.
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

// The remembered form of rangeTypeOf() for tokens [b, e). Its keys share types_ with those of
// caseType() without clashing: a range that opens with a CASE also holds that CASE's END, so its
// exclusive end lies beyond the index caseType() uses.
Ty Translator::rangeType(int b, int e) {
    const quint64 key = (quint64(quint32(b)) << 32) | quint32(e);
    // The iterator is finished with before rangeTypeOf() runs, since that call may add entries of
    // its own to types_ and a rehash would invalidate it.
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
    // The type gathered from the operands read so far, from left to right. An empty range never
    // enters the loop and comes out Unknown.
    Ty acc = Ty::Unknown;
    bool firstOp = true;
    int k = from;
    while (k < to) {
        bool plus = true;
        if (!firstOp) {
            // Between operands just + and - continue a chain; another item there, a comparison for
            // instance, means this is no plain value and ends in Unknown.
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
        // One item, or a name with its argument list, is judged by its kind. A signed operand such
        // as -x also spans two items but is no call, so it falls to the other branch, as a * b
        // does with three.
        if (e - k == 1 || (e - k == 2 && isCall(L, k))) {
            switch (it.kind) {
            case IK::Atom: {
                const Kind tk = t_[it.first].kind;
                t = tk == Kind::String || tk == Kind::NString ? Ty::Text : tk == Kind::Number ? Ty::Number : Ty::Unknown;
                break;
            }
            case IK::Name:
                // A bare name may be a column, whose type the text does not tell; a call can be
                // judged by its function.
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
            // A minus makes the chain Number even between two unknown names: in a - b + c, a - b
            // is Number, and adding the unknown c keeps it so.
            acc = Ty::Number;
        } else if ((acc == Ty::Text && t != Ty::Number) || (t == Ty::Text && acc != Ty::Number)) {
            // Text wins over Unknown, but a Number on either side wins over Text: 'a' + x is Text,
            // and 'a' + x + 1 becomes Number at the last step. The order of these tests carries
            // that rule, since the next one catches the mixed pairs this one lets through.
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

// Expects isCall(L, k) to hold, as it reads the item after the name as the argument list. A dotted
// name carries no keyword id and so ends in Unknown.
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
        // These return one of their arguments, so the first argument that shows a type speaks for
        // the call: ISNULL(price, 0) is Number because of the 0, though price alone is Unknown.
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
        // CONVERT has its type as the first argument; CAST replaces both bounds below.
        int tb = as[0].first;
        int te = as[0].second;
        if (L.items[k].id == kw::Cast) {
            // CAST(x AS type)
            int a = -1;
            // Looks for AS at the call's own level, jumping over inner parentheses. In CAST(CAST(a
            // AS int) AS varchar(10)) the inner AS is skipped, and the type starts after the outer
            // one.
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
        // The first word of the type is enough, whatever length follows it. Date types stay
        // Unknown, which convert() requires of a value it formats by a style.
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

// ALTER TABLE t ADD column type [NULL | NOT NULL] [CONSTRAINT c] [DEFAULT x]:
// the column gets the engine's form of the type (text columns the form
// that carries the server's comparison and length check).
QString Translator::alterTable(int b, int e) {
    // b is the ALTER token itself. If nothing follows it, tb equals e, and the message below is
    // built without reading a token there.
    const int tb = sig(b + 1, e);
    if (!isKw(tb, e, kw::Table))
        unsupported(QStringLiteral("ALTER ") + (tb < e ? tx(tb).toString().toUpper() : QString()));
    Level L;
    L.b = tb + 1;
    L.e = e;
    buildItems(L);
    const int n = int(L.items.size());
    auto word = [&](int k, kw::Id id) { return k < n && L.items[k].kind == IK::Word && L.items[k].id == id; };
    // Items 0 to 3 must be the table, ADD, the column and the type. The table may be a dotted
    // name, but the column and the type must be a single token each, because they are read below
    // by their first token alone.
    if (n < 4 || L.items[0].kind != IK::Name || !word(1, kw::Add) || L.items[2].kind != IK::Name
        || L.items[2].first != L.items[2].last || L.items[3].kind != IK::Name || L.items[3].first != L.items[3].last)
        unsupported(QStringLiteral("ALTER TABLE sin ADD columna tipo"));
    // The comma in numeric(10,2) lies inside a Paren item and does not appear at this level, so a
    // comma here separates columns.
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
            // An argument must be exactly one token. toInt() then overwrites ok, so a number that
            // is not a whole int, such as 1.5 or one too large, is refused as well.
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
        // Without a usable length the column takes one character; max passes 0, the same value
        // text and ntext pass below.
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
        // decimal gives numeric(18,0), and decimal(10) gives numeric(10,0). The arg() calls bind
        // to the literal before the + joins it to the column, so a % in the column's name is not
        // taken for a placeholder.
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
    // What follows the type (NOT NULL, CONSTRAINT, DEFAULT) is translated like other items, so a
    // function or literal in a DEFAULT gets the engine's form. The Query is a blank one, as no
    // SELECT is being written.
    Query q;
    walkPlain(L, rest, n, out, &q);
    trailingGap(L, out);
    return out;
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
        // The type word may be followed by one parenthesised group and nothing else. Each step
        // clears ok on a mismatch, so that decimal(10,), varchar(a) and varchar(10) x all reach
        // the same refusal.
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
    // -1 means no style was given. A style token that is not an integer reads as 0, which the
    // table below does not list, so it is refused like an unknown style.
    const int style = styleTok >= 0 ? tx(styleTok).toInt() : -1;
    switch (type) {
    case kw::Money:
    case kw::Smallmoney:
        if (style >= 0)
            unsupported(QStringLiteral("CONVERT a money con estilo"));
        // SQLite has no fixed-point type, so the four decimals come from rounding a REAL.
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
        // round() yields a REAL in SQLite, so a scale of 0 needs the outer cast to give 3 rather
        // than 3.0 for 2.5. The precision has no part in either SQLite form.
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
            // 2.7 becomes 2 and -2.7 becomes -2. The inner cast lets trunc() take text such as
            // '12' too. tinyint goes to smallint, as PostgreSQL has no one-byte integer.
            return QStringLiteral("CAST(trunc(CAST(%1 AS numeric)) AS %2)").arg(x, target);
        }
        // SQLite's own cast to INTEGER already drops the fraction toward zero.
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
            // Each row holds a strftime() format and a to_char() pattern. Minutes are %M in the
            // first and MI in the second, where %m and MM are the month.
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
            // A value known to be text or a number is refused, since the style is written as date
            // formatting. A column, being Unknown, goes through.
            if (!found || xTy != Ty::Unknown)
                unsupported(QStringLiteral("CONVERT con el estilo %1").arg(style));
            // Both arguments go in with one arg() call, which replaces in a single pass, so a %1
            // or %2 inside x stays as it is.
            text = pg_ ? QStringLiteral("to_char(%1, '%2')").arg(x, QLatin1StringView(found->pg))
                       : QStringLiteral("strftime('%1', %2)").arg(QLatin1StringView(found->sqlite), x);
        } else {
            text = pg_ ? QStringLiteral("CAST(%1 AS text)").arg(x) : QStringLiteral("CAST(%1 AS TEXT)").arg(x);
        }
        // Without a length, or with max, the text is left whole.
        if (n1 > 0 && !maxLen) {
            const bool fixed = type == kw::Char || type == kw::Nchar;
            // Both forms pad and cut: for char(5), 'ab' gets three blanks and 'abcdefg' becomes
            // 'abcde'. printf takes the length twice, as the minimum width and as the most
            // characters to print. The varying types are just cut.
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
        // For text that is no date, SQLite's datetime() gives NULL, while PostgreSQL's cast raises
        // an error.
        return pg_ ? QStringLiteral("CAST(%1 AS timestamp)").arg(x) : QStringLiteral("datetime(%1)").arg(x);
    default:
        // Types that alterTable() accepts but this switch does not list, such as bit, end here.
        unsupported(QStringLiteral("CONVERT a ") + typeName);
    }
}

} // namespace sql::detail::tr
