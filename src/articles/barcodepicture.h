#pragma once
// Fetches the picture of a barcode from the image site into the article
// window: the window passes its barcode field, article code and picture
// folder, and shows the returned picture; the messages go to its label.
#include <QImage>
#include <QString>

namespace articles {

class BarcodePictureDownload {
public:
    // The image site; pictures are served under "/UPC/" by barcode.
    QString siteBase = QStringLiteral("http://barcodeimages.local/UPC/");
    int timeoutSeconds = 30;
    qint64 maxAnswerBytes = 32 * 1024 * 1024;

    // barcode: the window's "Codigo" field, asked for when blank and written
    // back trimmed. message: the window's label text. Gives the downloaded
    // picture (null when none); the temporary file is removed afterwards.
    QImage DescargarImagen(QString& barcode, const QString& articleCode, const QString& picturesFolder,
                           QString& message);
};

} // namespace articles
