/*
 * Answers who and where the program is running, and opens documents or starts programs on request.
 * EjecutaShell sorts its target into web address, missing file, program or document, in that
 * order, and hands the work to the current ShellBackend. That is the desktop one unless another
 * has been installed. Outcomes come back as shell-style numbers rather than exceptions.
 */
#include "platform/companion/entorno.h"

#include "platform/companion/carpetas.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace vexalon2 {

namespace {

class DesktopShell : public ShellBackend {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) override {
        return QProcess::startDetached(program, arguments, workingFolder);
    }
    bool startDetachedWithEnvironment(const QString& program, const QStringList& arguments,
                                      const QString& workingFolder, const QProcessEnvironment& variables) override {
        QProcess proceso;
        proceso.setProgram(program);
        proceso.setArguments(arguments);
        proceso.setWorkingDirectory(workingFolder);
        // Setting an environment replaces the inherited one, so the system's variables are copied
        // first; the given ones then win where names coincide.
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(variables);
        proceso.setProcessEnvironment(entorno);
        return proceso.startDetached();
    }
};

// Null means the desktop backend. The pointer is not owned, so an installed backend must outlive
// its use or be removed first.
ShellBackend* shellInstalado = nullptr;

bool esDireccionWeb(const QString& texto) {
    static const QStringList esquemas = {QStringLiteral("http://"), QStringLiteral("https://"), QStringLiteral("ftp://"),
                                         QStringLiteral("mailto:"), QStringLiteral("file://")};
    for (const QString& e : esquemas)
        if (texto.startsWith(e, Qt::CaseInsensitive))
            return true;
    return false;
}

bool pareceDireccion(const QString& texto) {
    // "scheme:" with a scheme of two letters or more (one letter is a drive).
    const int dosPuntos = texto.indexOf(QLatin1Char(':'));
    // Covers both a missing colon (-1) and a drive letter: "C:\x" has its colon at 1, while
    // "tel:123" has it at 3 and goes on.
    if (dosPuntos < 2)
        return false;
    for (int i = 0; i < dosPuntos; ++i) {
        const QChar c = texto.at(i);
        if (!(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    }
    return true;
}

// A program is an executable file that really is one (a binary or a
// script), so that a document on a file system that marks every file
// executable is opened, not run.
bool esPrograma(const QFileInfo& info) {
    // Folders usually carry the execute permission too, so the regular-file test comes first.
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile f(info.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inicio = f.read(4);
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the \x7f escape.
    return inicio == QByteArray("\x7f" "ELF", 4) || inicio.startsWith("#!");
}

} // namespace

QString rutaLocal(QString ruta) {
#ifndef Q_OS_WIN
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return ruta;
}

void setShellBackend(ShellBackend* b) { shellInstalado = b; }

ShellBackend& shellBackend() {
    static DesktopShell desktop;
    return shellInstalado ? *shellInstalado : desktop;
}

QString Entorno::NombreEquipo() const { return QSysInfo::machineHostName(); }

QString Entorno::UsuarioWindows() const {
    long tam = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, hence the fallback size.
    std::vector<char> buffer(tam > 0 ? static_cast<size_t>(tam) : 16384);
    struct passwd pw {};
    struct passwd* resultado = nullptr;
    // getpwuid_r returns 0 even when the user has no entry and reports that only by a null result,
    // so both are checked. The environment is consulted only after this fails.
    if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &resultado) == 0 && resultado && pw.pw_name)
        return QString::fromLocal8Bit(pw.pw_name);
    QString nombre = qEnvironmentVariable("USER");
    if (nombre.isEmpty())
        nombre = qEnvironmentVariable("USERNAME");
    return nombre;
}

QString Entorno::CarpetaSistema() const { return carpetaDatos(); }

int Entorno::EjecutaShell(qintptr, const QString& verbo, const QString& archivo, const QString& parametros,
                          const QString& carpeta, int) const {
    const QString v = verbo.trimmed().toLower();
    if (!v.isEmpty() && v != QLatin1String("open") && v != QLatin1String("edit") && v != QLatin1String("explore"))
        return ShellSinAsociacion;

    QString destino = archivo.trimmed();
    // The length check keeps a lone quote from being taken as both ends of a pair.
    if (destino.size() >= 2 && destino.startsWith(QLatin1Char('"')) && destino.endsWith(QLatin1Char('"')))
        destino = destino.mid(1, destino.size() - 2).trimmed();
    if (destino.isEmpty())
        return ShellArchivoNoEncontrado;

    // Tested before rutaLocal, so that separators in an address are not rewritten and it is not
    // looked up as a file.
    if (esDireccionWeb(destino)) {
        const QUrl url(destino, QUrl::TolerantMode);
        if (!url.isValid())
            return ShellArchivoNoEncontrado;
        return shellBackend().openUrl(url) ? ShellOk : ShellSinAsociacion;
    }

    destino = rutaLocal(destino);
    const QString base = rutaLocal(carpeta.trimmed());
    QFileInfo info(destino);
    // Without a base folder, a relative path is resolved against the process's current folder.
    if (info.isRelative() && !base.isEmpty())
        info.setFile(QDir(base), destino);
    // Existence is checked first, so a real file whose name contains a colon still opens.
    if (!info.exists() && pareceDireccion(archivo.trimmed()))
        return ShellSinAsociacion;   // addresses of other schemes are not handed on
    // Tells a missing file from a missing folder: for "/tmp/x/a.txt" the result is 2 when "/tmp/x"
    // exists and 3 when it does not.
    if (!info.exists())
        return QFileInfo(info.absolutePath()).isDir() ? ShellArchivoNoEncontrado : ShellRutaNoEncontrada;

    if (esPrograma(info)) {
        // Double quotes keep blanks inside one argument: a "b c" gives the two arguments a and b
        // c.
        const QStringList argumentos = QProcess::splitCommand(parametros);
        const QString trabajo = base.isEmpty() ? info.absolutePath() : base;
        return shellBackend().startDetached(info.absoluteFilePath(), argumentos, trabajo) ? ShellOk : ShellAccesoDenegado;
    }
    // Folders end up here as well as documents, since esPrograma accepts only regular files.
    return shellBackend().openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? ShellOk : ShellSinAsociacion;
}

} // namespace vexalon2
