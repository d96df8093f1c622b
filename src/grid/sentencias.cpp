#include "grid/sentencias.h"

#include "db/quoting.h"
#include "grid/campos.h"

#include <QStringList>

#include <limits>

namespace grid {

bool contiene(const QString& texto, const QString& buscado) {
    return texto.contains(buscado, Qt::CaseInsensitive);
}

int posicion(const QString& texto, const QString& buscado, int desde) {
    return int(texto.indexOf(buscado, desde, Qt::CaseInsensitive));
}

QString reemplaza(QString texto, const QString& buscado, const QString& poner) {
    if (buscado.isEmpty())
        return texto;
    return texto.replace(buscado, poner, Qt::CaseInsensitive);
}

QString ArmarWhere(const QString& sql, const QString& filtro) {
    const int w = posicion(sql, QStringLiteral("WHERE"));
    if (w >= 0) {
        const int o = posicion(sql, QStringLiteral("ORDER BY"));
        const QString p = (o > w) ? sql.mid(w, o - w) : sql.mid(w);
        return filtro.isEmpty() ? p : p + QStringLiteral(" AND ") + filtro;
    }
    return filtro.isEmpty() ? QString() : QStringLiteral(" where ") + filtro;
}

QString tablaPagina(const QString& sql) {
    const int f = posicion(sql, QStringLiteral("FROM "));
    if (f < 0)
        return {};
    const QString resto = sql.mid(f + 5);
    const int b = int(resto.indexOf(QLatin1Char(' ')));
    return (b < 0 ? resto : resto.left(b)).trimmed();
}

static bool seCargaEntera(const QString& sql) {
    return contiene(sql, QStringLiteral(" join ")) || contiene(sql, QStringLiteral(" group by "));
}

QString ArmarSqlPagina(const PaginaSql& p) {
    if (seCargaEntera(p.sql))
        return {};
    const QString t = tablaPagina(p.sql);
    const QString k = p.clave.isEmpty() ? QStringLiteral("ID") : p.clave;
    const QString n = QString::number(p.pageSize);
    const QString o = QString::number(p.pageSize * (p.pagina - 1));
    const QString& w = p.sqlWhere;
    const QString& b = p.orderBy;
    const QString& f = p.filtro;

    QString r = reemplaza(w, QStringLiteral("where "), QString());
    if (!f.trimmed().isEmpty()) {
        r = reemplaza(r, QStringLiteral(" and ") + f, QString());
        r = reemplaza(r, f, QString());
    }

    QString s;
    if (p.oracle) {
        const QString x = w.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        s = QStringLiteral(" FROM (SELECT *  FROM ") + t + QStringLiteral(" WHERE ROWNUM<=") + n +
            QStringLiteral(" AND ") + k + QStringLiteral(" NOT IN (SELECT ") + k + QStringLiteral(" FROM ") + t +
            QStringLiteral(" ") + w + x + QStringLiteral(" ROWNUM<=") + o + QStringLiteral(" ") + b +
            QStringLiteral(") ");
    } else {
        s = QStringLiteral(" FROM (SELECT TOP ") + n + QStringLiteral(" *  FROM ") + t + QStringLiteral(" WHERE ") +
            k + QStringLiteral(" NOT IN (SELECT TOP ") + o + QStringLiteral(" ") + k + QStringLiteral(" FROM ") + t +
            QStringLiteral(" ") + w + QStringLiteral(" ") + b + QStringLiteral(") ");
    }
    if (p.find != 1 && !f.isEmpty())
        s += QStringLiteral(" and ") + f;
    if (!r.trimmed().isEmpty())
        s += QStringLiteral(" and ") + r;
    s += QStringLiteral(" ") + b + (p.oracle ? QStringLiteral(")  Paginacion ") : QStringLiteral(") AS Paginacion "));
    return s;
}

QString sentenciaPagina(const QString& listaExpandida, const PaginaSql& p) {
    QString s = QStringLiteral("SELECT ") + QStringLiteral(" ") + listaExpandida + QStringLiteral(" ") +
                ArmarSqlPagina(p) + QStringLiteral(" ") + p.sqlWhere + QStringLiteral(" ") + p.orderBy;
    if (contiene(p.sql, QStringLiteral("exec ")) || seCargaEntera(p.sql))
        s = p.sql;
    s.replace(QLatin1Char('|'), QLatin1Char(','));
    return s;
}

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
    if (o.order == 1 || o.orderBy.trimmed().isEmpty())
        return QStringLiteral(" Order by ") + e + d;
    QString ob = o.orderBy;
    for (const QString& quita : {e + QStringLiteral(" Asc ,"), QStringLiteral(", ") + e + QStringLiteral(" Asc "),
                                 QStringLiteral(", ") + e + QStringLiteral(" Asc"), QStringLiteral(" ") + e + QStringLiteral(" Asc "),
                                 QStringLiteral(" ") + e + QStringLiteral(" Asc"), e + QStringLiteral(" Desc ,"),
                                 QStringLiteral(", ") + e + QStringLiteral(" Desc "), QStringLiteral(", ") + e + QStringLiteral(" Desc"),
                                 QStringLiteral(" ") + e + QStringLiteral(" Desc "), QStringLiteral(" ") + e + QStringLiteral(" Desc")})
        ob = reemplaza(ob, quita, QString());
    const bool soloOrderBy = ob.trimmed().compare(QStringLiteral("Order by"), Qt::CaseInsensitive) == 0;
    return ob + (soloOrderBy ? QStringLiteral(" ") : QStringLiteral(", ")) + e + d;
}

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
        if (const qsizetype punto = termino.lastIndexOf(QLatin1Char('.')); punto >= 0 && !termino.contains(QLatin1Char(' ')))
            termino = termino.mid(punto + 1);
        partes << termino + QLatin1Char(' ') + sentido;
    }
    return partes.join(QStringLiteral(", "));
}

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

