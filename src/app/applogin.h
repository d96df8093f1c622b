#pragma once
// The application user check against TA_USUARIOS, the access log in
// Control_Acceso (one row per run, opened at start-up, closed at shutdown)
// and the program's shutdown.
//
// User passwords are stored as salted slow hashes (crypto_pwhash_str) and
// are only verified, never read back: nobody can log in with the stored
// value, and no user name logs in without its password. Every value reaches
// SQL quoted (apostrophes doubled).
#include <QString>

namespace app {

// The program's own name as the access log and the menu tasks know it.
QString nombrePrograma();

// Whether `clave` is the password whose hash is `almacenada`. A row without a
// stored password (Null or blank) takes no password at all, not even the
// empty one; a stored text that is no hash never matches.
bool verificaClave(const QString& almacenada, const QString& clave);

// What a user without a stored password is told when he tries the empty one.
QString mensajeUsuarioSinClave(const QString& usuario);

// "SELECT * FROM TA_USUARIOS WHERE NOMBRE = '<user, trimmed>' AND (SISTEMA =
// 'zt417mx' OR SISTEMA = 'VEXA')": the user's rows of this suite only.
QString sqlValidaUsuario(const QString& usuario);

// Whether the user may enter with that password. With a row: gUsuarioLogeado
// becomes `Usuario` and the database object's administrator flag is set from
// the row, whether or not the password matched. Without one nothing changes.
// A user whose row has no password is refused; when he gave the empty one he
// is told (mensajeUsuarioSinClave) to ask the administrator for a password.
// Errors (a statement that cannot be read) reach the caller as core::VbError.
bool ValidaUsuario(const QString& Usuario, const QString& Clave);

// The menu task lookup of the access row.
QString sqlTareaUsuario(const QString& usuario, const QString& programa);
// The exit stamp of this run's row only, and only once.
QString sqlRegistraEgreso(const QString& fechaHora, qint32 id);

// Writes this run's access row (machine, user, program, menu task, entry
// time) and keeps its id in gIdControlAcceso. `Formulario` empty means the
// program's own name. Never stops the caller: a failed insert is reported by
// the script runner and leaves gIdControlAcceso as it was.
void RegistraIngreso(const QString& Formulario = {});
// Stamps the exit time on this run's row (nothing when there is none).
// A failure is shown in a message box.
void RegistraEgreso();
// The shutdown: closes the access row and releases the global objects (the
// lookup engine lives until the process ends). A use afterwards creates
// them anew.
void FinalizaAplicacion();

} // namespace app
