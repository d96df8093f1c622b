/*
 * Turns loosely written texts into usable values: yes/no flags, display amounts, cleaned cell
 * texts, list positions and bare server names. Amount formatting is the only part that depends on
 * shared state: it reads the configured decimal count and, when that comes to 0, the locale's
 * currency digits. The other functions work from their arguments alone.
 */
#include "app/texto.h"

#include "platform/companion/globales.h"
#include "platform/vb/vb.h"

namespace app {

// While this is still empty, Val reads it as 0, so FmtMoneda falls back to the locale's currency
// digits.
QString gCantidadDecimales;

bool TextoABooleano(const QString& texto, bool permisivo) {
    const QString t = texto.isEmpty() ? QStringLiteral("0") : texto.toUpper();
    if (permisivo) {
        static const QStringList falsos = {QStringLiteral("FALSE"), QStringLiteral("FALSO"), QStringLiteral("0"),
                                           QStringLiteral("NO"), QStringLiteral("N")};
        return !falsos.contains(t);
    }
    static const QStringList verdaderos = {QStringLiteral("TRUE"), QStringLiteral("VERDADERO"),
                                           QStringLiteral("-1"),   QStringLiteral("1"),
                                           QStringLiteral("SI"),   QStringLiteral("S")};
    return verdaderos.contains(t);
}

int DigitosMonedaLocale() {
    // Qt keeps the locale's currency digits but shows them only through a
    // formatted amount: count the digits after the decimal separator of one.
    const QLocale l = vb::locale();
    const QString texto = l.toCurrencyString(1.0, QStringLiteral(" "));
    const qsizetype punto = texto.lastIndexOf(l.decimalPoint());
    if (punto < 0)
        return 0;
    int digitos = 0;
    // Stops at the first non-digit, so a symbol placed after the amount is not counted: "1.00 "
    // gives 2.
    for (qsizetype i = punto + l.decimalPoint().size(); i < texto.size() && texto[i].isDigit(); ++i)
        ++digitos;
    return digitos;
}

QString FmtMoneda(const QString& importe, int decimales, bool agrupar, int& ancho) {
    if (decimales == kSinFormato)
        return importe;
    int d = decimales;
    if (d == kDecimalesConfigurados)
        d = vb::CLng(vb::Val(gCantidadDecimales));
    if (d == 0)
        d = DigitosMonedaLocale();
    // Must follow the test for 0, or a request for no decimals would be replaced by the locale's
    // digits.
    if (d == kSinDecimales)
        d = 0;
    const QString mascara = (agrupar ? QStringLiteral("###,###,###,###0.") : QStringLiteral("############0."))
                            + vb::String(d, QLatin1Char('0'));   // a negative count raises error 5
    vb::Currency monto = vexalon2::gUtiles().TextoANumero(importe);
    // Currency holds four decimals, so rounding matters only below 4.
    if (d < 4)
        monto = monto.round(d);
    QString r = vb::Format(vb::Value(monto), mascara);
    // The mask always ends in a decimal point, which would otherwise stay behind the whole number.
    if (d == 0 && (r.endsWith(QLatin1Char('.')) || r.endsWith(QLatin1Char(','))))
        r.chop(1);
    if (ancho > 0) {
        if (ancho > 25)
            ancho = 25;
        r = vexalon2::gUtiles().AlineaDerecha(r, ancho);
    }
    return r;
}

QString FmtMoneda(const QString& importe, int decimales, bool agrupar) {
    int ancho = 0;
    return FmtMoneda(importe, decimales, agrupar, ancho);
}

QString QuitaNulos(const vb::Value& valor) {
    QString t = valor.text();
    t.remove(QChar(0));
    t.remove(QChar(0xFF));
    t.remove(QLatin1Char('\n'));
    // Trimming comes last so that blanks uncovered by the removals go too: "A \n" becomes "A".
    return vb::Trim(t);
}

int BuscaEnArreglo(const QStringList& arreglo, const QString& texto, int inicio) {
    if (inicio < 0)
        vb::raise(core::err::SubscriptOutOfRange);
    for (qsizetype i = inicio; i < arreglo.size(); ++i)
        if (arreglo[i].compare(texto, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QString ServidorSinPuerto(const QString& Servidor) {
    QString r = Servidor;
    // The prefix goes first: "tcp/SRV:1433" becomes "SRV:1433", then "SRV".
    const qsizetype barra = r.indexOf(QLatin1Char('/'));
    if (barra >= 0)
        r = r.mid(barra + 1);
    const qsizetype dosPuntos = r.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0)
        r = r.left(dosPuntos);
    return r;
}

} // namespace app
