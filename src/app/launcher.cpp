/*
 * Turns the text of a menu item into a started program or an opened web page. formaLanzador sorts
 * the text into one of four forms, and that form decides whether programaDeItem works out a file
 * path or direccionPaginaWeb an address. MenuExes drives the run as a list of steps: trim the
 * additional parameter, collect the session's data, then launch. The program folder is one value
 * for the whole process, read through carpetaProgramas and set through setCarpetaProgramas.
 */
#include "app/launcher.h"

#include "app/archivos.h"
#include "app/argumentos.h"
#include "app/globals.h"
#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "platform/companion/entorno.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace app {

namespace {

// A function-local static is built on first use, so the order in which other files initialise
// their statics does not matter. The reference lets setCarpetaProgramas assign to it.
QString& carpetaInstalada() {
    static QString c;
    return c;
}

// Length of the "SHELL:" prefix the suite writes in front of its items.
constexpr int kLargoPrefijo = 6;

QString sinComillas(QString s) {
    s.remove(QLatin1Char('"'));
    return s.trimmed();
}

// The file in the folder, case ignored; a Windows program name may stand
// for the bare name of the program here.
QString buscaPrograma(const QString& carpeta, const QString& nombre) {
    QString ruta = rutaEnCarpeta(carpeta, nombre);
    if (QFileInfo::exists(ruta))
        return ruta;
    // The name as given wins over the shortened one: "Ventas.exe" (10 characters) is looked for
    // first, and only then left(6), "Ventas".
    if (nombre.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        const QString sinExe = rutaEnCarpeta(carpeta, nombre.left(nombre.size() - 4));
        if (QFileInfo::exists(sinExe))
            return sinExe;
    }
    // With neither file there, the path of the full name still comes back, so callers must test it
    // themselves; MenuExes uses it to name the missing file.
    return ruta;
}

} // namespace

namespace {

// One builder serves both public strings, so they can differ in nothing but the password piece.
QString cadena(const DatosParametros& d, bool conClave) {
    QString c = QStringLiteral(" ; @server=") + d.servidor + QStringLiteral("; @dbname=") + d.dbName +
                QStringLiteral("; @usuario=") + d.usuario;
    if (conClave)
        c += QStringLiteral("; @Password=") + d.clave;
    return c + QStringLiteral("; @ParametroAdicional=") + d.adicional + QStringLiteral("; vexa@ ; @UsuarioLogeado = ") +
           d.usuario + QStringLiteral("; @Caja=") + d.caja + QStringLiteral(";");
}

} // namespace

QString CadenaParametros(const DatosParametros& d) { return cadena(d, true); }

QString CadenaParametrosSinClave(const DatosParametros& d) { return cadena(d, false); }

// The order of the tests decides. A web item may also begin with "SHELL:", so the web address has
// to be looked for before the plain "SHELL" test, which would otherwise take the page for a
// program.
FormaLanzador formaLanzador(const QString& item) {
    // A local absolute path after the prefix counts as a full path too.
    if (item.contains(QLatin1Char('\\')) || item.startsWith(QLatin1String("SHELL:/"), Qt::CaseInsensitive))
        return FormaLanzador::RutaCompleta;
    if (item.contains(QLatin1String(kDireccionWebSuite), Qt::CaseInsensitive))
        return FormaLanzador::PaginaWeb;
    if (item.contains(QLatin1String("SHELL"), Qt::CaseInsensitive))
        return FormaLanzador::ProgramaNombrado;
    return FormaLanzador::NombreSolo;
}

QString direccionPaginaWeb(const QString& item, const QString& servidor) {
    QString pagina = item;
    pagina.remove(QStringLiteral("shell:"), Qt::CaseInsensitive);
    // Only the host is swapped and the port in the item stays: with the server "SRV\SQL1",
    // "localhost:5055" becomes "SRV:5055".
    QString host = servidor;
    if (const qsizetype barra = host.indexOf(QLatin1Char('/')); barra >= 0)
        host = host.left(barra);
    if (const qsizetype barra = host.indexOf(QLatin1Char('\\')); barra >= 0)
        host = host.left(barra);
    pagina.replace(QStringLiteral("localhost"), host, Qt::CaseInsensitive);
    return pagina;
}

