#include "counts/diseno.h"

namespace counts {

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
    if (!digito(valor[p]) || !digito(valor[p + 1])) {
        d.valido = false;
        return d;
    }
    d.otroSeparador = valor[p++] != QLatin1Char('0');
    d.calificador = valor[p++].digitValue();
    QString resto = valor.mid(p);
    const int barra = resto.indexOf(QLatin1Char('|'));
    d.separador = barra < 0 ? resto : resto.left(barra);
    resto = barra < 0 ? QString() : resto.mid(barra);
    for (size_t i = 0; i < d.anchos.size() && resto.startsWith(QLatin1Char('|')); ++i) {
        const int siguiente = resto.indexOf(QLatin1Char('|'), 1);
        d.anchos[i] = siguiente < 0 ? resto.mid(1) : resto.mid(1, siguiente - 1);
        resto = siguiente < 0 ? QString() : resto.mid(siguiente);
    }
    return d;
}

} // namespace counts
