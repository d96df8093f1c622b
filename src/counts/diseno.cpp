/*
 * Turns a sheet's file layout into one compact text and back, and applies the edits that can be
 * made to it in between. Reading takes a fixed part of 25 single characters by position, then a
 * free separator text and up to eight widths split by bars; writing emits the same order, so the
 * two must change together. The merge on opening also relies on those positions, because it
 * decides from the count of characters reached what a broken text may overwrite. The editing
 * functions change the layout passed to them and keep nothing between calls. Only the default
 * widths come from the database.
 */
#include "counts/diseno.h"

#include "db/dbdll.h"
#include "platform/ado/recordset.h"

namespace counts {

namespace {

// '%' and '|' of a separator or width text, written so the bars that divide
// the stored widths stay the only bars.
QString escapaTextoDiseno(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        // The percent sign needs its own code too: a typed "%7C" is written "%257C" and so comes
        // back as "%7C", not as a bar.
        if (c == QLatin1Char('%'))
            r += QStringLiteral("%25");
        else if (c == QLatin1Char('|'))
            r += QStringLiteral("%7C");
        else
            r += c;
    }
    return r;
}

// The reverse; a '%' not followed by one of the two codes stays as it is
// (texts stored before the codes were written).
QString desescapaTextoDiseno(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QStringView resto = QStringView(texto).mid(i, 3);
        if (resto.compare(QLatin1String("%25"), Qt::CaseInsensitive) == 0) {
            r += QLatin1Char('%');
            // With the loop's own step this passes the three characters of the code, so a decoded
            // '%' is not read again as the start of another code.
            i += 2;
        } else if (resto.compare(QLatin1String("%7C"), Qt::CaseInsensitive) == 0) {
            r += QLatin1Char('|');
            i += 2;
        } else {
            r += texto[i];
        }
    }
    return r;
}

} // namespace

const std::array<QString, 8>& camposAncho() {
    // The index here is the index in anchos, and AnchosPorDefecto lists its columns in the same
    // order; moving one name alone would put widths in the wrong boxes.
    static const std::array<QString, 8> nombres{
        QStringLiteral("IdDepositoM"), QStringLiteral("IdArticuloM"), QStringLiteral("DescripcionM"),
        QStringLiteral("IdUnidadM"),   QStringLiteral("StockM"),      QStringLiteral("Conteo1M"),
        QStringLiteral("Conteo2M"),    QStringLiteral("DiferenciaM")};
    return nombres;
}

DisenoInterfaz LeeDisenoInterfaz(const QString& valor) {
    DisenoInterfaz d;
    if (valor.trimmed().isEmpty()) {
        // A blank value returns before guardado is set, which is how DisenoAlAbrir tells the
        // defaults from a stored layout.
        for (int i = 0; i < 9; ++i) {
            d.campos[size_t(i)] = true;
            d.posiciones[size_t(i)] = QChar(u'1' + i);
        }
        d.tipoDatos = {false, true};
        d.calificador = 2;
        return d;
    }
    d.guardado = true;
    // The text is read character by character; where it ends or breaks (a
    // character that is no digit where a digit belongs), the reading stops
    // and what it reached so far stands.
    const auto digito = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    int p = 0;
    const auto corta = [&] {
        d.valido = false;
        // p is the offset of the first character not accepted, so "1112" stops with alcance 4: two
        // boxes read, ticked at positions 1 and 2.
        d.alcance = p;
        return d;
    };
    const auto hay = [&] { return p < valor.size() && digito(valor[p]); };
    for (int i = 0; i < 9; ++i) {
        if (!hay())
            return corta();
        d.campos[size_t(i)] = valor[p] != QLatin1Char('0');
        ++p;
        if (p >= valor.size())
            return corta();
        // Unlike the tick, the position only has to be present: a character that is no digit does
        // not stop the reading, and EscribeDisenoInterfaz writes it as '0'.
        d.posiciones[size_t(i)] = valor[p];
        ++p;
    }
    for (int i = 0; i < 2; ++i, ++p) {
        if (!hay())
            return corta();
        d.tipoDatos[size_t(i)] = valor[p] == QLatin1Char('1');
    }
    for (int i = 0; i < 3; ++i, ++p) {
        if (!hay())
            return corta();
        d.separadores[size_t(i)] = valor[p] == QLatin1Char('1');
    }
    if (!hay())
        return corta();
    d.otroSeparador = valor[p++] != QLatin1Char('0');
    // The qualifier's index is stored as one character past '0', whatever it is.
    if (p >= valor.size())
        return corta();
    // '2' gives 2 and ':' gives 10, the inverse of the sum made when writing.
    d.calificador = int(valor[p++].unicode()) - int(u'0');
    QString resto = valor.mid(p);
    // Bars inside the separator are stored as codes, so the first plain bar ends it; without one,
    // all the rest is separator and no width is set.
    const int barra = resto.indexOf(QLatin1Char('|'));
    d.separador = desescapaTextoDiseno(barra < 0 ? resto : resto.left(barra));
    resto = barra < 0 ? QString() : resto.mid(barra);
    // Each turn takes the text between the leading bar and the next one. From "|10|20" it takes
    // "10", then "20", and the other six widths stay nullopt; two bars together give an empty text
    // instead.
    for (size_t i = 0; i < d.anchos.size() && resto.startsWith(QLatin1Char('|')); ++i) {
        const int siguiente = resto.indexOf(QLatin1Char('|'), 1);
        d.anchos[i] = desescapaTextoDiseno(siguiente < 0 ? resto.mid(1) : resto.mid(1, siguiente - 1));
        resto = siguiente < 0 ? QString() : resto.mid(siguiente);
    }
    return d;
}

