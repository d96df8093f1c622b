/*
 * Downloads a barcode's picture into a uniquely named temporary file and decodes it. The file
 * object is held locally until the picture has loaded, and only then handed to the member that
 * archivo() reads. An early return therefore destroys the local owner and removes its file, while
 * a success keeps the file alive with this object.
 */
#include "articles/barcodepicture.h"

#include "articles/pictures.h"
#include "articles/productmaster.h"
#include "platform/ui/uiport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QCursor>
#include <QGuiApplication>

namespace articles {

namespace {
// The hourglass while the window waits for the site.
struct BusyCursor {
    // Without a GUI application the cast gives null and the cursor is left alone; the destructor
    // repeats the test so each override is paired with one restore.
    BusyCursor() { if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

QImage BarcodePictureDownload::DescargarImagen(QString& barcode, const QString& articleCode,
                                               const QString& picturesFolder, QString& message)
{
    // Destroying the previous QTemporaryFile deletes its file, so even a cancelled prompt leaves
    // archivo() empty.
    archivo_.reset();
    message = QStringLiteral("Descargando imagen...");
    QString code = barcode;
    if (code.trimmed().isEmpty())
        code = ui::port().input(QStringLiteral("Ingrese el codigo de barras"), QStringLiteral("Codigo de Barra"), {});
    code = code.trimmed();
    if (code.isEmpty()) {
        message = QStringLiteral("para descargar la imagen debe informar el codigo de barras...");
        return {};
    }
    // Written back before the download, so the caller keeps the entered code even when no picture
    // is found.
    barcode = code;
    const QString address = siteBase + URLEncode(code, false) + QStringLiteral(".png");
    message = QStringLiteral("Descargando imagen...");

    // A file of this download's own: a "TMP_" file already there (a pasted
    // picture waiting to be stored) is neither replaced nor deleted. It is
    // named as the site serves the picture, so that storing it converts it.
    const QString folder = pictures::carpetaTemporalesImagen(picturesFolder);
    QDir().mkpath(folder);
    auto reserved = std::make_unique<QTemporaryFile>(QDir(folder).filePath(
        QStringLiteral("TMP_") + pictures::nombreDeArchivo(articleCode.trimmed()) + QStringLiteral("_XXXXXX.png")));
    QString target;
    // Opening creates the file and settles its real name; closing releases the handle for the
    // download to write there, without giving up ownership. If opening fails, target stays empty
    // and the download is skipped.
    if (reserved->open()) {
        target = reserved->fileName();
        reserved->close();
    }
    QString error;
    bool fetched = false;
    if (!target.isEmpty()) {
        BusyCursor busy;
        fetched = httpDownload(address, target, error, timeoutSeconds, maxAnswerBytes);
    }
    if (!fetched || !QFileInfo::exists(target)) {
        message = QStringLiteral("No se encontro la imagen para el Codigo ") + code;
        return {};
    }
    QString why;
    const QImage picture = pictures::loadPicture(target, &why);
    if (picture.isNull()) {
        message = QStringLiteral("La imagen descargada para el Codigo ") + code + QStringLiteral(" no se pudo leer.");
        return {};
    }
    message = QStringLiteral("Imagen descargada con exito...");
    archivo_ = std::move(reserved);
    return picture;
}

QString BarcodePictureDownload::archivo() const
{
    return archivo_ ? archivo_->fileName() : QString();
}

// Defined here because unique_ptr needs the complete QTemporaryFile type to delete it, and the
// header only declares it.
BarcodePictureDownload::BarcodePictureDownload() = default;
BarcodePictureDownload::~BarcodePictureDownload() = default;

} // namespace articles
