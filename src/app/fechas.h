#pragma once
// Date, time and hour functions shared by the whole program, and the present
// date and time as the database server tells it.
//
// None of these builds SQL with a date in it: a date that goes into a
// statement is written by db::sqlDateLiteral, never in the user's format.
#include "platform/vb/value.h"

#include <QString>

#include <functional>
#include <optional>

namespace app {

// Whether the operating date comes from the setting "FECHAOPERHASTA" when the
// server gives no date (setting "UTILIZARFECHADIA" is "SI"). The run-time
// settings load it.
extern bool gUtilizarFechaDia;

// Reads one setting (key, group) the way the settings module does: a missing
// key reads as one blank. The settings module installs the real reader;
// until then every key is missing. Passing an empty function restores that.
using LectorCfg = std::function<QString(const QString& clave, const QString& grupo)>;
void instalaLectorCfg(LectorCfg lector);
QString LeeCfg(const QString& clave, const QString& grupo = QStringLiteral("DATOS"));

// Patterns for vb::Format: "dd/mm/yy hh:mm", "dd/mm/yy", "hh:mm" ("/" and
// ":" come out as the locale's separators).
QString FormatoFechaHora();
QString FormatoFecha();
QString FormatoHora();

// A date text in the user's date order written "yyyymmdd" («15/06/2024» →
// «20240615»). A text that is no date comes back as it is.
QString FechaAAAAMMDD(const QString& fecha);

// Hours × 60 + minutes. With `soloTexto`: `hora` split at its first ":",
// each side's leading number. Without it: `hora`'s hour and minute when it
// reads as a date or time, else `hora` split as above when not blank, else
// the leading numbers of `horas` and `minutos`.
double HorasAMinutos(const QString& hora, const QString& horas, const QString& minutos, bool soloTexto);

// Minutes as hours: "02:10" for 130 with ":" (or the separator of the
// setting "SeparadorHora"; ":" when it is blank or `forzarDosPuntos`), the
// minutes first rounded to a whole number (ties to even) and the hours and
// the remaining minutes handed back too. With the separator "." decimal
// hours instead ("1.50" for 90, ".25" for 15) and `horas`/`resto` untouched.
QString MinutosAHoras(double minutos, qint32& horas, qint32& resto, bool forzarDosPuntos);
QString MinutosAHoras(double minutos, bool forzarDosPuntos = false);

// The statement that reads the server's clock.
inline QString sqlFechaServidor() { return QStringLiteral("select  getDate() as fecha"); }

// Runs `sql` on the main connection and gives the first row's "fecha", or
// nullopt when the statement returned no row. It throws a std::exception
// (core::VbError) when the statement cannot be run, e.g. without a connection.
using ConsultaFechaServidor = std::function<std::optional<vb::Value>(const QString& sql)>;
// The main database object installs its runner; an empty function removes it.
void instalaConsultaFechaServidor(ConsultaFechaServidor consulta);

// The present date and time from the database server, to the whole second.
// When the server returns no row: the date of "FECHAOPERHASTA" when
// gUtilizarFechaDia is set and it holds a date, else the workstation's
// clock. Without a connection (no runner, or the statement fails) the
// workstation's clock too, since every caller stores the result as "now".
// Lets no error out.
vb::Date FechaServidor();
vb::Date FechaServidor(const ConsultaFechaServidor& consulta);

} // namespace app
