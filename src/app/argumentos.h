#pragma once
// Where the program's parameter string comes from, and the password kept
// out of what other local users can read.
//
// A command line is readable by every local user (ps, /proc/<pid>/cmdline).
// The parameter string can therefore come, in this order of preference:
//   --parametros-stdin        the first line of the standard input
//   CONTARIOS_PARAMETROS      an environment variable, removed from the
//                             environment once read (so programs started
//                             later do not inherit it)
//   the command line          after the program's name, joined by blanks
// Whatever the start-up's reader takes as the password on the command line
// is blanked in the process's own argument memory as soon as the string is
// read, as database clients do.
#include <QString>

#include <cstdio>

namespace app {

inline constexpr char kOpcionParametrosEntrada[] = "--parametros-stdin";
inline constexpr char kVariableParametros[] = "CONTARIOS_PARAMETROS";

struct ParametrosPrograma {
    QString cadena;            // the parameter string (empty: none given)
    bool desdeLinea = false;   // it came from the command line
};

// Reads the parameter string once (from `entrada` for --parametros-stdin,
// from the environment, or from argv), then blanks the password on the
// command line. `argc`/`argv` as main received them (after the application
// object took its own options).
ParametrosPrograma tomaParametrosPrograma(int argc, char** argv, std::FILE* entrada = stdin);

// Overwrites with blanks, in place, every character the start-up's reader
// takes as the "@Password" value in the arguments after the program's
// name (joined by blanks, as the command line is read; a value may run over
// several arguments). The "=" is kept, so the rest still reads as before.
void borraClaveDeArgumentos(int argc, char** argv);

} // namespace app
