#include "counts/diseno.h"

namespace counts {

namespace {

// '%' and '|' of a separator or width text, written so the bars that divide
// the stored widths stay the only bars.
QString escapaTextoDiseno(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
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
    static const std::array<QString, 8> nombres{
        QStringLiteral("IdDepositoM"), QStringLiteral("IdArticuloM"), QStringLiteral("DescripcionM"),
        QStringLiteral("IdUnidadM"),   QStringLiteral("StockM"),      QStringLiteral("Conteo1M"),
        QStringLiteral("Conteo2M"),    QStringLiteral("DiferenciaM")};
    return nombres;
}

DisenoInterfaz LeeDisenoInterfaz(const QString& valor) {
    DisenoInterfaz d;
    if (valor.trimmed().isEmpty()) {
        for (int i = 0; i < 9; ++i) {
            d.campos[size_t(i)] = true;
            d.posiciones[size_t(i)] = QChar(u'1' + i);
        }
        d.tipoDatos = {false, true};
        d.calificador = 2;
        return d;
    }
    d.guardado = true;
    // 18 characters of boxes, 2 of file type, 3 of separators, 1 other, 1 qualifier.
    constexpr int kFijo = 18 + 2 + 3 + 1 + 1;
    const auto digito = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (valor.size() < kFijo) {
        d.valido = false;
        return d;
    }
    int p = 0;
    for (int i = 0; i < 9; ++i, p += 2) {
        if (!digito(valor[p])) {
            d.valido = false;
            return d;
        }
        d.campos[size_t(i)] = valor[p] != QLatin1Char('0');
        d.posiciones[size_t(i)] = valor[p + 1];
    }
    for (int i = 0; i < 2; ++i, ++p)
        d.tipoDatos[size_t(i)] = valor[p] == QLatin1Char('1');
    for (int i = 0; i < 3; ++i, ++p)
        d.separadores[size_t(i)] = valor[p] == QLatin1Char('1');
    if (!digito(valor[p])) {
        d.valido = false;
        return d;
    }
    d.otroSeparador = valor[p++] != QLatin1Char('0');
    d.calificador = int(valor[p++].unicode()) - int(u'0');
    QString resto = valor.mid(p);
    const int barra = resto.indexOf(QLatin1Char('|'));
    d.separador = desescapaTextoDiseno(barra < 0 ? resto : resto.left(barra));
    resto = barra < 0 ? QString() : resto.mid(barra);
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
        t += pos.isDigit() ? pos : QLatin1Char('0');
    }
    for (const bool b : d.tipoDatos)
        t += bit(b);
    for (const bool b : d.separadores)
        t += bit(b);
    t += bit(d.otroSeparador);
    t += QChar(char16_t(u'0' + d.calificador));
    t += escapaTextoDiseno(d.separador);
    for (const auto& ancho : d.anchos)
        t += QLatin1Char('|') + escapaTextoDiseno(ancho.value_or(QString()));
    return t;
}

} // namespace counts
