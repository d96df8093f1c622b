/*
 * Checks the sheet number of an imported count, derives the names that mark a file as processed,
 * and files a verified copy of it in the sheet's archive. GuardaTestigo drives the archive work:
 * it goes down one folder level per step and then calls copiaVerificada, which writes the copy and
 * has mismosBytesArchivo compare it with the source. The functions share no state. Failures in the
 * archive steps travel as VbError to the dialog of runSteps, while the parsing functions answer
 * with an empty optional.
 */
#include "exchange/archivos_importados.h"

#include "platform/companion/utiles.h"
#include "platform/core/steps.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/vb/filewriter.h"

#include <functional>

namespace exchange {

namespace {

// Whether two files hold the same bytes, read side by side.
// A folder of the archive: created when the listing (hidden entries
// included) has no entry of that name, then made read-only to everyone but
// its owner; an existing folder keeps its permissions.
void aseguraCarpetaTestigo(const QString& ruta) {
    if (QFileInfo::exists(ruta)) {
        // A plain file under that name would make every path below it fail, so it is reported
        // here.
        if (!QFileInfo(ruta).isDir())
            throw core::VbError(75, QStringLiteral("Ya existe un archivo con el nombre de la carpeta ") + ruta);
        return;
    }
    // mkdir makes a single level and fails when the parent is missing, so the folders must be
    // ensured from the top down.
    if (!QDir().mkdir(ruta))
        throw core::VbError(75, QStringLiteral("No se pudo crear la carpeta ") + ruta);
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

} // namespace

std::optional<qint32> numeroPlanilla(const QString& texto) {
    const QString t = texto.trimmed();
    // Ten characters are enough for 2147483647 and keep the conversion below within 64 bits.
    // Leading zeros count towards the limit: "0000000012" gives 12, but one more zero is refused.
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    for (const QChar ch : t) {
        // Compares with the ASCII digits, so signs, inner blanks and digits of other scripts are
        // refused.
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    }
    const qint64 n = t.toLongLong();
    // Ten digits can still exceed 32 bits: 9999999999 converts above and is refused here, before
    // the narrowing cast.
    if (n < 1 || n > 2147483647)
        return std::nullopt;
    return qint32(n);
}

std::optional<QString> planillaProcesada(const QString& ruta) {
    static const QString marca = QStringLiteral("Procesado");
    // The first match counts, even in a folder name. "conteo_Procesado12.txt" gives "12", and a
    // rest without a dot is returned whole.
    const qsizetype p = ruta.indexOf(marca, 0, Qt::CaseInsensitive);
    if (p < 0)
        return std::nullopt;
    const QString resto = ruta.mid(p + marca.size());
    const qsizetype punto = resto.indexOf(QLatin1Char('.'));
    return punto < 0 ? resto : resto.left(punto);
}

QString rutaProcesado(const QString& ruta, qint32 planilla, const QString& quitar) {
    const QFileInfo info(ruta);
    QString nombre = info.fileName();
    // The extension is removed without regard to case, since ".txt" is added again below:
    // "conteo.TXT" with sheet 12 becomes "conteo_Procesado12.txt".
    nombre.remove(quitar, Qt::CaseInsensitive);
    return QDir(info.path()).filePath(nombre + QStringLiteral("_Procesado") + QString::number(planilla) +
                                      QStringLiteral(".txt"));
}

// Spells the same three levels that GuardaTestigo creates one by one, so a change to either must
// be made in both.
QString carpetaTestigo(const QString& carpetaDatos, qint32 planilla) {
    return QDir(carpetaDatos).filePath(QStringLiteral("TESTIGO/INVENTARIO/Planilla_") + QString::number(planilla));
}

QString GuardaTestigo(const QString& archivo, const QString& carpetaDatos, qint32 planilla, const QString& nombre) {
    QString ruta = QDir::cleanPath(carpetaDatos);
    QString copia;
    QString mensaje;
    // Wraps a piece of work so that its message is set before it runs. When the work throws, the
    // error handler below shows the text of that step.
    const auto paso = [&](const char* texto, std::function<void()> trabajo) {
        return [&mensaje, texto, trabajo = std::move(trabajo)] {
            mensaje = QString::fromLatin1(texto);
            trabajo();
        };
    };
    const auto baja = [&ruta](const QString& carpeta) {
        // After cleanPath only a root such as "/" still ends with a slash, and this test keeps it
        // from being doubled.
        if (!ruta.endsWith(QLatin1Char('/')))
            ruta += QLatin1Char('/');
        ruta += carpeta;
        aseguraCarpetaTestigo(ruta);
    };
    const core::StepsOutcome fin = core::runSteps(
        {
            paso("Error al Crear carpeta TESTIGO", [&] { baja(QStringLiteral("TESTIGO")); }),
            paso("Error al Crear carpeta INVENTARIO", [&] { baja(QStringLiteral("INVENTARIO")); }),
            paso("Error al Crear carpeta PLANILLA_", [&] { baja(QStringLiteral("Planilla_") + QString::number(planilla)); }),
            paso("Error al COPIAR ARCHIVO ",
                 [&] {
                     const QString destino = QDir(ruta).filePath(nombre);
                     if (!copiaVerificada(archivo, destino))
                         throw core::VbError(75, QStringLiteral("No se pudo copiar el archivo a ") + destino);
                     // Set only once the copy has been verified, so the returned path is empty if
                     // this step did not succeed.
                     copia = destino;
                 }),
        },
        [&](const core::VbError& e) {
            ui::msgBox(mensaje + QStringLiteral("\r\n") + ruta, ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso"));
            return vexalon2::Utiles().MuestraError(e);
        });
    return fin == core::StepsOutcome::Completed ? copia : QString();
}

QString rutaTestigo(const QString& carpeta, const QString& etiqueta, const QDateTime& momento) {
    // The general date-and-time text leaves the time out at midnight exactly.
    const bool medianoche = momento.time() == QTime(0, 0);
    const QString base = etiqueta + QLatin1Char('_') +
                         momento.toString(medianoche ? QStringLiteral("ddMMyyyy") : QStringLiteral("ddMMyyyyHHmmss"));
    QString ruta = QDir(carpeta).filePath(base + QStringLiteral(".txt"));
    // Numbering starts at 2 because the plain name is the first copy. The loop stops at the first
    // name not in use.
    for (int n = 2; QFileInfo::exists(ruta); ++n)
        ruta = QDir(carpeta).filePath(base + QStringLiteral("_%1.txt").arg(n));
    return ruta;
}

bool copiaVerificada(const QString& origen, const QString& destino) {
    QFile entrada(origen);
    if (!entrada.open(QIODevice::ReadOnly))
        return false;
    vb::FileWriter salida(destino);
    // Copies in pieces of 65536 bytes, so a large file is not held in memory. An empty source
    // skips the loop and is still committed as an empty copy.
    while (!entrada.atEnd()) {
        const QByteArray trozo = entrada.read(1 << 16);
        // An empty piece alone is not a failure; it is one only when the file also reports an
        // error.
        if (trozo.isEmpty() && entrada.error() != QFile::NoError)
            return false;
        if (!salida.write(trozo))
            return false;
    }
    if (!salida.commit())
        return false;
    // Compared after the commit, by opening both paths anew, so the check reads the file under its
    // final name and not the writer's data.
    return mismosBytesArchivo(origen, destino);
}

bool mismosBytesArchivo(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    // Different sizes settle the answer without reading any content.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    for (;;) {
        const QByteArray ta = fa.read(1 << 20);
        const QByteArray tb = fb.read(1 << 20);
        if (ta != tb || fa.error() != QFile::NoError || fb.error() != QFile::NoError)
            return false;
        // The pieces were equal, so both are empty here and both files should be at their end. Two
        // empty files arrive on the first pass and count as equal.
        if (ta.isEmpty())
            return fa.atEnd() && fb.atEnd();
    }
}

} // namespace exchange
