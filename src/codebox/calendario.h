#pragma once
// The month calendar and the masked date entry of the code box, as pure
// functions: the layout of a month on 42 day buttons, month names and
// lengths, and the ten-character mask "dd/mm/yyyy" applied key by key.
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace codebox {

QString NombreMes(int nromes);               // "Enero".."Diciembre"; "" outside 1..12
int Nromes(const QString& nombreMes);        // 0 for a text that is no month name
int CantidadDeDiasDelmes(int mes, int anio); // 0 for a month outside 1..12
QStringList anios();                         // "1930" .. "2049"

// One day button: its caption ("." without a day) and colour.
struct BotonDia {
    QString caption;
    int dia = 0;          // 0 without a day
    enum Color { Negro, Azul, Rojo } color = Negro;
};
// Column 0 is Sunday; a month starting on a Sunday puts day 1 on button 0.
std::array<BotonDia, 42> armarAlmanaque(int mes, int anio);

// The year a text names, as the typed date reads it: one or two digits are
// a year of this century below 30 and of the last one from 30 on ("24" is
// 2024, "95" 1995). Nothing for a text that is not digits.
std::optional<int> anioTecleado(const QString& texto);

// The date a day button writes: the whole dd/mm/yyyy. Empty when the month
// or the year is not one.
QString textoDia(int dia, int mes, const QString& anio);

// A date typed day first ("5/3/2024", "05/03/2024"); nothing when the text is no date.
std::optional<QDate> leerFecha(const QString& texto);

// One key through the date mask. `caret` is the text box's cursor (0 at the
// start); the answer holds the text and cursor the box takes. A box whose
// tag is not "FECHA" keeps the key (`consumida` false) and changes nothing.
struct Mascara {
    QString texto;
    int caret = 0;
    bool consumida = false;
};
Mascara ClsDatosOk(const QString& tag, const QString& texto, int caret, int maxLength, int keyAscii);

} // namespace codebox
