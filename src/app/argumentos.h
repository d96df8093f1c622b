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
// The password on the command line and the variable's value are blanked in
// the process's own memory (what /proc/<pid>/cmdline and /proc/<pid>/environ
// show) first thing in main, before anything else runs; the program reads
// them from a private copy.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace app {

inline constexpr char kOpcionParametrosEntrada[] = "--parametros-stdin";
inline constexpr char kVariableParametros[] = "CONTARIOS_PARAMETROS";

struct ParametrosPrograma {
    QString cadena;            // the parameter string (empty: none given)
    bool desdeLinea = false;   // it came from the command line
};

// What the program starts with, taken out of the reach of other local users
// as it is built (first thing in main): the process's arguments are copied
// and the password blanked in the originals, and the variable's value is
// kept here, blanked in the environment block and removed from the
// environment. The application object and the reader below work on the copy.
class ArgumentosPrivados {
public:
    ArgumentosPrivados(int argc, char** argv);
    ArgumentosPrivados(const ArgumentosPrivados&) = delete;
    ArgumentosPrivados& operator=(const ArgumentosPrivados&) = delete;

    // The copy, as main's own (the application object may take its options
    // out of it).
    int& argc() { return argc_; }
    char** argv() { return punteros_.data(); }
    // CONTARIOS_PARAMETROS as the process found it; none when it was not set.
    const std::optional<QByteArray>& variable() const { return variable_; }

private:
    int argc_ = 0;
    std::vector<std::string> copias_;
    std::vector<char*> punteros_;
    std::optional<QByteArray> variable_;
};

// Reads the parameter string once (from `entrada` for --parametros-stdin,
// from the variable, or from the arguments), then blanks the password in the
// copy of the arguments too. Called once the application object took its
// own options out of the copy.
ParametrosPrograma tomaParametrosPrograma(ArgumentosPrivados& argumentos, std::FILE* entrada = stdin);

// Overwrites with blanks, in place, every character the start-up's reader
// takes as the "@Password" value in the arguments after the program's
// name (joined by blanks, as the command line is read; a value may run over
// several arguments). The "=" is kept, so the rest still reads as before.
// The bytes blanked are those of exactly those characters, whatever else
// the arguments hold (bytes of the Windows code page included).
void borraClaveDeArgumentos(int argc, char** argv);

// The text of bytes that come from outside the program (the command line,
// the environment, the standard input): UTF-8 where they are UTF-8, and
// every byte that is not part of a UTF-8 character taken as the Windows
// code page's (a launcher or a name written in Windows-1252), so nothing
// read becomes a replacement character. With `inicios`, the byte where
// each character (UTF-16 unit) of the text starts, and last the length.
QString textoDeBytes(QByteArrayView bytes, std::vector<qsizetype>* inicios = nullptr);

} // namespace app
