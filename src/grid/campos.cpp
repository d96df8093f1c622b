/*
 * Turns the text of a SELECT and its fields into the bracketed column lists that a page is read
 * with. Equias cuts the alias pairs out of the statement, and EquiCampo and ExpandirAlias search
 * them to swap an alias for its expression. sqlCampos gives the query whose fields feed
 * CargarCampos, listasEleccion builds the lists of a column choice, and listaParaPagina puts
 * whichever list applies into its sending form. The functions share no state, but they find items
 * by searching text, so brackets, commas and the blanks after them must keep their form.
 */
#include "grid/campos.h"

#include "grid/sentencias.h"

namespace grid {

namespace {

// A text with "[" anywhere in it comes back untouched, so a bracketed name is not wrapped twice.
// Any other is trimmed first: " Doble " becomes "[Doble]".
QString entreCorchetes(QString t) {
    if (!t.contains(QLatin1Char('[')))
        t = QStringLiteral("[") + t.trimmed() + QStringLiteral("]");
    return t;
}

QString sinBlancos(QString t) {
    return t.remove(QLatin1Char(' ')).trimmed();
}

} // namespace

// Each turn finds an " as ", reads the alias to its right and the expression to its left, and
// takes the pair out of the working copy so that the next turn meets the next one. "SELECT Cant*2
// as Doble, Nombre as N FROM T" gives [Cant*2] with [Doble], then [Nombre] with [N].
std::vector<Equivalencia> Equias(const QString& sql) {
    std::vector<Equivalencia> eq;
    QString c = sql;
    for (;;) {
        const int pos = posicion(c, QStringLiteral(" as "));
        if (pos < 0)
            break;
        // The alias: bracketed, or up to a comma before the first blank, or
        // up to the first blank; an alias that ends the text runs to its end.
        const QString a = c.mid(pos + 4).trimmed();
        QString alias;
        if (a.startsWith(QLatin1Char('['))) {
            const int cierre = int(a.indexOf(QLatin1Char(']')));
            alias = cierre < 0 ? a : a.left(cierre + 1);
        } else {
            // In "Doble, Nombre as N" the comma at 5 comes before the blank at 6, so the alias is
            // "Doble". In "N FROM T" there is no comma and the blank at 1 ends it.
            const int coma = int(a.indexOf(QLatin1Char(',')));
            const int blanco = int(a.indexOf(QLatin1Char(' ')));
            if (coma >= 0 && (blanco < 0 || coma < blanco))
                alias = a.left(coma);
            else
                alias = blanco < 0 ? a : a.left(blanco);
        }
        // Kept as found, before any brackets are added, because the pair is searched for below in
        // the statement's own wording.
        const QString a0 = alias;
        alias.remove(QLatin1Char(','));
        alias = entreCorchetes(alias);

        // The expression: the bracketed name that ends it, or what follows
        // its last comma (when after its last blank) or its last blank.
        const QString e = c.left(pos + 1).trimmed();
        QString expresion;
        // Only the last bracketed name is taken: "t.[Nombre]" gives "[Nombre]", without its
        // qualifier.
        if (e.endsWith(QLatin1Char(']'))) {
            const int abre = int(e.lastIndexOf(QLatin1Char('[')));
            expresion = abre < 0 ? e : e.mid(abre);
        } else {
            // Both are -1 when the text has neither, and mid(0) then takes it whole. In "SELECT
            // A,B" the comma at 8 lies after the blank at 6, so the expression is "B".
            const int blanco = int(e.lastIndexOf(QLatin1Char(' ')));
            const int coma = int(e.lastIndexOf(QLatin1Char(',')));
            expresion = coma > blanco ? e.mid(coma + 1) : e.mid(blanco + 1);
        }
        const QString e0 = expresion;
        expresion.remove(QLatin1Char(',')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        expresion = entreCorchetes(expresion);

        eq.push_back({expresion, alias});

        const QString par = e0 + QStringLiteral(" as ") + a0;
        const QString antes = c;
        c = reemplaza(c, par, QStringLiteral(" "));
        // The pair as found is not in the text (extra blanks around "as"):
        // go on after this " as " so that the parse always ends.
        if (c == antes)
            c = c.mid(pos + 4);
    }
    // The closing empty record means the result is never empty; a statement without aliases gives
    // this record alone.
    eq.push_back({});
    return eq;
}

// The first match wins. Looking up by expression compares brackets and blanks too, so `campo` must
// be written as Equias stored it.
QString EquiCampo(const std::vector<Equivalencia>& eq, const QString& campo, bool equivalencia) {
    const QString buscado = sinBlancos(campo);
    for (const Equivalencia& r : eq) {
        if (equivalencia) {
            if (r.Expresion.compare(campo, Qt::CaseInsensitive) == 0)
                return r.Alias;
        } else if (sinBlancos(r.Alias).compare(buscado, Qt::CaseInsensitive) == 0) {
            return r.Expresion;
        }
    }
    return campo;
}

// Works through a copy of the list and edits the result beside it. With the pair [Cant*2] and
// [Doble], "[Id], [Doble]" becomes "[Id], [Cant*2] as [Doble]". Only a comma with a blank after it
// separates items here.
QString ExpandirAlias(const std::vector<Equivalencia>& eq, const QString& lista) {
    QString resultado = lista;
    QString trabajo = QString(lista).replace(QStringLiteral(", "), QStringLiteral("|")) + QStringLiteral("|");
    while (!trabajo.trimmed().isEmpty()) {
        const int barra = int(trabajo.indexOf(QLatin1Char('|')));
        const QString item = barra < 0 ? trabajo : trabajo.left(barra);
        trabajo = barra < 0 ? QString() : trabajo.mid(barra + 1);
        if (item.isEmpty())
            continue;
        const QString r = EquiCampo(eq, item, false);
        // EquiCampo hands back the item itself when no pair matches, so an equal text means there
        // is nothing to expand.
        if (r.compare(item, Qt::CaseInsensitive) != 0)
            resultado = reemplaza(resultado, item, r + QStringLiteral(" as ") + item);
    }
    return resultado;
}

QString sqlCampos(const QString& sql, bool conEleccion) {
    if (contiene(sql, QStringLiteral("exec ")))
        return sql;
    // Without a choice, a statement with its own TOP keeps its ORDER BY too. Under a choice it
    // goes on, and the ORDER BY is cut below.
    if (!conEleccion && contiene(sql, QStringLiteral("SELECT TOP")))
        return sql;
    const int ob = posicion(sql, QStringLiteral("Order by"));
    // Without ORDER BY the one-row form is taken as well, so that learning
    // the fields never reads the whole result (a DISTINCT list would not
    // take TOP in that place and is left as it is).
    if (ob < 0 && contiene(sql, QStringLiteral("DISTINCT")))
        return sql;
    const QString cuerpo = ob >= 0 ? sql.left(ob) : sql;
    if (contiene(cuerpo, QStringLiteral("SELECT TOP")))
        return cuerpo;
    // "SELECT A FROM T Order by A" ends here as "SELECT TOP 1 A FROM T "; the order does not
    // matter for learning names and types.
    return reemplaza(cuerpo, QStringLiteral("SELECT"), QStringLiteral("SELECT TOP 1"));
}

// Builds all the lists in one pass over the fields, in statement order. Without a choice dates and
// amounts are converted, date positions are noted and the fields fill the search list; under a
// choice only dates are converted and the search list comes from listaCamposSel.
ListasCampos CargarCampos(const EntradaCampos& e) {
    ListasCampos r;
    r.columnasFecha = e.columnasFecha;
    r.filtro << QStringLiteral("Todos");
    const QString clave = e.primaryKey.isEmpty() ? QStringLiteral("ID") : e.primaryKey;
    const QString estilo = QString::number(e.formatDate);
    auto aLista = [&](const QString& nombre, bool sinBlanco) {
        r.listaCampos += (r.listaCampos.isEmpty() ? QStringLiteral("[")
                                                  : (sinBlanco ? QStringLiteral(",[") : QStringLiteral(", ["))) +
                         nombre + QStringLiteral("]");
    };
    auto plano = [&](const QString& nombre) {
        r.campos += (r.campos.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + nombre + QStringLiteral("]");
    };

    if (!e.conEleccion) {
        int i = 0;
        for (const CampoSql& f : e.campos) {
            // Counted before the long fields are skipped, so the position is the one in the
            // statement. With Id, a long binary Foto and Fecha, the date is noted as "|2|".
            const int pos = i++;
            if (f.tipo == adLongVarWChar || f.tipo == adLongVarBinary)
                continue;
            r.filtro << f.nombre;
            if (f.tipo == adDBTimeStamp) {
                r.columnasFecha += QStringLiteral("|") + QString::number(pos) + QStringLiteral("|");
                aLista(f.nombre, true);
                r.campos += (r.campos.isEmpty() ? QStringLiteral(" CONVERT(NVARCHAR,[")
                                                : QStringLiteral(", CONVERT(NVARCHAR,[")) +
                            f.nombre + QStringLiteral("],") + estilo + QStringLiteral(") AS [") + f.nombre +
                            QStringLiteral("]");
            } else if (f.tipo == adNumeric || f.tipo == adCurrency) {
                aLista(f.nombre, true);
                // An amount that the statement itself names with AS goes in by its plain name,
                // without a conversion.
                if (contiene(e.sqlCampos, QStringLiteral(" AS ") + f.nombre) ||
                    contiene(e.sqlCampos, QStringLiteral(" AS [") + f.nombre + QStringLiteral("]"))) {
                    plano(f.nombre);
                } else {
                    // The escape takes exactly four hex digits, so the last 2 is the scale. The
                    // character stands in for the comma of decimal(14,2) until listaParaPagina has
                    // changed the separating commas.
                    r.campos += (r.campos.isEmpty() ? QStringLiteral(" CONVERT(decimal(14\u00e22),[")
                                                    : QStringLiteral(", CONVERT(Decimal(14\u00e22),[")) +
                                f.nombre + QStringLiteral("]) AS [") + f.nombre + QStringLiteral("]");
                }
            } else {
                aLista(f.nombre, false);
                plano(f.nombre);
            }
        }
        // The test is for the literal name ID, whatever primaryKey says. The key is added without
        // brackets, and to `campos` only when its bracketed form is not there yet.
        if (!contiene(r.listaCampos, QStringLiteral("[ID],")) && !contiene(r.listaCampos, QStringLiteral(", [ID]"))) {
            r.listaCampos += (r.listaCampos.isEmpty() ? QString() : QStringLiteral(", ")) + clave;
            if (!contiene(r.campos, QStringLiteral("[") + e.primaryKey + QStringLiteral("]")))
                r.campos += (r.campos.isEmpty() ? QString() : QStringLiteral(", ")) + clave;
        }
        return r;
    }

    for (const CampoSql& f : e.campos) {
        if (f.tipo == adLongVarWChar || f.tipo == adLongVarBinary)
            continue;
        if (f.tipo == adDBTimeStamp) {
            aLista(f.nombre, true);
            r.campos += (r.campos.isEmpty() ? QStringLiteral("convert(nvarchar,[") : QStringLiteral(",convert(nvarchar,[")) +
                        f.nombre + QStringLiteral("],") + estilo + QStringLiteral(") as [") + f.nombre +
                        QStringLiteral("]");
        } else {
            aLista(f.nombre, false);
            plano(f.nombre);
        }
    }
    if (!contiene(r.listaCampos, QStringLiteral("[ID],"))) {
        r.campos += (r.campos.isEmpty() ? QString() : QStringLiteral(", ")) + clave;
        r.listaCampos += (r.listaCampos.isEmpty() ? QString() : QStringLiteral(", ")) + clave;
    }
    if (!e.listaCamposSel.isEmpty()) {
        for (QString item : e.listaCamposSel.split(QStringLiteral(", ")))
            r.filtro << item.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        r.filtro.removeLast();   // the key the chooser appends
    }
    return r;
}

// Changes the list it is given as well as returning it. A non-empty choice wins, and `campos` is
// then left alone.
QString listaParaPagina(QString& camposSel, QString& campos) {
    if (!camposSel.isEmpty()) {
        camposSel.replace(QLatin1Char(','), QLatin1Char('|'));
        return camposSel;
    }
    campos = reemplaza(campos, QStringLiteral("Decimal(10,2)"), QStringLiteral("Decimal(14\u00e22)"));
    // This must come before the placeholder is turned back, or the comma inside the decimal type
    // would become "|" as well.
    campos.replace(QLatin1Char(','), QLatin1Char('|'));
    campos.replace(QChar(0x00e2), QLatin1Char(','));
    return campos;
}

// With Nombre, a date Fecha, a last field and formatDate 103, camposSel becomes "[Nombre],
// CONVERT(NVARCHAR,[Fecha],103) AS [Fecha], ID" and listaCamposSel "[Nombre],[Fecha], ID".
EleccionAplicada listasEleccion(const std::vector<CampoSql>& campos, const QString& primaryKey, int formatDate) {
    EleccionAplicada r;
    // Written as i + 1 because size() is unsigned and size() - 1 would wrap round on an empty
    // list. With no field or just one, the lists hold the key alone.
    for (size_t i = 0; i + 1 < campos.size(); ++i) {
        const QString& n = campos[i].nombre;
        const bool primero = r.camposSel.isEmpty();
        if (campos[i].tipo == adDBTimeStamp) {
            r.listaCamposSel += (primero ? QStringLiteral("[") : QStringLiteral(",[")) + n + QStringLiteral("]");
            r.camposSel += (primero ? QStringLiteral(" CONVERT(NVARCHAR,[") : QStringLiteral(", CONVERT(NVARCHAR,[")) + n +
                           QStringLiteral("],") + QString::number(formatDate) + QStringLiteral(") AS [") + n +
                           QStringLiteral("]");
        } else {
            r.listaCamposSel += (primero ? QStringLiteral("[") : QStringLiteral(", [")) + n + QStringLiteral("]");
            r.camposSel += (primero ? QStringLiteral("[") : QStringLiteral(", [")) + n + QStringLiteral("]");
        }
    }
    const QString k = primaryKey.isEmpty() ? QStringLiteral("ID") : primaryKey;
    r.camposSel += (r.camposSel.isEmpty() ? QString() : QStringLiteral(", ")) + k;
    r.listaCamposSel += (r.listaCamposSel.isEmpty() ? QString() : QStringLiteral(", ")) + k;
    return r;
}

} // namespace grid
