/*
 * General helpers for the forms: reading and shaping typed text, splitting paths, showing errors,
 * asking for a date, and placing windows and the pointer. The numeric conversions share
 * normalizaNumero, which brings typed amounts to one invariant form before Currency or double
 * parses them; text that is not a number counts as zero, while a number too large for TextoAEntero
 * or TextoADoble raises an overflow. Dialogs go through ui::port(), and sealing texts is left to
 * protegeTexto and abreTexto. The methods here keep nothing between calls, but PunteroMouse
 * changes the application's cursor stack.
 */
#include "platform/companion/utiles.h"

#include "platform/companion/secretos.h"
#include "platform/companion/ventanas.h"
#include "platform/controls/control.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vexalon2 {

namespace {

// Accepts ASCII digits only, where QChar::isDigit would also take those of other scripts. The
// empty text does not count.
bool esDigitos(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool esBlanco(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// The number of a text in invariant form ("-1234.5"), or nothing.
std::optional<QString> normalizaNumero(const QString& texto) {
    // Strips sign, brackets and currency mark first, then decides what points and commas mean.
    // "(1.234,50)" gives "-1234.50"; a blank text gives "0", but a text without digits gives
    // nothing.
    QString t = texto.trimmed();
    if (t.isEmpty())
        return QStringLiteral("0");
    bool negativo = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negativo = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.startsWith(QLatin1Char('$')))
        t = t.mid(1).trimmed();
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        // Signs combine: brackets and a minus cancel out, so "(-5)" is 5. A plus leaves the sign
        // as it was.
        negativo = negativo != t.startsWith(QLatin1Char('-'));
        t = t.mid(1).trimmed();
    } else if (t.endsWith(QLatin1Char('-'))) {
        negativo = !negativo;
        t.chop(1);
        t = t.trimmed();
    }
    // Looked for again because the mark may follow the sign, as in "-$5".
    if (t.startsWith(QLatin1Char('$')))
        t = t.mid(1).trimmed();

    int puntos = 0, comas = 0, digitos = 0;
    for (QChar c : t) {
        if (c == QLatin1Char('.'))
            ++puntos;
        else if (c == QLatin1Char(','))
            ++comas;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digitos;
        else
            return std::nullopt;
    }
    if (digitos == 0)
        return std::nullopt;

    QChar decimal;   // null: no decimal mark
    QChar grupo;
    // With both marks present the later one is the decimal: "1,234.50" and "1.234,50" both give
    // 1234.50. It may appear only once.
    if (puntos > 0 && comas > 0) {
        decimal = t.lastIndexOf(QLatin1Char('.')) > t.lastIndexOf(QLatin1Char(',')) ? QLatin1Char('.') : QLatin1Char(',');
        grupo = decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        if ((decimal == QLatin1Char('.') ? puntos : comas) > 1)
            return std::nullopt;
        if (t.indexOf(grupo, t.indexOf(decimal)) >= 0)
            return std::nullopt;   // a group mark after the decimal mark
    } else if (puntos + comas == 1) {
        decimal = puntos ? QLatin1Char('.') : QLatin1Char(',');
    } else if (puntos + comas > 1) {
        grupo = puntos ? QLatin1Char('.') : QLatin1Char(',');
    }
    QString limpio;
    limpio.reserve(t.size() + 2);
    if (negativo)
        limpio += QLatin1Char('-');
    for (QChar c : t) {
        if (!grupo.isNull() && c == grupo)
            continue;
        if (!decimal.isNull() && c == decimal) {
            // Completes a bare decimal, so ".5" becomes "0.5" and "-,5" becomes "-0.5"; the check
            // after the loop does the same for "5.".
            if (limpio.isEmpty() || limpio == QLatin1String("-"))
                limpio += QLatin1Char('0');
            limpio += QLatin1Char('.');
            continue;
        }
        limpio += c;
    }
    if (limpio.endsWith(QLatin1Char('.')))
        limpio += QLatin1Char('0');
    return limpio;
}

} // namespace

// Null and Empty become the empty text, so callers can use a field without testing for them; other
// values pass unchanged.
vb::Value Utiles::ValorCampo(const vb::Value& valor) const {
    if (valor.isNull() || valor.isEmpty())
        return vb::Value(QString());
    return valor;
}

QString Utiles::ValorATexto(const vb::Value& valor) const { return valor.text().trimmed(); }

// Pads numeric codes with blanks on the left: "42" at width 5 gives three blanks and "42". A code
// with other characters comes back untouched, outer blanks included, and a longer one is not cut.
QString Utiles::CompletaCodigo(const QString& codigo, int ancho) const {
    const QString limpio = codigo.trimmed();
    if (!esDigitos(limpio))
        return codigo;
    return limpio.size() >= ancho ? limpio : limpio.rightJustified(ancho, QLatin1Char(' '));
}

