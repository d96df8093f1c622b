/*
 * Builds the WHERE text of the article export and decides whether a given text may be used. Both
 * jobs rest on one scan that replaces quoted literals with "?", so later tests see only the
 * structure and never a code's contents. The check tries the built form before it looks at the
 * user's role, and the looser single-condition test is reached only by administrators. The builder
 * and the built-form pattern depend on each other: text from the one has to match the other, or
 * users who are not administrators are refused their own filter. No state is kept between calls.
 */
#include "exchange/filtro.h"

#include <QRegularExpression>

namespace exchange {

namespace {

// The text outside its literals, each literal replaced by "?"; `cerrado`
// turns false when a literal is left open.
QString fueraDeLiterales(const QString& texto, bool& cerrado) {
    QString fuera;
    fuera.reserve(texto.size());
    cerrado = true;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] != QLatin1Char('\'')) {
            fuera += texto[i];
            continue;
        }
        qsizetype j = i + 1;
        for (;; ++j) {
            if (j >= texto.size()) {
                cerrado = false;
                return fuera;
            }
            if (texto[j] == QLatin1Char('\'')) {
                // A doubled quote is a quote inside the literal, so the scan goes on: 'O''HIGGINS'
                // becomes a single "?", not two.
                if (j + 1 < texto.size() && texto[j + 1] == QLatin1Char('\'')) {
                    ++j;
                    continue;
                }
                break;
            }
        }
        fuera += QLatin1Char('?');
        i = j;
    }
    return fuera;
}

// Expects text already stripped of literals, so a ';' or a parenthesis inside a quoted value does
// not count. Double quotes and '[' are refused too, because the literal scan knows only single
// quotes.
bool esUnaCondicion(const QString& fuera) {
    if (fuera.contains(QLatin1Char(';')) || fuera.contains(QLatin1String("--")) || fuera.contains(QLatin1String("/*")) ||
        fuera.contains(QLatin1String("*/")) || fuera.contains(QLatin1Char('"')) || fuera.contains(QLatin1Char('[')))
        return false;
    int profundidad = 0;
    for (const QChar c : fuera) {
        // The depth may not drop below zero even when the totals match: "A=1) OR (B=2" has one of
        // each but is refused at its first ')'.
        if (c == QLatin1Char('('))
            ++profundidad;
        else if (c == QLatin1Char(')') && --profundidad < 0)
            return false;
    }
    static const QRegularExpression where(QStringLiteral("^\\s*WHERE\\s"), QRegularExpression::CaseInsensitiveOption);
    return profundidad == 0 && where.match(fuera).hasMatch();
}

// Whether the text (outside its literals) has the form filtroDesdeCarga
// gives to the load-filter dialog's conditions.
bool esFiltroArmado(QString fuera) {
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    static const QRegularExpression signos(QStringLiteral(" ?([(),]) ?"));
    fuera = fuera.toUpper().replace(blancos, QStringLiteral(" ")).trimmed();
    // Dropping these blanks lets one pattern cover every spacing: "IN ( ?, ? ) AND" becomes
    // "IN(?,?)AND", which is why the blank before AND is optional below.
    fuera.replace(signos, QStringLiteral("\\1"));
    // Blanks next to parentheses and commas are gone by now.
    static const QRegularExpression forma(
        QStringLiteral("^WHERE ?(((LTRIM\\(\\w+\\)|\\w+) ?IN\\(\\?(,\\?)*\\)|\\(?ENCOMODATO = 0 OR ENCOMODATO IS "
                       "NULL\\)?) ?AND ?)*SUSPENDIDO=0 AND NOT CODIGOBARRA IS NULL AND CODIGOBARRA<>\\?$"));
    return forma.match(fuera).hasMatch();
}

// Whether the condition holds an OR outside parentheses and literals.
bool tieneOrFuera(const QString& condicion) {
    bool cerrado = false;
    const QString fuera = fueraDeLiterales(condicion, cerrado);
    static const QRegularExpression o(QStringLiteral("\\bOR\\b"), QRegularExpression::CaseInsensitiveOption);
    int profundidad = 0;
    QString nivelCero;
    // Only text at depth zero is collected, so "A=1 AND (B=2 OR C=3)" leaves "A=1 AND " and gives
    // false.
    for (const QChar c : fuera) {
        if (c == QLatin1Char('('))
            ++profundidad;
        else if (c == QLatin1Char(')'))
            --profundidad;
        else if (profundidad == 0)
            nivelCero += c;
    }
    return o.match(nivelCero).hasMatch();
}

} // namespace

QString filtroDesdeCarga(const QString& whereDialogo) {
    static const QRegularExpression y(QStringLiteral(" and "), QRegularExpression::CaseInsensitiveOption);
    QString r = whereDialogo;
    r.replace(y, QStringLiteral(" AND \r\n"));
    // Capitals come before the search, so "where" is found in any case; quoted codes are
    // capitalised as well.
    r = r.toUpper();
    const qsizetype where = r.indexOf(QLatin1String("WHERE"));
    if (where < 0)
        return QString::fromLatin1(kFiltroExportacionDefecto);
    // The standard conditions are joined with AND: a lone "a OR b" of the
    // dialog is grouped first, or they would restrict only its second half.
    const qsizetype desde = where + 5;
    if (tieneOrFuera(r.mid(desde)))
        r = r.left(desde) + QStringLiteral(" (") + r.mid(desde) + QStringLiteral(")");
    // The closing pattern in esFiltroArmado spells out this same tail, so a change here needs the
    // same change there.
    return r + QStringLiteral("\r\n AND SUSPENDIDO=0 AND NOT CODIGOBARRA IS NULL AND CODIGOBARRA<>''");
}

RevisionFiltro revisaFiltroExportacion(const QString& txtWhere, bool esAdministrador) {
    if (txtWhere.trimmed().isEmpty())
        return RevisionFiltro::Valido;
    bool cerrado = false;
    const QString fuera = fueraDeLiterales(txtWhere, cerrado);
    // With an open literal the stripped text stops at that quote, so the form is judged only when
    // all literals are closed.
    if (cerrado && esFiltroArmado(fuera))
        return RevisionFiltro::Valido;
    if (!esAdministrador)
        return RevisionFiltro::SoloAdministrador;
    return cerrado && esUnaCondicion(fuera) ? RevisionFiltro::Valido : RevisionFiltro::NoEsUnaCondicion;
}

QString mensajeFiltroExportacion(RevisionFiltro r) {
    switch (r) {
    case RevisionFiltro::Valido:
        return {};
    case RevisionFiltro::SoloAdministrador:
        return QStringLiteral("Sólo un administrador puede escribir el filtro de exportación a mano. Use \"Aplicar "
                              "Filtros\" para armarlo.");
    case RevisionFiltro::NoEsUnaCondicion:
        return QStringLiteral("El filtro de exportación debe ser una sola condición que empiece con WHERE, sin ';' ni "
                              "comentarios.");
    }
    return {};
}

} // namespace exchange
