#pragma once
// Small text functions shared by the whole program: yes/no texts, amounts,
// cleaning texts read from files and grids, searching small arrays and the
// bare name of a server. Text comparisons here ignore case.
#include "platform/vb/value.h"

#include <QString>
#include <QStringList>

namespace app {

// Default number of decimals for amounts, as the settings table gives it
// (a text: its leading number counts). The run-time settings load it.
extern QString gCantidadDecimales;

// A yes/no text as a Boolean. Lenient (`permisivo` true, what every caller
// uses): only "FALSE", "FALSO", "0", "NO" and "N" are false. Strict: only
// "TRUE", "VERDADERO", "-1", "1", "SI" and "S" are true. Case is ignored,
// blanks are not (" SI" is not "SI"); the empty text counts as "0".
bool TextoABooleano(const QString& texto, bool permisivo);

// Special decimal counts of FmtMoneda.
constexpr int kDecimalesConfigurados = -1;   // gCantidadDecimales
constexpr int kSinDecimales = -2;            // none
constexpr int kSinFormato = -3;              // the text as it came

// An amount text formatted for display in the user's locale, with
// `decimales` decimals (ties to the even digit) and, when `agrupar`, the
// locale's thousands separators. 0 decimals takes the locale's currency
// digits. When `ancho` is above 0 it is first cut to 25 (the caller's
// variable too) and the result is right-aligned in that many characters.
// A text that is no number counts as 0. Decimals below -3 raise error 5.
QString FmtMoneda(const QString& importe, int decimales, bool agrupar, int& ancho);
QString FmtMoneda(const QString& importe, int decimales, bool agrupar = true);

// The number of currency decimals of the user's locale (vb::locale()); 0
// when the locale does not tell.
int DigitosMonedaLocale();

// The value as text without NUL characters, characters 255 and line feeds,
// then trimmed of blanks. Null gives "".
QString QuitaNulos(const vb::Value& valor);

// Index of the first element from `inicio` on that equals `texto` (case
// ignored), -1 when none does or when `inicio` is past the last element.
// `inicio` below 0 raises error 9.
int BuscaEnArreglo(const QStringList& arreglo, const QString& texto, int inicio);

// The server's name without a protocol prefix ("tcp/") or a port (":1433");
// an instance ("SRV\INST") is kept. No trimming.
QString ServidorSinPuerto(const QString& Servidor);

} // namespace app
