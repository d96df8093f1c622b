#pragma once
// The suite's settings table (gTablaConfiguracion, "TA_CONFIGURACION"): one
// row per key and group. Cfg reads one setting, GrabaDfg writes or deletes
// one. Nothing is cached: every call is one statement on the main database.
//
// A read gives the row's Valor (Null as ""), or one blank when no row
// matches, so callers that need a default test the trimmed result. The key
// "THEME" reads "1" when blank or missing.
//
// Key and group reach the statement quoted (apostrophes doubled), so a key
// that holds an apostrophe is looked up as it is.
#include "platform/ado/recordset.h"
#include "platform/vb/value.h"

#include <QString>

namespace db {
class DB_Dll;
}

namespace app {

inline constexpr char kGrupoDatos[] = "DATOS";

// The settings table's name ("ta_configuracion" once the run-time settings
// are loaded; "TA_CONFIGURACION" when a read finds it blank).
extern QString gTablaConfiguracion;
// The table reads and writes go to: gTablaConfiguracion, or
// "TA_CONFIGURACION" while it is blank (before the settings are loaded), so
// an early write never builds a statement without a table.
QString tablaConfiguracion();

// "SELECT VALOR, valoraux FROM <tabla> with(nolock)  WHERE CLAVE = '<key
// trimmed>'" [+ " AND GRUPO ='<group>'" when the group is not "DATOS"]; all
// in upper case for the keys "[FECHA DESDE]" and "[FECHA HASTA]".
QString sqlCfg(const QString& campo, const QString& grupo, const QString& tabla);
// "SELECT * FROM <tabla> with(nolock)  WHERE CLAVE = '<key as given>'"
// [+ " AND GRUPO = '<group>'" when the group is not "DATOS"].
QString sqlGrabaDfg(const QString& clave, const QString& grupo, const QString& tabla);

// One setting of the main database. With the group "DATOS" (any case) the
// row is found by key alone, in whatever group it stands. `valorAux`
// receives the row's ValorAux ("" when none). Before the database is
// connected the result is "" and `valorAux` is left alone; a failure is shown
// by the program's error dialog ("Cfg": Retry reads again, Ignore goes on,
// anything else gives "").
QString Cfg(const QString& campo, QString& valorAux, const QString& grupo = QString::fromLatin1(kGrupoDatos));
QString Cfg(const QString& campo, const QString& grupo = QString::fromLatin1(kGrupoDatos));

// Writes one setting: the key stored trimmed and upper case, the value
// trimmed when `recortar`, ValorAux only when one is given (an existing row
// keeps its own otherwise). With the group "DATOS" an existing row is found
// by key alone and moved into "DATOS". With `borrar` the row is deleted
// instead; a key that does not exist is left missing. Shows nothing; true
// when the table now says what was asked.
bool GrabaDfg(const QString& clave, const vb::Value& valor, const QString& valorAux = {},
              bool politicaNegocio = false, const QString& grupo = QString::fromLatin1(kGrupoDatos),
              bool recortar = true, bool borrar = false);

// Makes Cfg the settings reader of the date and text functions (LeeCfg).
void instalaCfg();

// The reading and writing shared with the settings database: `sql` from
// sqlCfg / sqlGrabaDfg, run on `base`.
QString leeConfiguracion(db::DB_Dll& base, const QString& sql, const QString& campo, QString& valorAux,
                         const QString& rutina);
// How many settings readings failed and were not read on a retry (the user
// went on or left), since the program started. A loader of many settings
// stops reading after one such failure instead of asking for each key.
long lecturasFallidas();
bool grabaConfiguracion(db::DB_Dll& base, const QString& sql, const QString& clave, const vb::Value& valor,
                        const QString& valorAux, bool politicaNegocio, const QString& grupo, bool recortar,
                        bool borrar);

} // namespace app