QString EscribeDisenoInterfaz(const DisenoInterfaz& d) {
    const auto bit = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
    QString t;
    for (size_t i = 0; i < d.campos.size(); ++i) {
        t += bit(d.campos[i]);
        const QChar pos = d.posiciones[i];
        // A position never set is a null character; writing '0' for it keeps each pair two
        // characters long, as the reader's offsets require.
        t += pos.isDigit() ? pos : QLatin1Char('0');
    }
    for (const bool b : d.tipoDatos)
        t += bit(b);
    for (const bool b : d.separadores)
        t += bit(b);
    t += bit(d.otroSeparador);
    t += QChar(char16_t(u'0' + d.calificador));
    t += escapaTextoDiseno(d.separador);
    // All eight bars are written, so a nullopt width reads back as an empty text.
    for (const auto& ancho : d.anchos)
        t += QLatin1Char('|') + escapaTextoDiseno(ancho.value_or(QString()));
    return t;
}

// ---- Editing a layout on the interfaces tab -----------------------------------------------

void MarcaCampo(DisenoInterfaz& d, int indice, bool marcado) {
    if (indice < 0 || indice >= int(d.campos.size()))
        return;
    // Clearing one box alone would let the count below repeat a position: with 1, 2 and 3 given
    // and the first removed, two others remain and the next tick would get 3 again.
    if (!marcado) {
        d.campos.fill(false);
        d.posiciones.fill(QLatin1Char('0'));
        return;
    }
    int otros = 0;
    for (size_t i = 0; i < d.campos.size(); ++i)
        otros += (int(i) != indice && d.campos[i]) ? 1 : 0;
    d.campos[size_t(indice)] = true;
    // Two other ticked boxes give '3'; with nine boxes the highest is '9', so the position stays a
    // single character.
    d.posiciones[size_t(indice)] = QChar(char16_t(u'1' + otros));
}

void EligeSeparador(DisenoInterfaz& d, int opcion) {
    if (opcion < 0 || opcion >= int(d.separadores.size()))
        return;
    d.separadores.fill(false);
    d.separadores[size_t(opcion)] = true;
    d.otroSeparador = false;
    d.separador.clear();
}

void MarcaOtroSeparador(DisenoInterfaz& d, bool marcado) {
    d.otroSeparador = marcado;
    d.separadores.fill(false);
    if (!marcado) {
        d.separadores[0] = true;
        d.separador.clear();
    }
}

void LimpiaDiseno(DisenoInterfaz& d) {
    d.guardado = false;
    d.valido = true;
    d.campos.fill(false);
    d.posiciones.fill(QLatin1Char('0'));
    d.separador.clear();
    d.anchos.fill(std::nullopt);
    d.anchoUbicacion.reset();
}