vb::Currency Utiles::TextoANumero(const QString& texto) const {
    const auto n = normalizaNumero(texto);
    return n ? vb::Currency::fromText(*n) : vb::Currency();
}

qint32 Utiles::TextoAEntero(const QString& texto) const {
    const vb::Currency redondeado = TextoANumero(texto).round(0);
    const qint64 entero = redondeado.raw() / vb::Currency::Scale;
    // Checked on 64 bits before narrowing; 2147483648 would otherwise wrap to a negative number.
    if (entero < std::numeric_limits<qint32>::min() || entero > std::numeric_limits<qint32>::max())
        throw core::VbError(core::err::Overflow, QStringLiteral("Desbordamiento"));
    return static_cast<qint32>(entero);
}

double Utiles::TextoADoble(const QString& texto) const {
    const auto n = normalizaNumero(texto);
    if (!n)
        return 0.0;
    bool ok = false;
    const double d = n->toDouble(&ok);
    // The text is already a well-formed number here, so a failure means it is beyond the range of
    // a double.
    if (!ok)
        throw core::VbError(core::err::Overflow, QStringLiteral("Desbordamiento"));
    return d;
}

// Does not cut a text longer than `ancho`, unlike CompletaTexto.
QString Utiles::AlineaDerecha(const QString& texto, int ancho) const {
    return texto.size() >= ancho ? texto : texto.rightJustified(ancho, QLatin1Char(' '));
}

QString Utiles::CompletaTexto(const QString& texto, int largo) const {
    if (largo <= 0)
        return {};
    // The last argument cuts longer texts, so the result has exactly `largo` characters: "abcdef"
    // at 4 gives "abcd".
    return texto.leftJustified(largo, QLatin1Char(' '), true);
}

// The three arguments are sets of characters, not words: "ab" removes each a and each b wherever
// they stand.
QString Utiles::QuitaCaracteres(const QString& texto, const QString& c1, const QString& c2, const QString& c3) const {
    const QString quitar = c1 + c2 + c3;
    if (quitar.isEmpty())
        return texto;
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (!quitar.contains(c))
            r += c;
    return r;
}

QString Utiles::Reemplaza(const QString& texto, const QString& buscar, const QString& poner) const {
    // Qt would insert `poner` around every character if asked to replace the empty text.
    if (buscar.isEmpty())
        return texto;
    QString r = texto;
    return r.replace(buscar, poner, Qt::CaseSensitive);
}

// Replaces whole words, case ignored: with "total" and "X", "Total SubTotal total" gives "X
// SubTotal X". The search runs over the original text, so what was put in is not searched again.
QString Utiles::ReemplazaPalabra(const QString& texto, const QString& buscar, const QString& poner) const {
    if (buscar.isEmpty())
        return texto;
    auto deNombre = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    QString r;
    r.reserve(texto.size());
    qsizetype desde = 0;
    for (;;) {
        const qsizetype i = texto.indexOf(buscar, desde, Qt::CaseInsensitive);
        if (i < 0)
            break;
        const qsizetype fin = i + buscar.size();
        const bool solo = (i == 0 || !deNombre(texto.at(i - 1))) && (fin >= texto.size() || !deNombre(texto.at(fin)));
        r += QStringView(texto).mid(desde, i - desde);
        // A match inside a longer name is copied as written, keeping its own case.
        r += solo ? poner : texto.mid(i, buscar.size());
        desde = fin;
    }
    r += QStringView(texto).mid(desde);
    return r;
}

// Counts the steps from blank to word, so runs of blanks add nothing. A line break is not a blank
// here: "a", a line break and "b" count as one word.
int Utiles::CuentaPalabras(const QString& texto) const {
    int n = 0;
    bool enPalabra = false;
    for (QChar c : texto) {
        const bool blanco = esBlanco(c);
        if (!blanco && !enPalabra)
            ++n;
        enPalabra = !blanco;
    }
    return n;
}

// Dropped characters leave no blank behind: a tab between "a" and "b" gives "ab".
QString Utiles::DepuraTexto(const QString& texto) const {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c.unicode() < 32 || c.unicode() == 127)
            continue;
        r += c;
    }
    return r;
}

bool Utiles::EstaEnLista(const QString& valor, const QStringList& lista) const {
    return lista.contains(valor, Qt::CaseInsensitive);
}

// Leaves exactly one bar at the end, however many there were. It is a backslash only when the path
// uses backslashes and no slash; the empty path stays empty, so it does not turn into the root.
QString Utiles::AgregaBarra(const QString& ruta) const {
    if (ruta.isEmpty())
        return ruta;
    auto esBarra = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    qsizetype fin = ruta.size();
    while (fin > 0 && esBarra(ruta.at(fin - 1)))
        --fin;
    const QString cuerpo = ruta.left(fin);
    const bool conInvertida = ruta.contains(QLatin1Char('\\')) && !ruta.contains(QLatin1Char('/'));
    return cuerpo + (conInvertida ? QLatin1Char('\\') : QLatin1Char('/'));
}