QString sqlCuentaFilas(const QString& q) {
    const QString t = q.trimmed();
    if (!t.startsWith(QStringLiteral("SELECT "), Qt::CaseInsensitive) || contiene(t, QStringLiteral("exec ")))
        return {};
    // A trailing ORDER BY at the outer level is not allowed in a derived
    // table; it does not change the count.
    QString cuerpo = t;
    const int ob = int(cuerpo.lastIndexOf(QStringLiteral("order by"), -1, Qt::CaseInsensitive));
    if (ob > 0 && cuerpo.indexOf(QLatin1Char(')'), ob) < 0 && cuerpo.indexOf(QLatin1Char('\''), ob) < 0)
        cuerpo = cuerpo.left(ob);
    return QStringLiteral("SELECT COUNT(*) AS Total FROM (") + cuerpo + QStringLiteral(") AS Conteo");
}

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

static QString pruebaLike(const QString& expresion, const QString& texto) {
    return QStringLiteral(" CONVERT(NVARCHAR,") + expresion + QStringLiteral(") LIKE '%") + textoLike(texto) +
           QStringLiteral("%'");
}

static QString pruebaFecha(const QString& expresion, const QString& texto) {
    // A date reaches the statement as the database object's date literal,
    // read the same by every server whatever the workstation's format.
    if (const std::optional<vb::Date> f = db::readDateText(texto.trimmed()))
        return QStringLiteral(" ") + expresion + QStringLiteral(" = ") + db::sqlDateLiteral(*f);
    return QStringLiteral(" ") + expresion + QStringLiteral(" = '") + textoIgual(texto) + QStringLiteral("'");
}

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
    return c + QStringLiteral(") ");
}

QString clausulaCampo(const ColumnaBusqueda& columna, const QString& texto, const std::vector<Equivalencia>& eq) {
    const QString e = EquiCampo(eq, QStringLiteral("[") + columna.titulo + QStringLiteral("]"), false);
    return columna.fecha ? pruebaFecha(e, texto) : pruebaLike(e, texto);
}

QString sumaFiltro(const QString& filtro, const QString& clausula) {
    return filtro + (filtro.trimmed().isEmpty() ? QString() : QStringLiteral(" and ")) + clausula;
}

} // namespace grid
