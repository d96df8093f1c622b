#include "articles/barcodepicture.h"

#include "articles/pictures.h"
#include "articles/productmaster.h"
#include "platform/ui/uiport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

namespace articles {

namespace {
// The hourglass while the window waits for the site.
struct BusyCursor {
    BusyCursor() { if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

QImage BarcodePictureDownload::DescargarImagen(QString& barcode, const QString& articleCode,
                                               const QString& picturesFolder, QString& message)
{
    message = QStringLiteral("Descargando imagen...");
    QString code = barcode;
    if (code.trimmed().isEmpty())
        code = ui::port().input(QStringLiteral("Ingrese el codigo de barras"), QStringLiteral("Codigo de Barra"), {});
    code = code.trimmed();
    if (code.isEmpty()) {
        message = QStringLiteral("para descargar la imagen debe informar el codigo de barras...");
        return {};
    }
    barcode = code;
    const QString address = siteBase + URLEncode(code, false) + QStringLiteral(".png");
    message = QStringLiteral("Descargando imagen...");

    const QString folder = QDir(pictures::carpetaPrograma()).filePath(safeFileName(picturesFolder.trimmed()));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("TMP_") + safeFileName(articleCode.trimmed())
                                                 + QStringLiteral(".jpg"));
    QString error;
    bool fetched = false;
    {
        BusyCursor busy;
        fetched = httpDownload(address, target, error, timeoutSeconds, maxAnswerBytes);
    }
    if (!fetched || !QFileInfo::exists(target)) {
        message = QStringLiteral("No se encontro la imagen para el Codigo ") + code;
        return {};
    }
    QString why;
    const QImage picture = pictures::loadPicture(target, &why);
    QFile::remove(target);
    if (picture.isNull()) {
        message = QStringLiteral("La imagen descargada para el Codigo ") + code + QStringLiteral(" no se pudo leer.");
        return {};
    }
    message = QStringLiteral("Imagen descargada con exito...");
    return picture;
}

} // namespace articles
