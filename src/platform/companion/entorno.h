#pragma once
// The workstation: its name, the user, the data folder and the shell.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace vexalon2 {

// A path written the Windows way, with "\" between folders, read as a local
// path ("/" here; unchanged on Windows).
QString rutaLocal(QString ruta);

// What EjecutaShell hands its work to. The program uses the desktop one;
// tests install their own so nothing is really opened or started.
class ShellBackend {
public:
    virtual ~ShellBackend() = default;
    // Opens a document, folder or web address with the user's chosen program.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program with an argument list, never through a shell.
    virtual bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) = 0;
    // The same, with `variables` added to the environment the program gets.
    // A started program's arguments are readable by every local user; its
    // environment only by the same user, so what must stay private travels
    // there. By default the variables are left out, so a program started
    // through a backend that does not override this gets what its arguments
    // hold and nothing private.
    virtual bool startDetachedWithEnvironment(const QString& program, const QStringList& arguments,
                                              const QString& workingFolder, const QProcessEnvironment& variables) {
        Q_UNUSED(variables);
        return startDetached(program, arguments, workingFolder);
    }
};

// Installs b (not owned); nullptr puts the desktop backend back.
void setShellBackend(ShellBackend* b);
ShellBackend& shellBackend();

class Entorno {
public:
    // Results of EjecutaShell, in the shell's numbering: above 32 is success.
    static constexpr int ShellOk = 42;
    static constexpr int ShellArchivoNoEncontrado = 2;
    static constexpr int ShellRutaNoEncontrada = 3;
    static constexpr int ShellAccesoDenegado = 5;
    static constexpr int ShellSinAsociacion = 31;

    // The computer's name.
    QString NombreEquipo() const;
    // The operating-system login name of the user running the program.
    QString UsuarioWindows() const;
    // The writable per-user data folder, created when missing, without a
    // trailing separator (callers add one with AgregaBarra).
    QString CarpetaSistema() const;

    // Opens `archivo` (a document, folder or web address) or starts it when
    // it is a program, like the shell's ShellExecute:
    //  - verb "" or "open" (also "edit", "explore") opens; any other verb
    //    gives ShellSinAsociacion;
    //  - surrounding double quotes are removed; a relative path is taken
    //    from `carpeta` when one is given; "\" counts as a separator;
    //  - web addresses: http, https, ftp, mailto and file only;
    //  - a program (an executable binary or script) is started with
    //    `parametros` split into an argument list, in `carpeta`; documents
    //    ignore the parameters.
    // `ventana` and `modo` (the window show style) are accepted and have no
    // effect here. Returns ShellOk or one of the failure numbers above.
    int EjecutaShell(qintptr ventana, const QString& verbo, const QString& archivo, const QString& parametros,
                     const QString& carpeta, int modo) const;
};

} // namespace vexalon2
