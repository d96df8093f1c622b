/*
 * Turns the text typed in the filter boxes into one SQL where fragment. ArmaWhere takes the boxes
 * and switches in an EntradaFiltros and returns the fragment, the families text without blanks and
 * an error text in a ResultadoFiltros. Coded lists pass through listaCitada, which quotes each
 * item, while the special list goes in as typed and so must first pass esExpresionSimple. Nothing
 * here keeps state between calls or touches the database.
 */
#include "counts/filtros.h"

#include "db/quoting.h"

#include <QRegularExpression>
#include <QStringList>

namespace counts {

namespace {

// "a,b" as 'a','b' (the items as typed, blanks kept).
QString listaCitada(const QString& texto) {
    // Empty items survive the split, so "a,,b" gives three quoted items, the middle one an empty
    // literal.
    QStringList partes = texto.split(QLatin1Char(','));
    for (QString& p : partes)
        p = db::quoteText(p);
    return partes.join(QLatin1Char(','));
}

bool lleno(const QString& s) { return !s.trimmed().isEmpty(); }

} // namespace

// Walks the text once, following apostrophes and parentheses, and copies only what stands outside
// literals into fuera; the word and character checks then run on that copy. So 'select' inside
// apostrophes passes, while the bare word is refused.
bool esExpresionSimple(const QString& texto) {
    if (texto.trimmed().isEmpty())
        return false;
    bool enLiteral = false;
    int profundidad = 0;
    QString fuera;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (enLiteral) {
            if (c == QLatin1Char('\'')) {
                // A doubled apostrophe is an escaped one and keeps the literal open: 'a''b',3 is
                // one literal followed by ,3.
                if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\''))
                    ++i;
                else
                    enLiteral = false;
            }
            continue;
        }
        if (c == QLatin1Char('\'')) {
            enLiteral = true;
            // The blank stands in for the whole literal, so the characters on either side of it
            // don't join into a word or a "--" that the text doesn't hold.
            fuera += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char(';') || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('"'))
            return false;
        if (c == QLatin1Char('('))
            ++profundidad;
        // The depth must not drop below zero even for a moment: "1) or (2" balances in the end,
        // but its first parenthesis would close the "in (" that ArmaWhere opens.
        if (c == QLatin1Char(')') && --profundidad < 0)
            return false;
        fuera += c;
    }
    if (enLiteral || profundidad != 0 || fuera.contains(QLatin1String("--")) || fuera.contains(QLatin1String("/*")))
        return false;
    // Only values: numbers, words of a value list, signs and commas; no
    // statement word may stand outside a literal.
    static const QRegularExpression palabra(
        QStringLiteral("\\b(select|insert|update|delete|drop|exec|execute|union|into|from|where|create|alter|truncate|declare)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // A single minus is allowed for negative numbers, which is why "--" has its own check above.
    // An equals sign is not in the set, so "a=1" is refused.
    static const QRegularExpression permitido(QStringLiteral("^[\\w\\s,.+\\-()]*$"));
    return !palabra.match(fuera).hasMatch() && permitido.match(fuera).hasMatch();
}

ResultadoFiltros ArmaWhere(const EntradaFiltros& e, bool incluyeArticulos) {
    ResultadoFiltros r;
    r.familias = e.familias;
    // A refused special list sets only the error; the other boxes are still built into the
    // fragment.
    if (e.filtroEspecial && lleno(e.especial)) {
        if (!e.esAdministrador)
            r.error = QString::fromUtf8(kEspecialSoloAdministrador);
        else if (!esExpresionSimple(e.especial))
            r.error = QString::fromUtf8(kEspecialInvalido);
        else
            r.where = QStringLiteral(" where ") + e.especialName + QStringLiteral(" in (") + e.especial + QStringLiteral(") ");
    }
    if (lleno(e.familias)) {
        r.familias = e.familias;
        r.familias.remove(QLatin1Char(' '));
        r.where = QStringLiteral(" where idfamilia in (") + listaCitada(r.familias) + QStringLiteral(") ");
    }
    // The texts are held by reference to the caller's EntradaFiltros, which outlives this table.
    // Row order is the order of the conditions.
    const struct {
        const QString& texto;
        const char* columna;
        bool usa;
    } listas[] = {
        {e.marcas, "ltrim(IdTipo)", true},
        {e.proveedores, "CUENTAPROVEEDOR", true},
        {e.rubros, "ltrim(IdRubro)", true},
        {e.articulos, "ltrim(IdArticulo)", incluyeArticulos && e.filtroArticulos},
    };
    for (const auto& l : listas) {
        if (!l.usa || !lleno(l.texto))
            continue;
        // The first condition present opens with where and later ones with and, so any box may be
        // left empty.
        r.where += (r.where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + QString::fromLatin1(l.columna)
                   + QStringLiteral(" in (") + listaCitada(l.texto) + QStringLiteral(") ");
    }
    // After other conditions the or needs its parentheses: and binds tighter, so without them a
    // row with a null EnComodato would pass whatever the lists say. As the only condition it needs
    // none, since nothing is appended after it.
    if (e.sinComodato)
        r.where += r.where.isEmpty() ? QStringLiteral(" where EnComodato = 0 or EnComodato is null ")
                                     : QStringLiteral(" and (EnComodato = 0 or EnComodato is null) ");
    return r;
}

} // namespace counts
