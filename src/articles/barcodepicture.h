#pragma once
// Fetches the picture of a barcode from the image site into the article
// window: the window passes its barcode field, article code and picture
// folder, and shows the returned picture; the messages go to its label.
#include <QImage>
#include <QString>

#include <memory>

class QTemporaryFile;

namespace articles {

class BarcodePictureDownload {
public:
    // The image site; pictures are served under "/UPC/" by barcode.
    QString siteBase = QStringLiteral("http://barcodeimages.local/UPC/");
    int timeoutSeconds = 30;
    qint64 maxAnswerBytes = 32 * 1024 * 1024;

    // barcode: the window's "Codigo" field, asked for when blank and written
    // back trimmed. message: the window's label text. Gives the downloaded
    // picture (null when none). Its file waits in the picture folder, for
    // the window to store it, until the next download or the end of this
    // object; a failed download leaves none.
    QImage DescargarImagen(QString& barcode, const QString& articleCode, const QString& picturesFolder,
                           QString& message);
    // The file of the picture last downloaded; "" when none waits.
    QString archivo() const;

    BarcodePictureDownload();
    ~BarcodePictureDownload();
    BarcodePictureDownload(const BarcodePictureDownload&) = delete;
    BarcodePictureDownload& operator=(const BarcodePictureDownload&) = delete;

private:
    std::unique_ptr<QTemporaryFile> archivo_;
};

} // namespace articles
