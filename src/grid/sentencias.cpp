/*
 * Builds the SQL text the grid runs: one page of rows, its order, the row count and the search
 * conditions. The functions take all their data as arguments and find keywords by searching the
 * text, ignoring case, without parsing it. sentenciaPagina makes a page's statement:
 * terminosPagina gives the order terms, ArmarSqlPagina the nested query, and ordenTotal the order
 * used both inside and outside. literalOrden and condicionDesde turn the order values of a row
 * into the condition "after this row", which lets a page start by value. clausulaTodos and
 * clausulaCampo write the search conditions that sumaFiltro joins.
 */
#include "grid/sentencias.h"

#include "db/quoting.h"
#include "grid/campos.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace grid {

bool contiene(const QString& texto, const QString& buscado) {
    return texto.contains(buscado, Qt::CaseInsensitive);
}

int posicion(const QString& texto, const QString& buscado, int desde) {
    return int(texto.indexOf(buscado, desde, Qt::CaseInsensitive));
}

QString reemplaza(QString texto, const QString& buscado, const QString& poner) {
    // QString::replace with an empty search text would insert the new text between all the
    // characters.
    if (buscado.isEmpty())
        return texto;
    return texto.replace(buscado, poner, Qt::CaseInsensitive);
}

// Returns the statement's WHERE part with the filter added, without its ORDER BY. From "SELECT *
// FROM T WHERE A=1 ORDER BY B" and "C=2" comes "WHERE A=1  AND C=2". Without a WHERE the filter
// gets its own, and with neither the result is empty.
QString ArmarWhere(const QString& sql, const QString& filtro) {
    const int w = posicion(sql, QStringLiteral("WHERE"));
    if (w >= 0) {
        const int o = posicion(sql, QStringLiteral("ORDER BY"));
        // An ORDER BY that is absent (-1) or stands before the WHERE cuts nothing.
        const QString p = (o > w) ? sql.mid(w, o - w) : sql.mid(w);
        return filtro.isEmpty() ? p : p + QStringLiteral(" AND ") + filtro;
    }
    return filtro.isEmpty() ? QString() : QStringLiteral(" where ") + filtro;
}

// The first word after the first "FROM ": "SELECT * FROM Art a WHERE X=1" gives "Art". Empty when
// there is no FROM.
QString tablaPagina(const QString& sql) {
    const int f = posicion(sql, QStringLiteral("FROM "));
    if (f < 0)
        return {};
    const QString resto = sql.mid(f + 5);
    const int b = int(resto.indexOf(QLatin1Char(' ')));
    return (b < 0 ? resto : resto.left(b)).trimmed();
}

// A page is built on the single table that tablaPagina finds, which cannot stand for a join or a
// grouping. Such statements are sent whole.
static bool seCargaEntera(const QString& sql) {
    return contiene(sql, QStringLiteral(" join ")) || contiene(sql, QStringLiteral(" group by "));
}

// Splits an ORDER BY into its terms, with or without the leading words. Only commas outside
// literals, brackets and parentheses separate: "Order by ISNULL(a, 0) desc, [b,c]" gives ISNULL(a,
// 0) descending and [b,c].
std::vector<TerminoOrden> terminosOrden(const QString& orderBy) {
    QString t = orderBy.trimmed();
    static const QString kOrderBy = QStringLiteral("Order by");
    if (t.startsWith(kOrderBy, Qt::CaseInsensitive))
        t = t.mid(kOrderBy.size());
    QStringList partes;
    int nivel = 0, desde = 0;
    QChar cierre;   // the end of the literal or bracketed name being read
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // A doubled quote closes the literal and opens it again at once, so 'a''b, c' still counts
        // as one piece.
        if (!cierre.isNull()) {
            if (c == cierre)
                cierre = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            cierre = c;
        } else if (c == QLatin1Char('[')) {
            cierre = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            ++nivel;
        } else if (c == QLatin1Char(')')) {
            --nivel;
        } else if (c == QLatin1Char(',') && nivel == 0) {
            partes << t.mid(desde, i - desde);
            desde = i + 1;
        }
    }
    partes << t.mid(desde);
    std::vector<TerminoOrden> r;
    for (QString parte : partes) {
        parte = parte.trimmed();
        if (parte.isEmpty())
            continue;
        TerminoOrden termino;
        const qsizetype blanco = parte.lastIndexOf(QLatin1Char(' '));
        // Only a last word asc or desc is taken off as the direction. In "ISNULL(a, 0)" the last
        // word is "0)", so the expression stays whole.
        if (blanco > 0) {
            const QString ultima = parte.mid(blanco + 1);
            const bool desc = ultima.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
            if (desc || ultima.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0) {
                termino.desc = desc;
                parte = parte.left(blanco).trimmed();
            }
        }
        termino.expresion = parte;
        r.push_back(termino);
    }
    return r;
}

