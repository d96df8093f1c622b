/*
 * Builds a desktop-entry launcher for the running program, writes it to the desktop folder and
 * tells the user the outcome in a message box. CreaAccesoDirecto drives the rest: it works out the
 * path, stops if something is already there, makes the folder, builds the text and writes it. The
 * Exec line passes through two layers, first the quoting of each argument and then the escaping of
 * the whole value, and that order must stay. The folder override is shared state that
 * setCarpetaEscritorio changes and each later path lookup reads.
 */
#include "app/accesodirecto.h"

#include "platform/ui/uiport.h"
#include "platform/vb/filewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

namespace {

// The static lives inside the function, so it is built on first use whatever the start-up order.
// The setter writes through the returned reference.
QString& carpetaElegida() {
    static QString c;
    return c;
}

// A value of the desktop-entry format: backslashes and line breaks escaped.
QString valorEntrada(const QString& v) {
    QString out;
    out.reserve(v.size());
    for (const QChar c : v) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

// Names both the entry and its file. A blank title falls back to the executable's name without its
// last suffix, so "conta.v2.exe" gives "conta.v2".
QString tituloPrograma() {
    QString titulo = ui::appTitle().trimmed();
    if (titulo.isEmpty())
        titulo = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // A title is a file name here: no folder separators in it.
    titulo.replace(QLatin1Char('/'), QLatin1Char('-'));
    return titulo;
}

void avisa(const QString& texto) {
    ui::msgBox(texto, ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Acceso Directo"));
}

void error(const QString& descripcion) {
    ui::msgBox(QStringLiteral("Se ha producido un error: ") + descripcion, ui::Buttons::OK, ui::Icon::Critical,
               QStringLiteral("Error"));
}

} // namespace

QString carpetaEscritorio() {
    if (!carpetaElegida().isEmpty())
        return carpetaElegida();
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void setCarpetaEscritorio(const QString& carpeta) { carpetaElegida() = carpeta; }

QString argumentosAccesoDirecto(const QString& servidor, const QString& base, const QString& usuario) {
    return QStringLiteral(" ; @server=") + servidor + QStringLiteral("; @dbname=") + base +
           QStringLiteral("; @usuario=") + usuario +
           QStringLiteral("; @Password=; @ParametroAdicional=; vexa@ ; @UsuarioLogeado = ; @Caja=;");
}

// Quotes only when the argument is empty or holds a reserved character; an empty one becomes "" so
// that it still counts as an argument. Inside the quotes four characters take a backslash: a b$c
// becomes "a b\$c".
QString argumentoExec(const QString& argumento) {
    static const QString reservados = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool citar = argumento.isEmpty();
    for (const QChar c : argumento)
        citar = citar || reservados.contains(c);
    QString out;
    if (!citar) {
        out = argumento;
    } else {
        out = QStringLiteral("\"");
        for (const QChar c : argumento) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    }
    // A percent sign would start a field code.
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return out;
}

QString contenidoAccesoDirecto(const QString& nombre, const QString& programa, const QString& argumentos,
                               const QString& icono) {
    QString exec = argumentoExec(programa);
    // The whole parameter string is quoted as a single argument, so its blanks and semicolons do
    // not split it.
    if (!argumentos.isEmpty())
        exec += QLatin1Char(' ') + argumentoExec(argumentos);
    QString out = QStringLiteral("[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Version=1.0\n");
    out += QStringLiteral("Name=") + valorEntrada(nombre) + QLatin1Char('\n');
    // This second pass doubles the backslashes the quoting added: C:\x is "C:\\x" after
    // argumentoExec and "C:\\\\x" in the file. A reader undoes the two layers in reverse.
    out += QStringLiteral("Exec=") + valorEntrada(exec) + QLatin1Char('\n');
    if (!icono.isEmpty())
        out += QStringLiteral("Icon=") + valorEntrada(icono) + QLatin1Char('\n');
    out += QStringLiteral("Terminal=false\n");
    return out;
}

QString rutaAccesoDirecto() {
    // The title has no slashes left, so it cannot add a folder level to the path.
    return QDir(carpetaEscritorio()).filePath(tituloPrograma() + QStringLiteral(".desktop"));
}

void CreaAccesoDirecto(const QString& servidor, const QString& base, const QString& usuario) {
    const QString ruta = rutaAccesoDirecto();
    if (QFileInfo::exists(ruta)) {
        avisa(QStringLiteral("El acceso directo ya existe."));
        return;
    }
    // mkpath also succeeds when the folder is already there, so this fails only when it cannot be
    // made.
    if (!QDir().mkpath(QFileInfo(ruta).absolutePath())) {
        error(QStringLiteral("no se pudo crear la carpeta \"%1\".").arg(QFileInfo(ruta).absolutePath()));
        return;
    }
    const QByteArray contenido =
        contenidoAccesoDirecto(tituloPrograma(), QCoreApplication::applicationFilePath(),
                               argumentosAccesoDirecto(servidor, base, usuario), QCoreApplication::applicationName())
            .toUtf8();
    // Desktops start only entries marked as programs. Created once: one that
    // appeared meanwhile is left as it is.
    const vb::FileWriteResult escrito = vb::writeFile(ruta, contenido, {0755, true});
    if (!escrito) {
        error(escrito.reason() + QLatin1Char('.'));
        return;
    }
    avisa(QStringLiteral("Acceso directo creado correctamente en el escritorio."));
}

} // namespace app
