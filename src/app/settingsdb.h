#pragma once
// The suite's small settings database on the main server (gBaseConfiguracion),
// which gives the main connection its command timeout, and the remote
// database object (gBaseRemota), which reaches a point-of-sale database or
// the remote statistics server whose address and login the settings
// database holds.
//
// The logins of both are per-machine settings of "ZT417mx.INI":
//   [BaseConfiguracion]  Base, Usuario, Clave    (each "ZQ_RECOPILACION" by default)
//   [Estadisticas]       Servidor, Servidor1     (the two default statistics hosts)
//                        Base, Usuario, Clave    (each "VUVADADUVAZI" by default)
// A Clave may be kept protected ("ENC1:…", see secretos.h) instead of in
// clear. Passwords are never shown or logged.
#include "platform/vb/value.h"

#include <QString>

namespace db {
class DB_Dll;
}

namespace app {

// A value of "ZT417mx.INI" kept protected ("ENC1:…") is opened; one that
// cannot be opened counts as no value; a value in clear is taken as written.
QString abreSiProtegido(const QString& valor);

// Command timeout of the main connection in seconds; 45 unless the settings
// database says otherwise.
extern qint16 gTimeOut;
inline constexpr qint16 kTimeOutPorDefecto = 45;

db::DB_Dll& gBaseConfiguracion();
db::DB_Dll& gBaseRemota();
// Releases both (at shutdown); a later use creates them again.
void releaseBasesAuxiliares();

// The per-machine logins.
struct LoginAuxiliar {
    QString base, usuario, clave;
};
LoginAuxiliar loginBaseConfiguracion();
LoginAuxiliar loginEstadisticas();
QString servidorEstadisticas(int juego);   // 0: "Servidor", 1: "Servidor1"

// Creates the settings database with its table on the embedded engine when
// it is missing. False with a Spanish reason in *why; true when it exists or
// another engine keeps it.
bool aseguraBaseConfiguracion(QString* why = nullptr);

// (Re)opens the settings database on the main server and sets gTimeOut from
// its key "TimeOut" (group "BaseDeDatos"), writing "TimeOut" = 0 there when
// it is missing, blank or 0, so an administrator finds where to set it.
// Silent: a database that cannot be opened leaves 45.
void ConectaBaseConfiguracion();

// One setting of the settings database, found by key alone in any group;
// " " when missing. "THEME" reads "1" when blank. Failures go to the
// program's error dialog ("CfgQV").
QString CfgQV(const QString& clave, QString& valorAux);
QString CfgQV(const QString& clave);
// Writes one setting there: the first row with the key, whatever its group,
// is rewritten and moved to `grupo`; shows nothing. True when written.
bool GrabaCfgQV(const QString& clave, const vb::Value& valor, const QString& valorAux = {},
                bool politicaNegocio = false, const QString& grupo = QStringLiteral("DATOS"), bool recortar = true);

// The point-of-sale terminal marked reachable, or unreachable at the time
// given (as the database object's date literal).
QString sqlTerminalConectada(const QString& codigoTerminal);
QString sqlTerminalDesconectada(const QString& codigoTerminal, const vb::Date& deteccion);

// Opens gBaseRemota: with a server, that point-of-sale database (marking the
// terminal in "V_TA_TPV" of the main database when a code is given); without
// one, the remote statistics server of the settings database, first set then
// second, writing the defaults of blank keys (a blank password key is not
// written: its default is used in memory only). The port "3306" answers false
// at once. True when open. `sinUso` is accepted for callers and not read.
bool ConexionBaseRemota(const QString& servidor, const QString& baseDatos, const QString& usuario,
                        const QString& claveAcceso, const QString& codigoTerminal, const QString& puerto,
                        bool sinUso = true);

} // namespace app