// "C:\datos\lista.txt" gives "C:", "\datos\", "lista" and "txt": the folder keeps its bars and the
// extension loses its point.
void Utiles::SeparaRuta(const QString& ruta, QString& unidad, QString& carpeta, QString& nombre,
                        QString& extension) const {
    // Copied before the outputs are written, so the split still works when `ruta` and an output
    // are the same string.
    QString resto = ruta;
    unidad.clear();
    if (resto.size() >= 2 && resto.at(1) == QLatin1Char(':') && resto.at(0).isLetter()) {
        unidad = resto.left(2);
        resto = resto.mid(2);
    }
    const qsizetype barra = std::max(resto.lastIndexOf(QLatin1Char('/')), resto.lastIndexOf(QLatin1Char('\\')));
    // Without a bar the index is -1, which makes the folder empty and the whole rest the file
    // name.
    carpeta = resto.left(barra + 1);
    const QString archivo = resto.mid(barra + 1);
    const qsizetype punto = archivo.lastIndexOf(QLatin1Char('.'));
    // A point in first place starts a name, not an extension: ".perfil" is all name.
    if (punto > 0) {
        nombre = archivo.left(punto);
        extension = archivo.mid(punto + 1);
    } else {
        nombre = archivo;
        extension.clear();
    }
}

// Returns the operator's answer as the message port gives it, or 0 without showing anything when
// there is no error.
int Utiles::MuestraError(const core::VbError& error, std::optional<int> opcion, const QString& rutina) const {
    if (error.number() == 0)
        return 0;
    QString texto = QStringLiteral("Ha ocurrido el Siguiente Error (%1) %2")
                        .arg(QString::number(error.number()), error.description().trimmed());
    if (!rutina.trimmed().isEmpty())
        texto += QStringLiteral("\nRutina: ") + rutina.trimmed();
    if (!error.source().trimmed().isEmpty())
        texto += QStringLiteral("\nOrigen: ") + error.source().trimmed();
    // In the MsgBox style numbers, 2 asks for Abort, Retry and Ignore and 16 for the critical
    // icon.
    constexpr int AbortarReintentarOmitirConStop = 2 + 16;
    return ui::port().message(
        ui::messageFromStyle(texto, opcion.value_or(AbortarReintentarOmitirConStop), QStringLiteral("Aviso al operador")));
}

int Utiles::MuestraError(const core::VbError& error, const QString& rutina) const {
    return MuestraError(error, std::nullopt, rutina);
}

QString Utiles::Encripta(const QString& texto) const { return protegeTexto(texto); }

// A text that cannot be opened gives the empty text, the same as an empty input; key-file errors
// still reach the caller.
QString Utiles::Desencripta(const QString& texto) const { return abreTexto(texto).value_or(QString()); }

bool Utiles::EsArregloControles(const QObject* control) const { return control && ctl::isArrayMember(control); }

// Starts from the date in `fecha`, or from today when it cannot be read. `fecha` changes only when
// the operator accepts a valid date.
bool Utiles::PideFecha(QString& fecha) const {
    VentanaFecha ventana;
    const auto inicial = vb::parseDate(fecha.trimmed());
    ventana.setFecha(inicial ? inicial->date() : QDate::currentDate());
    if (ui::port().runModal(ventana) != VentanaFecha::Aceptada || !ventana.fecha().isValid())
        return false;
    fecha = ventana.fecha().toString(vb::shortDatePattern(vb::locale()));
    return true;
}

void Utiles::CentraFormulario(QWidget* ventana, bool sobrePadre) const {
    if (!ventana)
        return;
    QRect zona;
    QWidget* padre = ventana->parentWidget() ? ventana->parentWidget()->window() : nullptr;
    if (sobrePadre && padre)
        zona = padre->frameGeometry();
    else if (QScreen* pantalla = ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen())
        zona = pantalla->availableGeometry();
    // Also covers having no screen at all, as the rectangle is then still empty.
    if (zona.isEmpty())
        return;
    // Measured with the frame, as move() places the frame too. A 400 by 300 window on a 1920 by
    // 1080 area goes to 759, 389.
    const QSize tam = ventana->frameGeometry().size();
    ventana->move(zona.center().x() - tam.width() / 2, zona.center().y() - tam.height() / 2);
}

void Utiles::PunteroMouse(int puntero) const {
    if (puntero == 11 || puntero == 13) {
        QApplication::setOverrideCursor(puntero == 11 ? Qt::WaitCursor : Qt::BusyCursor);
        return;
    }
    // Each wait or busy call pushes one more cursor, so the whole stack is emptied; one other
    // value undoes any number of nested calls.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace vexalon2
