#include "exchange/formatos.h"

#include <cstdlib>

namespace exchange {

namespace {

// The value's text with Null as empty, not trimmed.
QString textoCampoCarga(const vb::Value& v) {
    return v.text();
}

bool soloDigitos(const QString& s) {
    if (s.isEmpty())
        return false;
    for (const QChar ch : s) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A code written with a mask of zeros: a code of digits is zero-filled on
// the left; any other code is written as it stands.
QString codigoConMascara(const QString& codigo, int digitos) {
    return soloDigitos(codigo) ? codigo.rightJustified(digitos, QLatin1Char('0')) : codigo;
}

QString descripcionFija(const vb::Value& descripAbrev, int ancho) {
    return textoCampoCarga(descripAbrev).left(ancho).leftJustified(ancho, QLatin1Char(' '));
}

// A field of the comma-separated files that holds the separator goes
// between quotes, quotes inside doubled, so a device reads it as one field.
// Any other field is written as it stands, a quote in it too (an inch mark:
// TV 32" LED), so the line keeps its layout.
QString campoCsv(const QString& campo) {
    if (!campo.contains(QLatin1Char(',')))
        return campo;
    QString dentro = campo;
    dentro.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + dentro + QLatin1Char('"');
}

// The same inside a fixed width: the quoted field keeps the width, the
// text cut so that it fits.
QString campoCsvFijo(const QString& campo, int ancho) {
    if (!campo.left(ancho).contains(QLatin1Char(',')))
        return campo.left(ancho).leftJustified(ancho, QLatin1Char(' '));
    QString texto = campo.trimmed();
    QString q = campoCsv(texto);
    while (q.size() > ancho && !texto.isEmpty()) {
        texto.chop(1);
        q = campoCsv(texto);
    }
    return q.leftJustified(ancho, QLatin1Char(' '));
}

QString descripcionLibre(const ArticuloCarga& a, int ancho) {
    QString d = textoCampoCarga(a.descripAbrev).left(ancho);
    if (d.isEmpty())
        d = textoCampoCarga(a.descripcion).left(ancho);
    return d;
}

bool presente(const vb::Value& v) {
    return !v.text().trimmed().isEmpty();
}

qint64 redondeaMitadPar(qint64 v, qint64 paso) {
    qint64 q = v / paso, r = v % paso;
    const qint64 doble = 2 * std::llabs(r);
    if (doble > paso || (doble == paso && (q % 2 != 0)))
        q += (v < 0 ? -1 : 1);
    return q;
}

qint64 redondeaMitadArriba(qint64 v, qint64 paso) {
    qint64 q = v / paso, r = v % paso;
    if (2 * std::llabs(r) >= paso)
        q += (v < 0 ? -1 : 1);
    return q;
}

// The price rounded to three decimals (ties to even, as the amount text is
// formatted), then to `decimales` (ties away from zero, as a numeric mask
// rounds), written with at least `enteros` integer digits and a point.
QString precioConMascara(const vb::Currency& precio, int enteros, int decimales) {
    qint64 v = redondeaMitadPar(precio.raw(), 10);   // thousandths
    if (decimales == 2)
        v = redondeaMitadArriba(v, 10);
    const qint64 escala = decimales == 2 ? 100 : 1000;
    const qint64 a = std::llabs(v);
    QString t = QString::number(a / escala).rightJustified(enteros, QLatin1Char('0')) + QLatin1Char('.') +
                QString::number(a % escala).rightJustified(decimales, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + t : t;
}

} // namespace

const DatosColector& datosColector(Colector c) {
    static const QString txt = QStringLiteral("Archivos de Texto|*.TXT");
    static const DatosColector datos[] = {
        {QStringLiteral("QV_Symbol"), txt, QStringLiteral("SYMBOL"), QStringLiteral("Generando Archivo QV_Symbol.txt"),
         false, true},
        {QStringLiteral("QV_PSion"), txt, QStringLiteral("PSION"), QStringLiteral("Generando Archivo QV_PSion.txt"),
         false, true},
        {QStringLiteral("QV_Unitech"), txt, QStringLiteral("UNITECH"),
         QStringLiteral("Generando Archivo QV_Unitech.txt"), false, true},
        {QStringLiteral("PROD"), txt, QStringLiteral("UNITECHBASICO"), QStringLiteral("Generando Archivo PROD.TXT"),
         true, false},
        {QStringLiteral("PLU"), QStringLiteral("Archivos de Texto|*.CSV"), QStringLiteral("UNITECHGENERAL"),
         QStringLiteral("Generando Archivo PLUS.CSV"), true, false},
    };
    return datos[static_cast<int>(c)];
}

QString precioSymbol(const vb::Currency& precio) {
    return precioConMascara(precio, 6, 2).remove(QLatin1Char('.'));
}

QString precioPSion(const vb::Currency& precio) {
    return precioConMascara(precio, 6, 3);
}

QString precioUnitech(const vb::Currency& precio) {
    return precioConMascara(precio, 5, 2);
}

std::vector<LineaCarga> lineasArticulo(Colector c, const ArticuloCarga& a, ArticuloOmitido* omitido) {
    std::vector<LineaCarga> lineas;
    const QString barra = a.codigoBarra.text().trimmed();
    const QString dun = a.codigoBarraDun.text().trimmed();
    auto omite = [&](const QString& codigo, const QString& motivo) {
        if (omitido)
            *omitido = {codigo, motivo};
        lineas.clear();
        return lineas;
    };
    if (omitido)
        *omitido = {};
    switch (c) {
    case Colector::Symbol: {
        const QString resto = descripcionFija(a.descripAbrev, 20) + precioSymbol(a.precio);
        if (presente(a.codigoBarra)) {
            const QString cod = codigoConMascara(barra.left(12), 14);
            lineas.push_back({cod, cod + resto});
        }
        if (presente(a.codigoBarraDun)) {
            const QString cod = codigoConMascara(dun.left(13), 14);
            lineas.push_back({cod, cod + resto});
        }
        break;
    }
    case Colector::PSion: {
        if (a.codigoBarra.isNull())
            return omite(QString(), QStringLiteral("sin código de barras"));
        const QString cod = codigoConMascara(barra.left(12), 12);
        lineas.push_back({cod, cod + descripcionFija(a.descripAbrev, 30) + precioPSion(a.precio)});
        break;
    }
    case Colector::Unitech: {
        const QString resto = QLatin1Char(',') + campoCsvFijo(textoCampoCarga(a.descripAbrev), 20) +
                              QLatin1Char(',') + precioUnitech(a.precio);
        for (const QString& codigo : {dun, barra}) {
            if (codigo.isEmpty())
                continue;
            if (codigo.size() > 14)
                return omite(codigo, QStringLiteral("código de más de 14 caracteres"));
            const QString cod = codigo.leftJustified(14, QLatin1Char(' '));
            lineas.push_back({cod, cod + resto});
        }
        break;
    }
    case Colector::UnitechBasico:
    case Colector::General: {
        const bool general = c == Colector::General;
        const QString desc = campoCsv(descripcionLibre(a, general ? 30 : 20));
        const QString cola = general ? QStringLiteral(",0,0") : QString();
        for (const QString& codigo : {dun, barra}) {
            if (!codigo.isEmpty())
                lineas.push_back({codigo, campoCsv(codigo) + QStringLiteral("¦") + desc + cola});
        }
        break;
    }
    }
    return lineas;
}

QString lineaArchivo(Colector c, const QString& codigo, const QString& lineaGuardada) {
    if (c != Colector::UnitechBasico && c != Colector::General)
        return lineaGuardada;
    // Only the mark placed after the code becomes the comma: a "¦" that the
    // description holds is the article's own text.
    const qsizetype p = campoCsv(codigo).size();
    QString linea = lineaGuardada;
    if (p < linea.size() && linea.at(p) == QChar(0x00A6))
        linea[p] = QLatin1Char(',');
    return linea;
}

} // namespace exchange