DisenoInterfaz DisenoInicial(const std::optional<std::array<QString, 8>>& anchos) {
    DisenoInterfaz d;
    // Needed even on a new layout, whose positions start as null characters rather than '0'.
    LimpiaDiseno(d);
    d.tipoDatos = {false, true};
    d.separadores = {true, false, false};
    d.otroSeparador = false;
    d.calificador = 2;
    if (anchos)
        for (size_t i = 0; i < d.anchos.size(); ++i)
            d.anchos[i] = (*anchos)[i];
    return d;
}

DisenoInterfaz DisenoAlAbrir(const DisenoInterfaz& pestana, const DisenoInterfaz& leido) {
    if (!leido.valido) {
        // A text cut short or broken: the boxes start unticked and take what
        // it reached; every other control it did not reach stays as it was.
        DisenoInterfaz d = pestana;
        d.guardado = true;
        const int n = leido.alcance;
        for (size_t i = 0; i < d.campos.size(); ++i) {
            // Box i has its tick at offset 2i and its position right after; file type starts at
            // 18, separator options at 20, and the other-separator tick is at 23. With "111" the
            // second box is ticked but its position, at offset 3, becomes '0'.
            const int c = int(2 * i);
            d.campos[i] = c < n && leido.campos[i];
            d.posiciones[i] = c + 1 < n ? leido.posiciones[i] : QLatin1Char('0');
        }
        for (size_t i = 0; i < d.tipoDatos.size(); ++i)
            if (18 + int(i) < n)
                d.tipoDatos[i] = leido.tipoDatos[i];
        for (size_t i = 0; i < d.separadores.size(); ++i)
            if (20 + int(i) < n)
                d.separadores[i] = leido.separadores[i];
        if (23 < n)
            d.otroSeparador = leido.otroSeparador;
        // The qualifier is the last fixed character, so a broken text never reached it, nor the
        // separator text and widths behind it: those remain the tab's.
        return d;
    }
    DisenoInterfaz d = leido;
    if (!leido.guardado) {
        d.separadores = pestana.separadores;
        d.otroSeparador = pestana.otroSeparador;
    }
    // The separator text goes into its box only while "Otro" is ticked.
    if (!leido.guardado || !d.otroSeparador)
        d.separador = pestana.separador;
    for (size_t i = 0; i < d.anchos.size(); ++i) {
        // Only nullopt falls back to the tab's width; a width stored empty replaces it.
        if (!leido.guardado || !d.anchos[i])
            d.anchos[i] = pestana.anchos[i];
    }
    d.anchoUbicacion = pestana.anchoUbicacion;
    return d;
}

QString TextoCampoDiseno(const QString& titulo, QChar posicion, bool aMano) {
    // Cutting at the bar lets a caption that already shows a position be passed again: the old
    // position is replaced, not added to.
    const qsizetype barra = titulo.indexOf(QStringLiteral(" |"));
    const QString base = barra < 0 ? titulo : titulo.left(barra);
    if (!posicion.isDigit() || posicion == QLatin1Char('0'))
        return base;
    return base + (aMano ? QStringLiteral(" |  Posición ") : QStringLiteral(" | Posición ")) + posicion;
}

std::optional<std::array<QString, 8>> AnchosPorDefecto(db::DB_Dll& base) {
    static const char* const kColumnasVistaAnchos[] = {"IDDEPOSITO", "IDARTICULO", "DESCRIPCION", "IDUNIDAD",
                                                       "STOCK",      "CONTEO1",    "CONTEO2",     "DIFERENCIA"};
    ado::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT TOP 1 * FROM vt_pl_contarios  with(nolock) "), rs);
    std::optional<std::array<QString, 8>> anchos;
    // The sizes come from the column definitions, not from the row's values, yet without a row the
    // result stays nullopt.
    if (rs.State() == ado::adStateOpen && !rs.Bof() && !rs.Eof()) {
        anchos.emplace();
        for (size_t i = 0; i < anchos->size(); ++i)
            (*anchos)[i] = QString::number(rs.Fields(QString::fromLatin1(kColumnasVistaAnchos[i])).DefinedSize());
    }
    base.CierraRecordset(rs);
    return anchos;
}

} // namespace counts