namespace {

// A column name, bracketed or not, with or without its table.
bool esNombre(const QString& e) {
    static const QRegularExpression nombre(
        QStringLiteral(R"(^(\[[^\]]+\]|[A-Za-z_][A-Za-z0-9_]*)(\.(\[[^\]]+\]|[A-Za-z_][A-Za-z0-9_]*))*$)"));
    return nombre.match(e.trimmed()).hasMatch();
}

// The column a name ends in, without brackets.
QString columnaDe(QString e) {
    e = e.trimmed();
    if (esNombre(e)) {
        // The last part of a qualified name; dots inside brackets are no parts.
        int corte = -1, nivel = 0;
        for (int i = 0; i < e.size(); ++i) {
            if (e.at(i) == QLatin1Char('['))
                ++nivel;
            else if (e.at(i) == QLatin1Char(']'))
                --nivel;
            else if (e.at(i) == QLatin1Char('.') && nivel == 0)
                corte = i;
        }
        // Without a dot corte is still -1 and the whole name is kept. "a.[Cod.Art]" is cut at the
        // first dot only and leaves "[Cod.Art]".
        e = e.mid(corte + 1);
    }
    if (e.startsWith(QLatin1Char('[')) && e.endsWith(QLatin1Char(']')))
        e = e.mid(1, e.size() - 2);
    return e;
}

// Compares the column names alone, so a.ID counts as the key [ID]. An expression that is not a
// name is compared as it stands.
bool esClave(const TerminoOrden& t, const QString& clave) {
    return columnaDe(t.expresion).compare(columnaDe(clave), Qt::CaseInsensitive) == 0;
}

// "ORDER BY 2" names a column by its place in the list. The number is no expression that could be
// compared with a row's value, so terminosPagina gives up on such an order.
bool esPosicion(const QString& e) {
    bool numero = false;
    e.trimmed().toInt(&numero);
    return numero;
}

QString claveDe(const PaginaSql& p) {
    return p.clave.isEmpty() ? QStringLiteral("ID") : p.clave;
}

} // namespace

// Adds the key to the end of an order that does not have it: " Order by Nombre Desc " with ID
// becomes " Order by Nombre Desc, ID ". An order that already has the key comes back unchanged,
// and an empty one becomes an order by the key alone.
QString ordenTotal(const QString& orderBy, const QString& clave) {
    const std::vector<TerminoOrden> terminos = terminosOrden(orderBy);
    for (const TerminoOrden& t : terminos)
        if (esClave(t, clave))
            return orderBy;
    if (terminos.empty())
        return QStringLiteral(" Order by ") + clave + QStringLiteral(" ");
    QString r = orderBy;
    while (r.endsWith(QLatin1Char(' ')))
        r.chop(1);
    return r + QStringLiteral(", ") + clave + QStringLiteral(" ");
}

// The terms that fix a row's place in the page order, up to the key. An empty result means that no
// place can be told by values: the statement is loaded whole, runs a procedure, or orders by
// column position.
std::vector<TerminoOrden> terminosPagina(const PaginaSql& p) {
    if (seCargaEntera(p.sql) || contiene(p.sql, QStringLiteral("exec ")))
        return {};
    const QString k = claveDe(p);
    std::vector<TerminoOrden> r;
    for (const TerminoOrden& t : terminosOrden(ordenTotal(p.orderBy, k))) {
        if (esPosicion(t.expresion))
            return {};
        r.push_back(t);
        // The key already tells the rows apart, so later terms would add nothing to the condition.
        if (esClave(t, k))
            break;
    }
    return r;
}

