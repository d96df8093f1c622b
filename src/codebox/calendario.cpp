/*
 * Does the calendar arithmetic and the masked date entry without touching a widget or keeping
 * state between calls. Typed years go through anioTecleado, used by both textoDia and leerFecha,
 * so a short year means the same in either. armarAlmanaque lays a month out on a fixed grid, while
 * ClsDatosOk turns one key press into the next text and cursor and asks leerFecha for a verdict on
 * Enter. Input that names no date gives an empty, blank or zero result.
 */
#include "codebox/calendario.h"

#include <QRegularExpression>

namespace codebox {

namespace {

const char* const kCalendarioMeses[12] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                         "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

} // namespace

QString NombreMes(int nromes) {
    if (nromes < 1 || nromes > 12)
        return {};
    return QString::fromLatin1(kCalendarioMeses[nromes - 1]);
}

// The whole name must match, in any case. Outer blanks are not removed here, so callers trim
// first.
int Nromes(const QString& nombreMes) {
    for (int i = 0; i < 12; ++i)
        if (nombreMes.compare(QLatin1String(kCalendarioMeses[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

int CantidadDeDiasDelmes(int mes, int anio) {
    if (mes < 1 || mes > 12)
        return 0;
    return QDate(anio, mes, 1).daysInMonth();
}

QStringList anios() {
    QStringList l;
    for (int a = 1930; a <= 2049; ++a)
        l << QString::number(a);
    return l;
}

std::array<BotonDia, 42> armarAlmanaque(int mes, int anio) {
    std::array<BotonDia, 42> botones;
    for (auto& b : botones)
        b.caption = QStringLiteral(".");
    const QDate primero(anio, mes, 1);
    if (!primero.isValid())
        return botones;
    // Qt numbers Monday 1 to Sunday 7, and the remainder moves Sunday to 0. March 2024 starts on a
    // Friday, 5, so day 1 lands on button 5 and day 31 on button 35. The latest start, 6, with 31
    // days ends on button 36, inside the 42.
    const int inicio = primero.dayOfWeek() % 7;   // Sunday 0 .. Saturday 6
    const int dias = primero.daysInMonth();
    for (int d = 1; d <= dias; ++d) {
        BotonDia& b = botones[size_t(inicio + d - 1)];
        b.dia = d;
        b.caption = QString::number(d);
        const int wd = QDate(anio, mes, d).dayOfWeek();
        b.color = (wd == 6 || wd == 7) ? BotonDia::Rojo : BotonDia::Azul;
    }
    return botones;
}

std::optional<int> anioTecleado(const QString& texto) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})\\s*$"));
    const auto m = re.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    int anio = m.captured(1).toInt();
    // The number of digits decides, not the value: "05" is 2005, while "005" stays year 5.
    if (m.captured(1).size() <= 2)
        anio += anio < 30 ? 2000 : 1900;
    return anio;
}

QString textoDia(int dia, int mes, const QString& anio) {
    const auto a = anioTecleado(anio);
    if (!a || mes < 1 || mes > 12 || !QDate(*a, mes, dia).isValid())
        return {};
    return QDate(*a, mes, dia).toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<QDate> leerFecha(const QString& texto) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{1,4})\\s*$"));
    const auto m = re.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(*anioTecleado(m.captured(3)), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

Mascara ClsDatosOk(const QString& tag, const QString& texto, int caret, int maxLength, int keyAscii) {
    Mascara r{texto, caret, false};
    if (tag.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) != 0)
        return r;
    QString mask = texto.left(10).leftJustified(10, QLatin1Char(' '));
    mask[2] = QLatin1Char('/');
    mask[5] = QLatin1Char('/');
    // p is the one-based slot the key acts on, and slots 3 and 6 hold the slashes, so both
    // branches step over them. From an empty box, the keys 05032024 fill slots 1, 2, 4, 5 and 7 to
    // 10 and give "05/03/2024".
    int p = caret == 0 ? 1 : caret;
    // After the box takes a new text its cursor stands at the text's end.
    const int caretTrasTexto = 10;
    if (keyAscii >= '0' && keyAscii <= '9') {
        if (p == 3) p = 4;
        else if (p == 6) p = 7;
        if (p >= 1 && p <= 10)
            mask[p - 1] = QChar(keyAscii);
        p = p < maxLength ? p + 1 : caretTrasTexto;
    } else if (keyAscii == 8) {
        if (p == 3) p = 2;
        else if (p == 6) p = 5;
        if (p >= 1 && p <= 10)
            mask[p - 1] = QLatin1Char(' ');
        // Erasing slot 1 sends the cursor to the end of the text instead of leaving it at the
        // start.
        p = p > 1 ? p - 1 : caretTrasTexto;
    } else if (keyAscii == 13) {
        if (!leerFecha(texto))
            mask.clear();
    }
    for (int i = 0; i < mask.size(); ++i)
        if (i != 2 && i != 5 && !(mask[i] >= QLatin1Char('0') && mask[i] <= QLatin1Char('9')))
            mask[i] = QLatin1Char(' ');
    r.texto = mask;
    // A mask emptied by Enter has length 0, which brings the cursor back to 0.
    r.caret = std::min<int>(p, int(mask.size()));
    r.consumida = true;
    return r;
}

} // namespace codebox