QString programaDeItem(const QString& item, FormaLanzador forma, const QString& carpeta) {
    switch (forma) {
    case FormaLanzador::RutaCompleta: {
        const QFileInfo info(rutaLocal(sinComillas(item.mid(kLargoPrefijo))));
        return buscaPrograma(info.path(), info.fileName());
    }
    case FormaLanzador::ProgramaNombrado:
        return buscaPrograma(carpeta, rutaLocal(sinComillas(item.mid(kLargoPrefijo))));
    case FormaLanzador::NombreSolo:
        return buscaPrograma(carpeta, rutaLocal(sinComillas(item)));
    // A page has no file to start, so this form yields an empty string.
    case FormaLanzador::PaginaWeb:
        break;
    }
    return {};
}

QString programaSuite(const QString& nombre) {
    const QString ruta = programaDeItem(nombre, FormaLanzador::NombreSolo, carpetaProgramas());
    // buscaPrograma returns a path even when it finds nothing, hence this check; isFile also turns
    // down a folder of that name.
    return QFileInfo(ruta).isFile() ? ruta : QString();
}

QString carpetaProgramas() {
    if (!carpetaInstalada().isEmpty())
        return carpetaInstalada();
    return QCoreApplication::applicationDirPath();
}

void setCarpetaProgramas(const QString& carpeta) { carpetaInstalada() = carpeta; }

// resultado is only ever set to 1 here and not cleared first, so the caller has to pass it in as
// 0.
void MenuExes(const QString& item, QString& parametroAdicional, long& resultado) {
    DatosParametros datos;
    const FormaLanzador forma = formaLanzador(item);
    // Reads datos by reference, so it may run only after the second step has filled it.
    auto inicia = [&] {
        const QString programa = programaDeItem(item, forma, carpetaProgramas());
        QProcessEnvironment privado;
        privado.insert(QString::fromLatin1(kVariableParametros), CadenaParametros(datos));
        // The start is not tried unless the path is a file; a missing file and a failed start
        // raise the same error.
        if (!QFileInfo(programa).isFile() ||
            !vexalon2::shellBackend().startDetachedWithEnvironment(programa, {CadenaParametrosSinClave(datos)},
                                                                   QFileInfo(programa).absolutePath(), privado))
            throw core::VbError(core::err::FileNotFound,
                                QStringLiteral("No se ha encontrado el archivo: ") + programa);
        resultado = 1;
    };
    const std::vector<core::Step> pasos = {
        [&] {
            // "A B C" becomes "B C"; a text without a blank stays as it is.
            if (const qsizetype blanco = parametroAdicional.indexOf(QLatin1Char(' ')); blanco >= 0)
                parametroAdicional = parametroAdicional.mid(blanco + 1);
        },
        [&] {
            db::DB_Dll& base = db::gBaseDatos();
            // The values follow the field order of DatosParametros. All six are QString, so the
            // compiler would not notice two of them swapped.
            datos = {base.gServidor, base.gDbName, gUsuarioLogeado, gClaveUsuario, parametroAdicional, gCaja};
        },
        [&] {
            if (forma == FormaLanzador::PaginaWeb) {
                AbrirURL(direccionPaginaWeb(item, db::gBaseDatos().gServidor));
                resultado = 1;
            } else {
                inicia();
            }
        },
    };
    const auto salida = core::runSteps(pasos, [](const core::VbError& e) {
        return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("MenuExes"));
    });
    // Leaving here keeps the closing "not implemented" message from appearing after this outcome.
    if (salida == core::StepsOutcome::Left)
        return;
    if (resultado == 0)
        ui::msgBox(QStringLiteral("Opcion no Implementada!") + QStringLiteral("\r") +
                       QStringLiteral("Comuniquese con su proveedor de sistemas"),
                   ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Atención"));
}

} // namespace app
