#pragma once
// The desktop launcher the login window creates: a freedesktop ".desktop"
// entry in the user's desktop folder that starts this program on the typed
// server, database and user (never with a password).
#include <QString>

namespace app {

// The user's desktop folder; a test may name another ("" restores it).
QString carpetaEscritorio();
void setCarpetaEscritorio(const QString& carpeta);

// The parameter string of the launcher: " ; @server=SRV; @dbname=EMP;
// @usuario=ANA; @Password=; @ParametroAdicional=; vexa@ ; @UsuarioLogeado = ; @Caja=;"
QString argumentosAccesoDirecto(const QString& servidor, const QString& base, const QString& usuario);

// One argument of an Exec line as the desktop-entry format quotes it.
QString argumentoExec(const QString& argumento);

// The content of the entry (UTF-8 text, LF line ends).
QString contenidoAccesoDirecto(const QString& nombre, const QString& programa, const QString& argumentos,
                               const QString& icono);

// The entry's file: the program's title (its file name when the title is
// blank) and ".desktop", in the desktop folder.
QString rutaAccesoDirecto();

// Creates the entry for this program and tells the user; an existing entry
// is left as it is. A failure is reported and nothing is left half written.
void CreaAccesoDirecto(const QString& servidor, const QString& base, const QString& usuario);

} // namespace app
