#include "articles/barcodepicture.h"
#include "local_http.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using articles::BarcodePictureDownload;

namespace {

struct BarcodeFixture : ::testing::Test {
    QTemporaryDir dir;
    QByteArray oldData;
    testsupport::ScriptedUi uiPort;
    testsupport::LocalHttpServer server;
    BarcodePictureDownload download;
    void SetUp() override
    {
        oldData = qgetenv("CONTARIOS_DATA_DIR");
        qputenv("CONTARIOS_DATA_DIR", dir.path().toUtf8());
        download.siteBase = server.base() + QStringLiteral("/UPC/");
        download.timeoutSeconds = 10;
    }
    void TearDown() override
    {
        if (oldData.isEmpty())
            qunsetenv("CONTARIOS_DATA_DIR");
        else
            qputenv("CONTARIOS_DATA_DIR", oldData);
    }
};

} // namespace

// The picture downloaded waits in a file of its own, for the window to
// store it, until the next download or the end of the download object.
TEST_F(BarcodeFixture, DownloadsShowsAndKeepsItsFileUntilTheNext)
{
    server.on(QStringLiteral("/UPC/"), {200, testsupport::pngDePrueba(30, 20), "image/png"});
    QString barcode = QStringLiteral("  7790001 ");
    QString message;
    const QImage picture = download.DescargarImagen(barcode, QStringLiteral("A1"), QStringLiteral("Imagenes"), message);
    EXPECT_EQ(message, QStringLiteral("Imagen descargada con exito..."));
    EXPECT_EQ(picture.size(), QSize(30, 20));
    EXPECT_EQ(barcode, QStringLiteral("7790001"));
    EXPECT_EQ(server.targets, QStringList{QStringLiteral("/UPC/7790001.png")});
    const QString first = download.archivo();
    EXPECT_EQ(QFileInfo(first).absolutePath(), dir.filePath(QStringLiteral("Imagenes")));
    EXPECT_EQ(QImage(first).size(), QSize(30, 20));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Imagenes"))).entryList(QDir::Files).size(), 1);

    // Without a picture folder set, the download waits in the default one
    // of the data folder; the one before it is gone.
    QString other = QStringLiteral("7790002");
    EXPECT_FALSE(download.DescargarImagen(other, QStringLiteral("A/1"), QStringLiteral(" "), message).isNull());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Imagenes")});
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Imagenes"))).entryList(QDir::Files),
              QStringList{QFileInfo(download.archivo()).fileName()});
    {
        BarcodePictureDownload own;
        own.siteBase = download.siteBase;
        EXPECT_FALSE(own.DescargarImagen(other, QStringLiteral("B1"), QStringLiteral("Imagenes"), message).isNull());
        EXPECT_TRUE(QFile::exists(own.archivo()));
    }
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Imagenes"))).entryList(QDir::Files).size(), 1);
}

TEST_F(BarcodeFixture, MissingPictureOrBarcodeIsTold)
{
    // An earlier temporary file (a pasted picture waiting to be stored) must
    // not pass for the picture of this code, and is not this download's to
    // replace or delete.
    QDir(dir.path()).mkpath(QStringLiteral("Imagenes"));
    QFile stale(dir.filePath(QStringLiteral("Imagenes/TMP_A1.jpg")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    const QByteArray pasted = testsupport::pngDePrueba(5, 5);
    stale.write(pasted);
    stale.close();
    server.on(QStringLiteral("/UPC/"), {404, "", "text/plain"});
    QString barcode = QStringLiteral("123");
    QString message;
    EXPECT_TRUE(download.DescargarImagen(barcode, QStringLiteral("A1"), QStringLiteral("Imagenes"), message).isNull());
    EXPECT_EQ(message, QStringLiteral("No se encontro la imagen para el Codigo 123"));
    ASSERT_TRUE(stale.open(QIODevice::ReadOnly));
    EXPECT_EQ(stale.readAll(), pasted);
    stale.close();
    server.on(QStringLiteral("/UPC/"), {200, testsupport::pngDePrueba(30, 20), "image/png"});
    EXPECT_EQ(download.DescargarImagen(barcode, QStringLiteral("A1"), QStringLiteral("Imagenes"), message).size(),
              QSize(30, 20));
    ASSERT_TRUE(stale.open(QIODevice::ReadOnly));
    EXPECT_EQ(stale.readAll(), pasted);
    stale.close();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Imagenes"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("TMP_A1.jpg"), QFileInfo(download.archivo()).fileName()}));
    server.on(QStringLiteral("/UPC/"), {404, "", "text/plain"});

    // A blank field asks for the code; blanks again download nothing.
    barcode.clear();
    uiPort->answerInput(QStringLiteral("   "));
    EXPECT_TRUE(download.DescargarImagen(barcode, QStringLiteral("A1"), QStringLiteral("Imagenes"), message).isNull());
    EXPECT_EQ(message, QStringLiteral("para descargar la imagen debe informar el codigo de barras..."));
    ASSERT_EQ(uiPort->shown().size(), 1u);
    EXPECT_EQ(uiPort->shown()[0].text, QStringLiteral("Ingrese el codigo de barras"));
    EXPECT_EQ(uiPort->shown()[0].title, QStringLiteral("Codigo de Barra"));
    EXPECT_EQ(server.targets.size(), 2);

    // What the site sends must be a picture.
    server.on(QStringLiteral("/UPC/"), {200, "<html>not found</html>", "text/html"});
    barcode = QStringLiteral("9/../x");
    EXPECT_TRUE(download.DescargarImagen(barcode, QStringLiteral("../A1"), QStringLiteral("Imagenes"), message).isNull());
    EXPECT_EQ(message, QStringLiteral("La imagen descargada para el Codigo 9/../x no se pudo leer."));
    EXPECT_EQ(server.targets.last(), QStringLiteral("/UPC/9%2F..%2Fx.png"));
    // A failed download leaves no file of its own, nor the one before it.
    EXPECT_TRUE(download.archivo().isEmpty());
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Imagenes"))).entryList(QDir::Files),
              QStringList{QStringLiteral("TMP_A1.jpg")});
}
