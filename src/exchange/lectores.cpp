#include "exchange/lectores.h"

#include "exchange/huella.h"

#include "lookup/balanza.h"
#include "platform/companion/utiles.h"
#include "platform/vb/codec.h"
#include "platform/vb/convert.h"
#include "platform/vb/value.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace exchange {

namespace {

// 1-based columns as the layouts give them; what the line lacks is empty.
QString columnasLinea(const QString& linea, int desde, int ancho) {
    return linea.mid(desde - 1, ancho);
}

// No article code holds a control character; a NUL that a device left in
// one would also cut the statement that looks it up.
bool conControl(QStringView codigo) {
    for (const QChar c : codigo)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// Why a code names no article whatever the database holds, or Valida.
LineaConteo::Estado estadoCodigo(QStringView codigo) {
    const QStringView c = codigo.trimmed();
    if (c.isEmpty())
        return LineaConteo::SinCodigo;
    if (conControl(c))
        return LineaConteo::CodigoNoValido;
    return LineaConteo::Valida;
}

LineaConteo conCodigoYCantidad(QString codigo, QString signo, QString cantidad) {
    LineaConteo l;
    l.codigo = std::move(codigo);
    l.signo = std::move(signo);
    l.cantidad = std::move(cantidad);
    l.estado = estadoCodigo(l.codigo);
    if (l.estado != LineaConteo::Valida)
        return l;
    if (!esCantidad(l.cantidad))
        l.estado = LineaConteo::SinCantidad;
    else if (!cantidadEnRango(l.cantidad))
        l.estado = LineaConteo::FueraDeRango;
    return l;
}

// The fixed layouts that carry a sign column: a line otherwise countable
// whose sign is neither "+" nor "-" is kept out. Counting it negative (or
// positive) would store a count the collector never wrote.
void compruebaSigno(LineaConteo& l) {
    if (l.estado == LineaConteo::Valida && l.signo != QLatin1String("+") && l.signo != QLatin1String("-"))
        l.estado = LineaConteo::SinSigno;
}

// A text of the line as the report shows it: short, and without the control
// characters a message box would stop at.
QString muestraTexto(const QString& texto) {
    constexpr qsizetype largo = 20;
    QString t = texto.trimmed();
    const bool cortado = t.size() > largo;
    if (cortado)
        t.truncate(largo);
    for (QChar& c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return cortado ? t + QStringLiteral("...") : t;
}

const QString& tabulador() {
    static const QString t(QLatin1Char('\t'));
    return t;
}

} // namespace

QString motivoLinea(const LineaConteo& l) {
    switch (l.estado) {
    case LineaConteo::Valida:
        return {};
    case LineaConteo::Vacia:
        return QStringLiteral("línea vacía");
    case LineaConteo::SinCodigo:
        return QStringLiteral("sin código de artículo");
    case LineaConteo::SinCantidad:
        return l.cantidad.trimmed().isEmpty()
                   ? QStringLiteral("sin cantidad")
                   : QStringLiteral("cantidad no numérica \"%1\"").arg(muestraTexto(l.cantidad));
    case LineaConteo::SinSeparador:
        return QStringLiteral("sin separador de campos");
    case LineaConteo::SoloCodigo:
        return QStringLiteral("sin cantidad");
    case LineaConteo::CodigoNoValido:
        return QStringLiteral("código con caracteres de control \"%1\"").arg(muestraTexto(l.codigo));
    case LineaConteo::FueraDeRango:
        return QStringLiteral("cantidad fuera de rango \"%1\"").arg(muestraTexto(l.cantidad));
    case LineaConteo::LineaLarga:
        return QStringLiteral("línea de más de %1 caracteres").arg(kLargoMaximoLinea);
    case LineaConteo::Ilegible:
        return QStringLiteral("no se puede leer (%1)").arg(l.cantidad);
    case LineaConteo::CamposDeMas:
        return QStringLiteral("más campos que los del diseño: la coma separa \"%1\"").arg(muestraTexto(l.cantidad));
    case LineaConteo::SinSigno:
        return l.signo.trimmed().isEmpty()
                   ? QStringLiteral("sin signo (se espera + o -)")
                   : QStringLiteral("signo \"%1\" no válido (se espera + o -)").arg(muestraTexto(l.signo));
    }
    return {};
}

namespace {

// The blanks and digits of the pattern ^\s*[-+]?(\d+([.,]\d*)?|[.,]\d+)\s*$
// (ASCII ones only: no Unicode properties).
bool esBlancoCantidad(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool esDigitoCantidad(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

bool esCantidad(const QString& texto) {
    // Read by hand as the pattern above reads it: this runs once per line of
    // files of a million lines.
    qsizetype i = 0, fin = texto.size();
    while (i < fin && esBlancoCantidad(texto[i]))
        ++i;
    while (fin > i && esBlancoCantidad(texto[fin - 1]))
        --fin;
    if (i < fin && (texto[i] == u'-' || texto[i] == u'+'))
        ++i;
    qsizetype enteros = 0, decimales = 0;
    for (; i < fin && esDigitoCantidad(texto[i]); ++i)
        ++enteros;
    bool marca = false;
    if (i < fin && (texto[i] == u'.' || texto[i] == u',')) {
        marca = true;
        for (++i; i < fin && esDigitoCantidad(texto[i]); ++i)
            ++decimales;
    }
    return i == fin && (enteros > 0 || (marca && decimales > 0));
}

bool cantidadEnRango(const QString& texto) {
    qsizetype i = 0;
    const qsizetype fin = texto.size();
    while (i < fin && (esBlancoCantidad(texto[i]) || texto[i] == u'-' || texto[i] == u'+' || texto[i] == u'0'))
        ++i;
    qsizetype enteros = 0;
    for (; i < fin && esDigitoCantidad(texto[i]); ++i)
        ++enteros;
    return enteros <= kDigitosEnterosCantidad;
}

double numeroDeCantidad(const QString& texto) {
    // Most counts are a few digits: those read as the whole number they are.
    const QStringView t = QStringView(texto).trimmed();
    if (!t.isEmpty() && t.size() <= 9) {
        qint32 v = 0;
        bool digitos = true;
        for (QChar c : t) {
            if (c < u'0' || c > u'9') {
                digitos = false;
                break;
            }
            v = v * 10 + (c.unicode() - u'0');
        }
        if (digitos)
            return double(v);
    }
    return vexalon2::Utiles().TextoANumero(texto).toDouble();
}

LineaConteo separaSymbol(const QString& linea) {
    if (linea.trimmed().isEmpty())
        return {};
    QString codigo = columnasLinea(linea, 1, 14);
    const QString signo = columnasLinea(linea, 15, 1);
    const QString campoCantidad = columnasLinea(linea, 17, 12);
    codigo = codigo.startsWith(QLatin1String("00")) ? codigo.mid(2) : codigo.mid(1);
    codigo = (codigo + lookup::DigitoVerificador(codigo)).trimmed();
    const QString cantidad = campoCantidad.left(7) + QLatin1Char(',') + campoCantidad.mid(7, 3);
    LineaConteo l = conCodigoYCantidad(codigo, signo, cantidad);
    if (l.estado == LineaConteo::SinCantidad || l.estado == LineaConteo::FueraDeRango)
        l.cantidad = campoCantidad;
    compruebaSigno(l);
    return l;
}

LineaConteo separaPSion(const QString& linea) {
    if (linea.trimmed().isEmpty())
        return {};
    const QString campo = columnasLinea(linea, 2, 12);
    const QString codigo = (campo + lookup::DigitoVerificador(campo)).trimmed();
    return conCodigoYCantidad(codigo, QStringLiteral("+"), columnasLinea(linea, 16, 10));
}

LineaConteo separaUnitechBasico(const QString& linea) {
    if (linea.trimmed().isEmpty())
        return {};
    qsizetype p = linea.indexOf(QLatin1Char('+'));
    if (p >= 0)
        return conCodigoYCantidad(linea.mid(p + 1).trimmed(), QStringLiteral("+"), linea.left(p));
    p = linea.indexOf(QLatin1Char(','));
    if (p >= 0)
        return conCodigoYCantidad(linea.left(p).trimmed(), QStringLiteral("+"), linea.mid(p + 1));
    LineaConteo l;
    l.estado = LineaConteo::SinSeparador;
    return l;
}

bool separaUnitechBasicoSimple(QStringView linea, QStringView& codigo, double& cantidad) {
    const qsizetype n = linea.size();
    qsizetype i = 0;
    qint32 v = 0;
    for (; i < n && i < 9 && esDigitoCantidad(linea[i]); ++i)
        v = v * 10 + (linea[i].unicode() - u'0');
    if (i == 0 || i >= n || linea[i] != u'+')
        return false;
    const qsizetype desde = ++i;
    if (n - desde < 1 || n - desde > kLargoMaximoCodigo)
        return false;
    for (; i < n; ++i) {
        const char16_t c = linea[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    codigo = linea.mid(desde);
    cantidad = double(v);
    return true;
}

LineaConteo separaSos(const QString& linea) {
    if (linea.trimmed().isEmpty())
        return {};
    const QString codigo = columnasLinea(linea, 2, 6).trimmed();
    const QString leido = columnasLinea(linea, 43, 8);
    QString campo = leido;
    campo.remove(QLatin1Char(' '));
    // The count as written, a decimal comma as good as a point ("12,50" is
    // 12.5). A field that is not all number (blank, text, a second mark) is
    // no quantity at all, rather than the number its first characters make.
    static const QRegularExpression numero(QStringLiteral("^[-+]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][-+]?[0-9]+)?$"));
    if (!numero.match(campo).hasMatch())
        return conCodigoYCantidad(codigo, QStringLiteral("+"), campo.isEmpty() ? QString() : leido);
    campo.replace(QLatin1Char(','), QLatin1Char('.'));
    // Val takes an exponent too ("1E3" is 1000): a number the sheet cannot
    // hold ("1E999" overflows) is out of range, not an error of the import.
    double v = 0;
    try {
        v = vb::Val(campo);
    } catch (const core::VbError&) {
        v = qInf();
    }
    if (!(std::abs(v) < kLimiteCantidad)) {
        LineaConteo l = conCodigoYCantidad(codigo, QStringLiteral("+"), QStringLiteral("0"));
        if (l.estado == LineaConteo::Valida) {
            l.estado = LineaConteo::FueraDeRango;
            l.cantidad = leido;
        }
        return l;
    }
    return conCodigoYCantidad(codigo, v < 0 ? QStringLiteral("-") : QStringLiteral("+"), vb::Value(std::abs(v)).text());
}

LineaConteo separaUnitech(const QString& linea) {
    if (linea.trimmed().isEmpty())
        return {};
    const QString leido = columnasLinea(linea, 1, 14).trimmed();
    const QString codigo = codigoUnitech(leido);
    const QString signo = columnasLinea(linea, 15, 1);
    const QString cantidad = columnasLinea(linea, 16, 8) + QLatin1Char(',') + columnasLinea(linea, 24, 3);
    LineaConteo l = conCodigoYCantidad(codigo, signo, cantidad);
    // The whole and thousandths fields are digits; blanks inside them or a
    // sign there would read as another number.
    static const QRegularExpression digitos(QStringLiteral("^\\d{1,8},\\d{0,3}$"));
    if (l.estado == LineaConteo::Valida && !digitos.match(cantidad.trimmed()).hasMatch())
        l.estado = LineaConteo::SinCantidad;
    if (l.estado == LineaConteo::SinCantidad || l.estado == LineaConteo::FueraDeRango)
        l.cantidad = columnasLinea(linea, 16, 11);
    compruebaSigno(l);
    if (codigo != leido)
        l.leido = leido;
    return l;
}

QString codigoUnitech(const QString& leido) {
    if (leido.isEmpty() || leido.size() >= 13)
        return leido;
    QString codigo = vexalon2::Utiles().AlineaDerecha(leido, 13);
    codigo.replace(QLatin1Char(' '), QLatin1Char('0'));
    return codigo;
}

QStringList etiquetasFormatoImportacion() {
    return {QStringLiteral("Codigo,Descripcion,Cantidad (Sep: TAB)"),
            QStringLiteral("Codigo,Descripcion,Cantidad (Sep: ,) coma"),
            QStringLiteral("Codigo,Cantidad             (Sep: TAB)"),
            QStringLiteral("Codigo,Cantidad             (Sep: ,) coma"),
            QStringLiteral("Codigo,Cantidad             (Sep: +) Simbolo mas"),
            QStringLiteral("Codigo (Solo para productos Pesables)"),
            QStringLiteral("Cantidad; Codigo; Descripcion; otro (sep ;)")};
}

FormatoImportacion formatoImportacion(const QString& valorSetting) {
    struct Forma {
        Disposicion d;
        QString sep;
    };
    const Forma formas[] = {{Disposicion::CDC, tabulador()},        {Disposicion::CDC, QStringLiteral(",")},
                            {Disposicion::CC, tabulador()},         {Disposicion::CC, QStringLiteral(",")},
                            {Disposicion::CC, QStringLiteral("+")}, {Disposicion::C, QString()},
                            {Disposicion::CCD, QStringLiteral(";")}};
    const QStringList etiquetas = etiquetasFormatoImportacion();
    const QString valor = valorSetting.trimmed();
    for (int i = 0; i < etiquetas.size(); ++i) {
        if (valor.compare(etiquetas[i], Qt::CaseInsensitive) == 0)
            return {valor, formas[i].d, formas[i].sep};
    }
    return {etiquetas[0], Disposicion::CDC, tabulador()};
}

LineaConteo separaGeneral(const QString& linea, const FormatoImportacion& formato) {
    if (linea.trimmed().isEmpty())
        return {};
    const vexalon2::Utiles u;
    const QStringList campos = formato.separador.isEmpty() ? QStringList{linea} : linea.split(formato.separador);
    if (campos.size() >= 2 && formato.disposicion != Disposicion::C) {
        int iCodigo = 0, iCantidad = 1;
        if (formato.disposicion == Disposicion::CDC)
            iCantidad = 2;
        else if (formato.disposicion == Disposicion::CCD)
            iCodigo = 1, iCantidad = 0;
        // With a comma between fields, "779,12,5" is a count of 12,5 or a
        // count of 12 and a stray field: no reading tells which. A field
        // past the layout's that holds anything keeps the line out; taking
        // the first fields would cut the count without a word.
        if (formato.separador == QLatin1String(",")) {
            const qsizetype nombrados = formato.disposicion == Disposicion::CDC ? 3 : 2;
            for (qsizetype i = nombrados; i < campos.size(); ++i) {
                if (!u.DepuraTexto(campos[i]).trimmed().isEmpty()) {
                    LineaConteo l;
                    l.estado = LineaConteo::CamposDeMas;
                    l.cantidad = campos.mid(iCantidad).join(formato.separador);
                    return l;
                }
            }
        }
        const QString codigo = u.DepuraTexto(campos[iCodigo]);
        const QString cantidad = iCantidad < campos.size() ? u.DepuraTexto(campos[iCantidad]).trimmed() : QString();
        return conCodigoYCantidad(codigo, QStringLiteral("+"), cantidad);
    }
    if (formato.disposicion == Disposicion::C) {
        LineaConteo l;
        l.codigo = linea;
        l.signo = QStringLiteral("+");
        l.estado = estadoCodigo(l.codigo);
        if (l.estado == LineaConteo::Valida)
            l.estado = LineaConteo::SoloCodigo;
        return l;
    }
    QString copia = linea;
    copia.replace(QLatin1Char(','), QLatin1Char('+'));
    const qsizetype p = copia.indexOf(QLatin1Char('+'));
    if (p < 0) {
        LineaConteo l;
        l.estado = LineaConteo::SinSeparador;
        return l;
    }
    return conCodigoYCantidad(copia.mid(p + 1).trimmed(), QStringLiteral("+"), copia.left(p));
}

QString codigoRelleno14(const QString& codigo, bool respetaBalanza) {
    if (codigo.size() >= 14)
        return codigo;
    if (respetaBalanza && codigo.size() == 13 && codigo.startsWith(QLatin1Char('2')))
        return codigo.trimmed();
    QString r = vexalon2::Utiles().AlineaDerecha(codigo, 14);
    r.replace(QLatin1Char(' '), QLatin1Char('0'));
    return r;
}

namespace {

// Bytes read from the device at a time.
constexpr qsizetype kTrozoLectura = 1 << 16;

// The character of each Windows-1252 byte, as the program's codec reads it.
const QString& tablaCp1252() {
    static const QString tabla = [] {
        QByteArray todos(256, '\0');
        for (int b = 0; b < 256; ++b)
            todos[b] = char(b);
        return vb::fromCp1252(todos);
    }();
    return tabla;
}

} // namespace

LectorLineasConteo::LectorLineasConteo(QIODevice& origen) : origen_(origen) {
    buf_.reserve(kTrozoLectura + kLargoMaximoLinea + 1);
}

// Reads another piece into the buffer, keeping the part not yet given out.
bool LectorLineasConteo::llena() {
    if (fin_)
        return false;
    if (pos_ > 0) {
        buf_.remove(0, pos_);
        pos_ = 0;
    }
    const qsizetype antes = buf_.size();
    buf_.resize(antes + kTrozoLectura);
    const qint64 leidos = origen_.read(buf_.data() + antes, kTrozoLectura);
    buf_.resize(antes + qMax<qint64>(leidos, 0));
    if (huella_ && leidos > 0)
        huella_->addData(QByteArrayView(buf_.constData() + antes, qsizetype(leidos)));
    if (leidos <= 0) {
        fin_ = true;
        fallo_ = leidos < 0;
        return false;
    }
    if (primera_ && buf_.size() >= 3) {
        primera_ = false;
        if (buf_.startsWith("\xEF\xBB\xBF")) {
            utf8_ = true;
            pos_ = 3;
        }
    }
    return true;
}

void LectorLineasConteo::decodifica(const char* d, qsizetype n, QString& linea) const {
    if (utf8_) {
        linea = QString::fromUtf8(d, n);
        return;
    }
    const QChar* tabla = tablaCp1252().constData();
    linea.resize(n);
    QChar* destino = linea.data();
    for (qsizetype i = 0; i < n; ++i)
        destino[i] = tabla[uchar(d[i])];
}

bool LectorLineasConteo::siguiente(QString& linea, bool& larga) {
    larga = false;
    for (;;) {
        const char* d = buf_.constData();
        const qsizetype n = buf_.size();
        if (saltaLf_ && pos_ < n) {
            saltaLf_ = false;
            if (d[pos_] == '\n')
                ++pos_;
        }
        qsizetype i = pos_;
        while (i < n && d[i] != '\r' && d[i] != '\n')
            ++i;
        if (i < n) {
            larga = larga || i - pos_ > kLargoMaximoLinea;
            if (larga)
                linea.clear();
            else
                decodifica(d + pos_, i - pos_, linea);
            if (d[i] == '\r') {
                if (i + 1 < n) {
                    if (d[i + 1] == '\n')
                        ++i;
                } else {
                    saltaLf_ = true;
                }
            }
            pos_ = i + 1;
            return true;
        }
        // No end in what the buffer holds: an over-long line is dropped as
        // it is read, never kept whole.
        if (n - pos_ > kLargoMaximoLinea) {
            larga = true;
            pos_ = n;
        }
        if (!llena()) {
            if (pos_ < buf_.size()) {
                if (larga)
                    linea.clear();
                else
                    decodifica(buf_.constData() + pos_, buf_.size() - pos_, linea);
                pos_ = buf_.size();
                return true;
            }
            if (larga) {
                linea.clear();
                return true;
            }
            return false;
        }
    }
}

} // namespace exchange
