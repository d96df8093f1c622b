/*
 * Gathers file helpers, the drawing of a percentage bar, and the opening of files and URLs through
 * the shell. The file helpers pass the paths they are given through rutaLocal before Qt opens or
 * lists them. The last dialog folder is kept in the machine's configuration file under the user's
 * name, with the same key for reading and writing. The bar is painted into an image first and then
 * set on the label, so the drawing needs no widget.
 */
#include "app/archivos.h"

#include "app/globals.h"
#include "app/plataforma.h"
#include "platform/core/vberror.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/filewriter.h"
#include "platform/vb/format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace app {

// The test is whether the file opens for reading, so one that is present but unreadable counts as
// missing. A folder does too.
bool ExisteArchivo(const QString& ruta) {
    if (ruta.isEmpty())
        return false;
    const QString local = rutaLocal(ruta);
    if (QFileInfo(local).isDir())
        return false;
    QFile f(local);
    return f.open(QIODevice::ReadOnly);
}

bool ExisteArchivoSinComillas(const QString& ruta) {
    QString limpia = ruta;
    limpia.remove(QLatin1Char('"'));
    return ExisteArchivo(limpia);
}

namespace {

const QString kSeccionCarpetas = QStringLiteral("CarpetasArchivos");

// The user's key: his name as he logged in, trimmed; case does not tell two
// users apart, as the users table does not.
QString claveCarpetaUsuario() { return gUsuarioLogeado.trimmed().toUpper(); }

} // namespace

// The stored folder is used only while it still exists; otherwise the dialog starts in the home
// folder. A user "ana " reads the key "ANA".
QString carpetaDialogoArchivos() {
    const QString clave = claveCarpetaUsuario();
    if (!clave.isEmpty() && !clave.contains(QLatin1Char('='))) {
        const QString ultima =
            vexalon2::gArchivoIni().LeeIni(kArchivoIniMaquina, kSeccionCarpetas, clave).trimmed();
        if (!ultima.isEmpty() && QFileInfo(ultima).isDir())
            return ultima;
    }
    return QDir::homePath();
}

void recuerdaCarpetaDialogoArchivos(const QString& archivoElegido) {
    const QString clave = claveCarpetaUsuario();
    // A name the configuration file cannot hold as a key keeps no folder.
    if (archivoElegido.trimmed().isEmpty() || clave.isEmpty() || clave.contains(QLatin1Char('=')))
        return;
    // The folder is taken from the path's text, so the chosen file need not exist yet, as when
    // saving.
    const QString carpeta = QFileInfo(rutaLocal(archivoElegido)).absolutePath();
    try {
        vexalon2::gArchivoIni().GrabaIni(kArchivoIniMaquina, kSeccionCarpetas, clave, carpeta);
    } catch (const core::VbError&) {
        // Only a convenience for the next dialog: the work the file was
        // chosen for goes on.
    }
}

// Copies in blocks, so a large file is never held whole in memory: 70000 bytes go as 32768, 32768
// and 4464. When the first check rejects the source, the result is false and porque is left
// untouched.
bool CopiaArchivo(const QString& origen, const QString& destino, QString* porque) {
    if (!ExisteArchivoSinComillas(origen))
        return false;
    QFile entrada(rutaLocal(origen));
    if (!entrada.open(QIODevice::ReadOnly)) {
        if (porque)
            *porque = QStringLiteral("No se pudo leer el archivo «%1»: %2.").arg(origen, entrada.errorString());
        return false;
    }
    vb::FileWriter salida(rutaLocal(destino));
    constexpr qint64 kBloque = 32768;
    while (!entrada.atEnd()) {
        const QByteArray bloque = entrada.read(kBloque);
        // An empty block alone does not prove a failure, so the device's error state is checked
        // too.
        if (bloque.isEmpty() && entrada.error() != QFileDevice::NoError) {
            // The writer is dropped unfinished: the destination stays as it was.
            if (porque)
                *porque = QStringLiteral("No se pudo leer el archivo «%1»: %2.").arg(origen, entrada.errorString());
            return false;
        }
        // A refused write only ends the loop; commit then gives the result and the message.
        if (!salida.write(bloque))
            break;
    }
    const vb::FileWriteResult r = salida.commit();
    if (!r && porque)
        *porque = r.message();
    return r.ok();
}

