#pragma once
// What the program answers on its command line besides the suite's
// parameter string: its usage, and the preparation of a new server database.
//
//   contarios --help | -h          the usage, without a display
//   contarios --version | -v       the version
//   contarios --crear-base "@Server=host:port; @DbName=base;"
//       creates the suite's tables on that (empty) database and, while it
//       holds no users or articles, the sample company; safe to run again.
//   contarios --login-servidor postgresql|sqlserver ROL   (password on stdin)
//       keeps the engine and the server login in "ZT417mx.INI", the password
//       protected with the local key; nothing is echoed.
#include <QString>

namespace app {

// Exit codes of --crear-base.
inline constexpr int kCreaBaseBien = 0;
inline constexpr int kCreaBaseFallo = 1;

// The usage text: parameter string, engine settings, files.
QString textoAyuda();

// Creates the suite's tables and the sample company on the database the
// parameter string names (its "@Server" and "@DbName"), with the engine of
// "ZT417mx.INI" ([Plataforma] Motor) and the server login of [LoginBase].
// The tables are made in one transaction and only what is missing; the
// sample company is loaded in one transaction of its own while the database
// holds no users and no articles, so a second run, or a run after a failed
// one, finishes the work without doubling anything. The report (Spanish,
// without the password) goes to *informe. Returns kCreaBaseBien or
// kCreaBaseFallo.
int CreaBase(const QString& cadena, QString* informe);

// Writes [Plataforma] Motor and [LoginBase] Usuario and Clave (protected,
// "ENC1:…") of "ZT417mx.INI". A blank password keeps the suite's convention
// (the database name). kCreaBaseFallo with the reason in *informe for an
// engine it does not know.
int GuardaLoginServidor(const QString& motor, const QString& usuario, const QString& clave, QString* informe);

} // namespace app