// Writes a value of an order term as an SQL literal that compares exactly. The result is nullopt
// where none is given: infinite or NaN numbers, Empty, Boolean, and text or dates that come from
// an expression instead of a plain column.
std::optional<QString> literalOrden(const vb::Value& valor, const QString& expresion) {
    using T = vb::Value::Type;
    switch (valor.type()) {
    case T::Null:
        return QStringLiteral("NULL");
    case T::Integer:
    case T::Long:
    case T::Byte:
        return QString::number(valor.rawInteger());
    case T::Double: {
        const double d = valor.rawDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // The shortest text that reads back as the same double.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case T::Currency:
        return valor.rawCurrency().toString();
    case T::String:
        // A column compares in its own collation, the one its order uses.
        if (!esNombre(expresion))
            return std::nullopt;
        return db::quoteText(valor.rawString());
    case T::Date:
        if (!esNombre(expresion))
            return std::nullopt;
        return db::sqlDateLiteral(valor.rawDate());
    case T::Empty:
    case T::Boolean:
        break;
    }
    return std::nullopt;
}

// Writes the condition for the rows that follow a given one; literales holds that row's values in
// the order of the terms. For Nombre descending and ID ascending with 'B' and 7 it gives ((Nombre
// < 'B' OR Nombre IS NULL)) OR (Nombre = 'B' AND ID > 7). Each alternative repeats the equality of
// all earlier terms.
QString condicionDesde(const std::vector<TerminoOrden>& terminos, const QStringList& literales) {
    const QString kNulo = QStringLiteral("NULL");
    QStringList alternativas;
    QString iguales;   // the terms before the current one, equal to the row's
    for (size_t i = 0; i < terminos.size() && qsizetype(i) < literales.size(); ++i) {
        const QString& e = terminos[i].expresion;
        const QString& v = literales[qsizetype(i)];
        // The bare word is what literalOrden returns for a null. In SQL neither = nor > holds
        // against NULL, so these values need IS NULL and IS NOT NULL.
        const bool nulo = v == kNulo;
        // After the row in this term: NULL comes first ascending, last descending.
        QString despues;
        if (!terminos[i].desc)
            despues = nulo ? e + QStringLiteral(" IS NOT NULL") : e + QStringLiteral(" > ") + v;
        else if (!nulo)
            despues = QStringLiteral("(") + e + QStringLiteral(" < ") + v + QStringLiteral(" OR ") + e +
                      QStringLiteral(" IS NULL)");
        // Nothing comes after a NULL in descending order, so that term gives no alternative of its
        // own. Its IS NULL still goes into iguales, and later terms can tell the tied rows apart.
        if (!despues.isEmpty())
            alternativas << QStringLiteral("(") + iguales + despues + QStringLiteral(")");
        iguales += (nulo ? e + QStringLiteral(" IS NULL") : e + QStringLiteral(" = ") + v) + QStringLiteral(" AND ");
    }
    // No row can follow. An empty text would not do: ArmarSqlPagina takes an empty desde as "no
    // position known" and would skip rows by key instead.
    if (alternativas.isEmpty())
        return QStringLiteral("1 = 0");
    return alternativas.join(QStringLiteral(" OR "));
}

QString nombreTerminoPagina(int i) {
    return QStringLiteral("QvPagina") + QString::number(i + 1);
}

// Writes the FROM part of a page: a derived table with at most pageSize rows. With desde it starts
// after a known row; without it, it leaves out the keys of all the earlier pages. Empty for
// statements that are loaded whole.
QString ArmarSqlPagina(const PaginaSql& p) {
    if (seCargaEntera(p.sql))
        return {};
    const QString t = tablaPagina(p.sql);
    const QString k = claveDe(p);
    const QString n = QString::number(p.pageSize);
    // The rows on the pages before this one. With 50 per page, page 3 skips 100; page 1 skips 0,
    // so its inner list of keys is empty.
    const QString o = QString::number(p.pageSize * (p.pagina - 1));
    const QString& w = p.sqlWhere;
    // Every page by the same order, with the key last: rows that tie in the
    // chosen order keep one place, so none is on two pages or on none.
    const QString b = ordenTotal(p.orderBy, k);
    const QString& f = p.filtro;

    // The conditions without the word where and without the search filter, which is added
    // separately below. From " where A=1 and B=2" with filter "B=2" only " A=1" is left, so the
    // filter does not appear twice.
    QString r = reemplaza(w, QStringLiteral("where "), QString());
    if (!f.trimmed().isEmpty()) {
        r = reemplaza(r, QStringLiteral(" and ") + f, QString());
        r = reemplaza(r, f, QString());
    }

    QString s;
    if (p.oracle) {
        s = QStringLiteral(" FROM (SELECT *  FROM ") + t + QStringLiteral(" WHERE ROWNUM<=") + n + QStringLiteral(" AND ");
        if (!p.desde.isEmpty()) {
            s += QStringLiteral("(") + p.desde + QStringLiteral(") ");
        } else {
            // The row limit joins the WHERE already in w, or opens one when there is none.
            const QString x = w.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
            s += k + QStringLiteral(" NOT IN (SELECT ") + k + QStringLiteral(" FROM ") + t + QStringLiteral(" ") + w + x +
                 QStringLiteral(" ROWNUM<=") + o + QStringLiteral(" ") + b + QStringLiteral(") ");
        }
    } else {
        s = QStringLiteral(" FROM (SELECT TOP ") + n + QStringLiteral(" *  FROM ") + t + QStringLiteral(" WHERE ");
        if (!p.desde.isEmpty())
            s += QStringLiteral("(") + p.desde + QStringLiteral(") ");
        else
            s += k + QStringLiteral(" NOT IN (SELECT TOP ") + o + QStringLiteral(" ") + k + QStringLiteral(" FROM ") + t +
                 QStringLiteral(" ") + w + QStringLiteral(" ") + b + QStringLiteral(") ");
    }
    if (p.find != 1 && !f.isEmpty())
        s += QStringLiteral(" and ") + f;
    if (!r.trimmed().isEmpty())
        s += QStringLiteral(" and ") + r;
    // Oracle accepts no AS before the alias of a derived table.
    s += QStringLiteral(" ") + b + (p.oracle ? QStringLiteral(")  Paginacion ") : QStringLiteral(") AS Paginacion "));
    return s;
}

// The complete statement for one page. Procedure calls and statements loaded whole are returned as
// they are, apart from the bars that separate columns, which become commas.
QString sentenciaPagina(const QString& listaExpandida, const PaginaSql& p) {
    if (contiene(p.sql, QStringLiteral("exec ")) || seCargaEntera(p.sql)) {
        QString s = p.sql;
        s.replace(QLatin1Char('|'), QLatin1Char(','));
        return s;
    }
    // The values that tell where the last row of the page stands, after the
    // columns the grid shows.
    QString valores;
    const std::vector<TerminoOrden> terminos = terminosPagina(p);
    // With the order Nombre and the key ID this adds ", Nombre AS QvPagina1, ID AS QvPagina2". The
    // numbers follow the order of terminosPagina, the same order condicionDesde expects for its
    // literals.
    for (size_t i = 0; i < terminos.size(); ++i)
        valores += QStringLiteral(", ") + terminos[i].expresion + QStringLiteral(" AS ") + nombreTerminoPagina(int(i));
    // The condition holds values as read: it goes in after the "|" are made ",".
    static const QString kDesde = QStringLiteral("\uE000desde\uE000");
    // A marker travels through the replacement in place of the condition. Otherwise a value 'A|B'
    // in it would turn into 'A,B' and the page would start at another row. Its private-use
    // characters keep it apart from ordinary statement text.
    PaginaSql sinDesde = p;
    if (!p.desde.isEmpty())
        sinDesde.desde = kDesde;
    // The filter and the order are repeated outside, because a derived table does not guarantee
    // the order of its rows to the outer query.
    QString s = QStringLiteral("SELECT ") + QStringLiteral(" ") + listaExpandida + valores + QStringLiteral(" ") +
                ArmarSqlPagina(sinDesde) + QStringLiteral(" ") + p.sqlWhere + QStringLiteral(" ") +
                ordenTotal(p.orderBy, claveDe(p));
    s.replace(QLatin1Char('|'), QLatin1Char(','));
    if (!p.desde.isEmpty())
        s.replace(kDesde, p.desde);
    return s;
}

// Gives the new ORDER BY text for the chosen state: 3 keeps the current one, 0 takes the one in
// the statement, 1 and 2 use the column in expresion.
QString ArmarOrden(const Orden& o) {
    if (o.ordenSent == 3)
        return o.orderBy;
    if (o.ordenSent == 0) {
        if (!contiene(o.sql, QStringLiteral("Order by")))
            return {};
        const int i = posicion(o.sql, QStringLiteral(" Order by"));
        // "Order by" without a blank before it: the text is kept as it was.
        return i < 0 ? o.orderBy : o.sql.mid(i);
    }
    const QString& e = o.expresion;
    const QString d = o.ordenSent == 1 ? QStringLiteral(" Asc ") : QStringLiteral(" Desc ");
    // order 1 replaces the whole order. Any other value adds the column to what is there, unless
    // nothing is.
    if (o.order == 1 || o.orderBy.trimmed().isEmpty())
        return QStringLiteral(" Order by ") + e + d;
    QString ob = o.orderBy;
    // Takes out the column's earlier term, so that it appears once, at the end, with its new
    // direction. For each direction the forms with a comma come first, or the comma would be left
    // behind. Adding A descending to " Order by A Asc , B Desc " gives " Order by  B Desc , A Desc
    // ".
    for (const QString& quita : {e + QStringLiteral(" Asc ,"), QStringLiteral(", ") + e + QStringLiteral(" Asc "),
                                 QStringLiteral(", ") + e + QStringLiteral(" Asc"), QStringLiteral(" ") + e + QStringLiteral(" Asc "),
                                 QStringLiteral(" ") + e + QStringLiteral(" Asc"), e + QStringLiteral(" Desc ,"),
                                 QStringLiteral(", ") + e + QStringLiteral(" Desc "), QStringLiteral(", ") + e + QStringLiteral(" Desc"),
                                 QStringLiteral(" ") + e + QStringLiteral(" Desc "), QStringLiteral(" ") + e + QStringLiteral(" Desc")})
        ob = reemplaza(ob, quita, QString());
    // When the removed term was the only one, just "Order by" remains and the column follows
    // without a comma.
    const bool soloOrderBy = ob.trimmed().compare(QStringLiteral("Order by"), Qt::CaseInsensitive) == 0;
    return ob + (soloOrderBy ? QStringLiteral(" ") : QStringLiteral(", ")) + e + d;
}

// Words the order for the user: "Order by [Descripcion] desc, a.IDARTICULO" becomes "Descripcion
// descendente, IDARTICULO ascendente". A term without a direction is ascending, as in SQL.
QString textoOrden(const QString& orderBy) {
    QString resto = orderBy.trimmed();
    static const QString kOrderBy = QStringLiteral("Order by");
    if (resto.startsWith(kOrderBy, Qt::CaseInsensitive))
        resto = resto.mid(kOrderBy.size());
    QStringList partes;
    for (QString termino : resto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        termino = termino.simplified();
        if (termino.isEmpty())
            continue;
        QString sentido = QStringLiteral("ascendente");
        const qsizetype blanco = termino.lastIndexOf(QLatin1Char(' '));
        if (blanco > 0) {
            const QString ultima = termino.mid(blanco + 1);
            if (ultima.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
                sentido = QStringLiteral("descendente");
            if (ultima.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0
                || ultima.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0)
                termino = termino.left(blanco).trimmed();
        }
        // "[Descripcion]" and "a.IDARTICULO" are shown by the column's name.
        termino.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        // A term that still contains a blank is more than a plain name, and its dots are left
        // alone.
        if (const qsizetype punto = termino.lastIndexOf(QLatin1Char('.')); punto >= 0 && !termino.contains(QLatin1Char(' ')))
            termino = termino.mid(punto + 1);
        partes << termino + QLatin1Char(' ') + sentido;
    }
    return partes.join(QStringLiteral(", "));
}

// The statement whose rows are counted once a search filter applies. The ORDER BY has to go,
// because the filter is added at the end: "SELECT A FROM T WHERE X=1 ORDER BY A" with "B=2" gives
// "SELECT A FROM T WHERE X=1  and B=2". Without a filter the statement is returned untouched.
QString sqlConteo(const QString& sql, const QString& listaExpandida, const QString& filtro) {
    if (filtro.isEmpty())
        return sql;
    QString q;
    const int ob = posicion(sql, QStringLiteral("Order by"));
    if (ob >= 0) {
        q = sql.left(ob);
    } else {
        const int f = posicion(sql, QStringLiteral(" FROM"));
        q = QStringLiteral("SELECT ") + listaExpandida + (f >= 0 ? sql.mid(f) : QString());
    }
    q += contiene(sql, QStringLiteral("Where")) ? QStringLiteral(" and ") + filtro : QStringLiteral(" where ") + filtro;
    q.replace(QLatin1Char('|'), QLatin1Char(','));
    return q;
}

// Wraps a query so that the server counts its rows instead of sending them. An empty result means
// that the text cannot be wrapped, as it is a procedure call or does not begin with SELECT.
QString sqlCuentaFilas(const QString& q) {
    const QString t = q.trimmed();
    if (!t.startsWith(QStringLiteral("SELECT "), Qt::CaseInsensitive) || contiene(t, QStringLiteral("exec ")))
        return {};
    // A trailing ORDER BY at the outer level is not allowed in a derived
    // table; it does not change the count.
    QString cuerpo = t;
    const int ob = int(cuerpo.lastIndexOf(QStringLiteral("order by"), -1, Qt::CaseInsensitive));
    // A closing parenthesis or a quote after the last ORDER BY suggests that it belongs to a
    // subquery or a literal, so it stays. In "SELECT * FROM (SELECT TOP 5 * FROM T ORDER BY A) X"
    // nothing is cut.
    if (ob > 0 && cuerpo.indexOf(QLatin1Char(')'), ob) < 0 && cuerpo.indexOf(QLatin1Char('\''), ob) < 0)
        cuerpo = cuerpo.left(ob);
    return QStringLiteral("SELECT COUNT(*) AS Total FROM (") + cuerpo + QStringLiteral(") AS Conteo");
}

// Rounds up: 101 rows at 50 per page give 150 / 50 = 3 pages, and 100 rows give 149 / 50 = 2. No
// rows, or a page size of 0 or less, still count as one page.
qint32 cantidadPaginas(qint64 filas, qint64 pageSize) {
    if (filas <= 0 || pageSize <= 0)
        return 1;
    const qint64 n = (filas + pageSize - 1) / pageSize;
    return n > std::numeric_limits<qint32>::max() ? std::numeric_limits<qint32>::max() : qint32(n);
}

QString textoIgual(const QString& t) {
    QString r = t;
    return r.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// Makes typed text match literally inside LIKE. Quotes are doubled and the wildcards %, _ and [
// are put in brackets: "50%_a" becomes "50[%][_]a".
QString textoLike(const QString& t) {
    QString r;
    r.reserve(t.size() + 8);
    for (const QChar c : t) {
        if (c == QLatin1Char('\''))
            r += QStringLiteral("''");
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            r += QLatin1Char('[') + c + QLatin1Char(']');
        else
            r += c;
    }
    return r;
}

// Finds the text anywhere in the column. The conversion to text lets numeric columns be searched
// in the same way.
static QString pruebaLike(const QString& expresion, const QString& texto) {
    return QStringLiteral(" CONVERT(NVARCHAR,") + expresion + QStringLiteral(") LIKE '%") + textoLike(texto) +
           QStringLiteral("%'");
}

static QString pruebaFecha(const QString& expresion, const QString& texto) {
    // A date reaches the statement as the database object's date literal,
    // read the same by every server whatever the workstation's format.
    if (const std::optional<vb::Date> f = db::readDateText(texto.trimmed()))
        return QStringLiteral(" ") + expresion + QStringLiteral(" = ") + db::sqlDateLiteral(*f);
    // Text that does not read as a date is compared as a quoted literal, with its quotes doubled.
    return QStringLiteral(" ") + expresion + QStringLiteral(" = '") + textoIgual(texto) + QStringLiteral("'");
}

// One test per column, joined with or. Date columns take part only when the text is a date:
// searching "sol" over Nombre and a date column tests Nombre alone.
QString clausulaTodos(const std::vector<ColumnaBusqueda>& columnas, const QString& texto, bool esFecha,
                      const std::vector<Equivalencia>& eq) {
    QString c = QStringLiteral(" (");
    bool primera = true;
    for (const ColumnaBusqueda& col : columnas) {
        const QString e = EquiCampo(eq, QStringLiteral("[") + col.titulo + QStringLiteral("]"), false);
        QString parte;
        if (col.fecha) {
            if (!esFecha)
                continue;
            parte = pruebaFecha(e, texto);
        } else {
            parte = pruebaLike(e, texto);
        }
        c += (primera ? QString() : QStringLiteral(" or ")) + parte;
        primera = false;
    }
    if (primera)
        return {};   // no column can hold the text: no clause at all
    // The parentheses keep the or tests together when sumaFiltro joins them to other conditions,
    // since and binds more tightly.
    return c + QStringLiteral(") ");
}

QString clausulaCampo(const ColumnaBusqueda& columna, const QString& texto, const std::vector<Equivalencia>& eq) {
    const QString e = EquiCampo(eq, QStringLiteral("[") + columna.titulo + QStringLiteral("]"), false);
    return columna.fecha ? pruebaFecha(e, texto) : pruebaLike(e, texto);
}

// The first condition stands alone and later ones are joined with and, so a row has to meet every
// search made so far.
QString sumaFiltro(const QString& filtro, const QString& clausula) {
    return filtro + (filtro.trimmed().isEmpty() ? QString() : QStringLiteral(" and ")) + clausula;
}

} // namespace grid