// Finds a file whose name may differ in case: asked for "LOGO.BMP", it returns an existing
// "logo.bmp". An exact match wins, and with no match the name comes back as given, so the result
// may not exist.
QString rutaEnCarpeta(const QString& carpeta, const QString& nombre) {
    const QDir dir(rutaLocal(carpeta));
    if (QFileInfo::exists(dir.filePath(nombre)))
        return dir.filePath(nombre);
    const QStringList presentes = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& p : presentes)
        if (p.compare(nombre, Qt::CaseInsensitive) == 0)
            return dir.filePath(p);
    return dir.filePath(nombre);
}

// ---- Percentage bar ----------------------------------------------------------------

QString textoProgreso(double porcentaje, const QString& titulo) {
    return titulo + QStringLiteral(" ") + vb::Format(vb::Value(porcentaje), QStringLiteral("###")) + QStringLiteral("%");
}

QImage imagenProgreso(const QSize& tamano, double porcentaje, ctl::VbColor color, const QString& titulo,
                      const QFont& fuente, const QColor& fondo) {
    // At least one pixel each way, because a painter cannot work on an empty image.
    QImage img(tamano.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(fondo);
    QPainter p(&img);
    p.setFont(fuente);
    const QString texto = textoProgreso(porcentaje, titulo);
    const QFontMetrics fm(fuente);
    const int ancho = img.width();
    const int alto = img.height();
    // The box runs from 0 to 100 across; the caption is centred on 50.
    const int x = ancho / 2 - fm.horizontalAdvance(texto) / 2;
    const int y = (alto - fm.height()) / 2;
    p.setPen(Qt::black);
    // drawText places the baseline, so the ascent is added to the top edge.
    p.drawText(QPoint(x, y + fm.ascent()), texto);
    // Not (pen xor screen): the bar's colour over the background, the
    // caption inverted where the bar covers it.
    const double pct = qBound(0.0, porcentaje, 100.0);
    const int hasta = int(ancho * pct / 100.0 + 0.5);
    if (hasta > 0) {
        // The caption must already be drawn, since this mode combines with the pixels below. With
        // a blue bar, white ground turns blue and black letters turn yellow.
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.fillRect(QRect(0, 0, hasta, alto), ctl::toQColor(color));
    }
    return img;
}

void ProgresoEnPicture(QLabel* picture, double porcentaje, ctl::VbColor color, const QString& titulo) {
    if (!picture)
        return;
    const QColor fondo = picture->palette().color(picture->backgroundRole());
    picture->setPixmap(QPixmap::fromImage(
        imagenProgreso(picture->size(), porcentaje, color, titulo, picture->font(), fondo.isValid() ? fondo : Qt::white)));
    // repaint draws at once, so the bar moves even while a long task keeps the event loop waiting.
    picture->repaint();
}

// ---- Shell ---------------------------------------------------------------------------

QString rutaParaShell(const QString& ruta) {
    // A path that already holds a quote is left alone, so it is not quoted twice.
    if (!ruta.contains(QLatin1Char('"')) && ruta.contains(QLatin1Char(' ')))
        return QLatin1Char('"') + ruta + QLatin1Char('"');
    return ruta;
}

void EjecutaArchivo(const QString& ruta, bool minimizado) {
    vexalon2::gEntorno().EjecutaShell(0, QString(), rutaParaShell(ruta), QString(), QString(), minimizado ? 6 : 1);
}

void AbrirURL(const QString& direccion) {
    const QString url = direccion.trimmed();
    if (url.isEmpty()) {
        ui::msgBox(QStringLiteral("URL vacía"), ui::Buttons::OK, ui::Icon::Exclamation, ui::appTitle());
        return;
    }
    const int r = vexalon2::gEntorno().EjecutaShell(0, QStringLiteral("open"), url, QString(), QString(), 1);
    // Follows the ShellExecute convention, where a result above 32 means success. EjecutaArchivo,
    // by contrast, drops the result.
    if (r <= 32)
        ui::msgBox(QStringLiteral("No se pudo abrir la URL: ") + url + QStringLiteral("\r\n") + QStringLiteral("Código: ") +
                       QString::number(r),
                   ui::Buttons::OK, ui::Icon::Critical, ui::appTitle());
}

} // namespace app
