/*
 * Splits a barcode printed by a scale into article code, quantity and amount, following a format
 * text such as "0CCCCCPPPPP". decodificaBalanza first rules out readings that cannot be scale
 * codes, then settles the sign and the starting position, and last cuts the fields by fixed
 * positions. ajustaUnidadBalanza may run afterwards on the same reading to suit the article's
 * unit. DigitoVerificador stands apart and computes a check digit.
 */
#include "lookup/balanza.h"

#include "platform/companion/utiles.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"

#include <cmath>

namespace lookup {

namespace {

// Shared by all readings: the first failed division sets it, and the warning stays silent until
// reiniciaAvisoDecimalesEAN clears it.
bool avisoMostrado = false;

bool igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// VB's Mid: n characters from the 1-based position p.
QString mid(const QString& t, int p, int n) { return p < 1 ? QString() : t.mid(p - 1, n); }

double numero(const QString& t) { return vexalon2::Utiles().TextoANumero(t).toDouble(); }

} // namespace

std::optional<double> divisorEAN(const QString& decimalesEAN) {
    // Val reads a blank setting as 0, which gives divisor 1. Values such as 5 or 2.5 match no
    // index and give nullopt.
    const double n = vb::Val(decimalesEAN.trimmed());
    static const double divisores[] = {1, 10, 100, 1000, 10000};
    for (int i = 0; i < 5; ++i)
        if (n == i)
            return divisores[i];
    return std::nullopt;
}

bool esNumero(const QString& texto) { return !texto.trimmed().isEmpty() && vb::IsNumeric(vb::Value(texto)); }

void reiniciaAvisoDecimalesEAN() { avisoMostrado = false; }

// Works in place on l. A reading that is no scale code has escala cleared and still returns true;
// false comes only from the CCCCCCQQQQQ step, when runStep says not to go on.
bool decodificaBalanza(LecturaBalanza& l, const QString& tipoEAN, const QString& decimalesEAN,
                       const core::ErrorAnswer& onError) {
    if (!l.escala)
        return true;
    QString& c = l.Codigo;
    const auto noEs = [&] {
        l.escala = false;
        return true;
    };
    // Must come before the shape test below, which would accept thirteen digits starting with 7.
    if (c.size() > 12 && c.startsWith(QLatin1String("77")))
        return noEs();
    // The search for a minus starts at index 1 because a leading one is the sign of the reading.
    if (c.contains(u'.') || c.contains(u'/') || c.contains(u'$') || c.contains(u'*') || c.indexOf(u'-', 1) > 0)
        return noEs();
    const qsizetype lt = c.trimmed().size();
    const bool num = esNumero(c);
    // The last alternative admits any twelve characters, digits or not, so a code part may still
    // prove not to be a number further down.
    const bool forma = (c.size() == 13 && c.startsWith(u'2') && num) ||
                       (c.size() == 14 && c.startsWith(QLatin1String("-2")) && num) ||
                       (lt == 12 && c.startsWith(u'0') && num) ||
                       (lt == 13 && c.startsWith(QLatin1String("-0")) && num) ||
                       (lt == 13 && c.startsWith(u'0') && num) || (lt == 13 && c.startsWith(u'7') && num) ||
                       lt == 12;
    if (!forma)
        return noEs();

    int s = 2;
    if (lt == 13 && c.startsWith(u'-')) {
        c.remove(0, 1);
        s = 1;
        l.signo = -1;
    }
    if (lt == 13 && c.startsWith(u'0')) {
        s = 2;
        l.signo = 1;
    }
    // lt still counts the minus, so 14 means thirteen digits once it is removed. When no branch
    // here sets signo, the value passed in by the caller applies.
    if (lt == 14 && c.startsWith(u'-')) {
        c.remove(0, 1);
        s = 2;
        l.signo = -1;
    }
    // Twelve characters lack the leading digit that s = 2 skips, so starting at 1 lines the fields
    // up with those of a longer code.
    if (c.size() == 12)
        s = 1;
    const QString t = tipoEAN.trimmed();
    if (t.isEmpty())
        return true;

    // A copy is needed because c refers to l.Codigo: assigning the code part to it would destroy
    // the digits still to be cut.
    const QString original = c;
    const int largo = int(original.size());
    const std::optional<double> divisor = divisorEAN(decimalesEAN);
    // A value divided by the divisor; without one the site's setting is
    // wrong: told once, and the value is left as it was.
    const auto dividido = [&](const QString& parte) -> std::optional<double> {
        if (!divisor) {
            if (!avisoMostrado) {
                avisoMostrado = true;
                ui::msgBox(QStringLiteral("La configuración DECIMALESEAN (\"") + decimalesEAN.trimmed() +
                               QStringLiteral("\") no es válida: debe ser un número de 0 a 4. "
                                              "Los códigos de balanza no se leerán hasta corregirla."),
                           ui::Buttons::OK, ui::Icon::Exclamation);
            }
            return std::nullopt;
        }
        return numero(parte) / *divisor;
    };
    const auto aImporte = [&](std::optional<double> v) {
        if (v)
            l.Importe = vb::Currency::fromDouble(*v);
    };
    // Has to run once and after aImporte, since it multiplies the stored amount; a second call
    // would undo a negative sign.
    const auto porSigno = [&] { l.Importe = vb::Currency::fromDouble(l.Importe.toDouble() * l.signo); };
    // Weights are thousandths whatever the decimals setting: "01250" gives 1.25.
    const auto peso = [&](int p, int n) { l.Cantidad = l.signo * (numero(mid(original, p, n)) / 1000.0); };
    const auto cantidadDividida = [&](int p, int n) {
        if (const auto v = dividido(mid(original, p, n)))
            l.Cantidad = l.signo * *v;
    };
    // largo counts blanks around the code and lt does not, so a padded reading can get this far
    // with another length.
    const bool cortable = largo == 12 || largo == 13;

    // With 2123450012509 and two decimals, positions 2 to 6 give code 12345 and positions 7 to 12
    // give 001250, an amount of 12.50.
    if (igual(t, "2CCCCCTTTTTT0")) {
        if (cortable) {
            c = mid(original, s, 5);
            aImporte(dividido(mid(original, largo == 12 ? 6 : 7, 6)));
        }
        l.Cantidad = l.signo;
        porSigno();
    } else if (igual(t, "0CCCCCPPPPPP")) {
        c = mid(original, s, 5);
        peso(s + 5, 6);
    } else if (igual(t, "0CCCCCTTTTT")) {
        if (cortable) {
            c = mid(original, s + 1, 5);
            aImporte(dividido(mid(original, s + 6, 5)));
        }
        l.Cantidad = l.signo;
        porSigno();
    } else if (igual(t, "CCCCCTTTTTT")) {
        if (cortable) {
            c = mid(original, s, 5);
            aImporte(dividido(largo == 12 ? mid(original, s + 5, 6) : mid(original, s + 6, 5)));
        }
        l.Cantidad = l.signo;
        porSigno();
    } else if (igual(t, "CCCC0TTTTTT")) {
        c = mid(original, s, 4);
        l.Cantidad = l.signo;
    } else if (igual(t, "CCCCCCTTTTT")) {
        c = mid(original, s, 6);
        aImporte(dividido(mid(original, s + 6, 5)));
        l.Cantidad = l.signo;
    } else if (igual(t, "CCCCC0PPPPP")) {
        c = mid(original, s, 4);
    } else if (igual(t, "CCCCC0QQQQQ")) {
        c = mid(original, s, 5);
    } else if (igual(t, "CCCCCCPPPPP")) {
        c = mid(original, s, 6);
        peso(s + 6, 5);
    } else if (igual(t, "CCCCCTTTTT")) {
        c = mid(original, s + 1, 5);
        aImporte(dividido(mid(original, s + 6, 5)));
        l.Cantidad = l.signo;
    } else if (igual(t, "CCCCTTTTT")) {
        c = mid(original, s + 2, 4);
        aImporte(dividido(mid(original, s + 6, 5)));
        l.Cantidad = l.signo;
    } else if (igual(t, "CCCCCCQQQQQ")) {
        // The code part is a whole number written back without leading zeros.
        const QString parte = mid(original, s, 6);
        // "001234" becomes "1234". A part that is not a number throws before c is assigned, so
        // Codigo then still holds the uncut reading.
        const bool sigue = core::runStep(
            [&] {
                if (!esNumero(parte))
                    throw core::VbError(13, QStringLiteral("No coinciden los tipos"), QStringLiteral("ExisteArticulo"));
                c = QString::number(qint64(std::nearbyint(vb::Val(parte))));
            },
            onError);
        if (!sigue)
            return false;
        cantidadDividida(s + 6, 5);
    } else if (igual(t, "00CCCCPPPPP")) {
        c = mid(original, s + 2, 4);
        peso(s + 6, 5);
    } else if (igual(t, "00CCCCQQQQQ")) {
        c = mid(original, s + 2, 4);
        cantidadDividida(s + 6, 5);
    } else if (igual(t, "0CCCCCPPPPP")) {
        c = mid(original, s + 1, 5);
        peso(s + 6, 5);
    } else if (igual(t, "0CCCCCQQQQQ")) {
        c = mid(original, s + 1, 5);
        cantidadDividida(s + 6, 5);
    } else if (igual(t, "7CCCPPPPPP")) {
        c = mid(original, s + 1, 3);
        peso(s + 6, 5);
    } else if (igual(t, "CCCCCPPPPPP")) {
        c = mid(original, s + 1, 5);
        peso(s + 6, 5);
    }
    // A format not listed above also ends here, with Codigo uncut and escala still set.
    return true;
}

// Call it once, after decodificaBalanza, because it scales Cantidad in place. For an article not
// kept in unidadKG, a weight of 1.25 becomes 1250, and under 0CCCCCQQQQQ the quantity becomes one
// unit with its sign.
void ajustaUnidadBalanza(LecturaBalanza& l, const QString& tipoEAN, const QString& udBase, const QString& unidadKG) {
    if (!l.escala || udBase.trimmed().compare(unidadKG.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    const QString t = tipoEAN.trimmed();
    if (igual(t, "0CCCCCPPPPPP") || igual(t, "0CCCCCPPPPP"))
        l.Cantidad *= 1000;
    else if (igual(t, "0CCCCCQQQQQ"))
        l.Cantidad = l.signo;
}

// Takes the weighted sum up to the next multiple of ten: 200123401234 adds up to 42 and gives "8".
// Characters that are not digits count as 0, and other lengths give an empty string.
QString DigitoVerificador(const QString& codigo) {
    const qsizetype n = codigo.size();
    if (n != 8 && n != 12 && n != 13)
        return QString();
    const QString pesos = n == 13 ? QStringLiteral("3131313131313") : QStringLiteral("131313131313");
    int suma = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = codigo.at(i);
        const int valor = (ch >= u'0' && ch <= u'9') ? ch.unicode() - u'0' : 0;
        suma += valor * (pesos.at(i).unicode() - u'0');
    }
    const int d = suma % 10;
    return d == 0 ? QStringLiteral("0") : QString::number(10 - d);
}

} // namespace lookup
