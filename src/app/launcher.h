#pragma once
// The launcher of the suite's other programs. A program is started from the
// program folder (or a page of the suite's web application is opened) and
// handed the parameter string that every program of the suite reads at
// start-up, so that it connects to the same server and database as the same
// user.
//
// Programs are started with an argument list, never through a shell. A
// command line is readable by every local user (ps, /proc/<pid>/cmdline) and
// a process's environment only by its own user, so the whole parameter
// string travels in the started program's environment (CONTARIOS_PARAMETROS,
// which the suite's programs read before their arguments), and the one
// argument holds the same string without its "@Password" piece: a program
// that reads only its arguments connects as the same user and asks for the
// password.
#include <QString>

namespace app {

// The base address of the suite's web application on this workstation.
inline constexpr char kDireccionWebSuite[] = "http://localhost:5055/";

struct DatosParametros {
    QString servidor;
    QString dbName;
    QString usuario;      // the logged-in application user
    QString clave;        // that user's password
    QString adicional;    // the caller's additional parameter
    QString caja;         // the cash register number
};

// " ; @server=SRV; @dbname=EMP; @usuario=ANA; @Password=…; @ParametroAdicional=;
//  vexa@ ; @UsuarioLogeado = ANA; @Caja=1;" (one line, nothing between the pieces).
QString CadenaParametros(const DatosParametros& d);
// The same without the "; @Password=…" piece: what the command line holds.
QString CadenaParametrosSinClave(const DatosParametros& d);

enum class FormaLanzador {
    RutaCompleta,       // "SHELL:" and a path with a folder
    PaginaWeb,          // a page of the suite's web application
    ProgramaNombrado,   // "SHELL:" and a program of the program folder
    NombreSolo,         // a program of the program folder
};
FormaLanzador formaLanzador(const QString& item);

// The page opened for a web item: every "shell:" removed and the loopback
// host replaced by the server's bare name (what stands before "/" and "\").
QString direccionPaginaWeb(const QString& item, const QString& servidor);

// The program a full-path, named or bare item starts: the item's path, or
// the program folder and the item's name; found without regard to case,
// and without the ".exe" of the suite's Windows names when only the bare
// name is there.
QString programaDeItem(const QString& item, FormaLanzador forma, const QString& carpetaProgramas);

// A program of the suite in the program folder (see programaDeItem); ""
// when it is not there.
QString programaSuite(const QString& nombre);

// Where the suite's programs are: the folder of this program unless a test
// or the installer named another.
QString carpetaProgramas();
void setCarpetaProgramas(const QString& carpeta);   // "" restores the default

// Starts the program or opens the page of `item`. An additional parameter
// with a blank keeps only what follows its first blank (the caller's
// variable too). `resultado` is 1 when a program was started or a page
// opened, and stays 0 when nothing was started, which the user is told.
// Failures go to the program's error dialog ("MenuExes").
void MenuExes(const QString& item, QString& parametroAdicional, long& resultado);

} // namespace app
