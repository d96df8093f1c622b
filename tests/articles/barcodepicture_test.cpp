#include "articles/barcodepicture.h"
#include "local_http.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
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

TEST_F(BarcodeFixture, DownloadsShowsAndRemovesTheTemporaryFile)
{
    server.on(QStringLiteral("/UPC/"), {200, testsupport::pngDePrueba(30, 20), "image/png"});
    QString barcode = QStringLiteral("  7790001 ");
    QString message;
    const QImage picture = download.DescargarImagen(barcode, QStringLiteral("A1"), QStringLiteral("Imagenes"), message);
    EXPECT_EQ(message, QStringLiteral("Imagen descargada con exito..."));
    EXPECT_EQ(picture.size(), QSize(30, 20));
    EXPECT_EQ(barcode, QStringLiteral("7790001"));
    EXPECT_EQ(server.targets, QStringList{QStringLiteral("/UPC/7790001.png")});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Imagenes/TMP_A1.jpg"))));
}

TEST_F(BarcodeFixture, MissingPictureOrBarcodeIsTold)
{
    // An earlier temporary file must not pass for the picture of this code.
    QDir(dir.path()).mkpath(QStringLiteral("Imagenes"));
    QFile stale(dir.filePath(QStringLiteral("Imagenes/TMP_A1.jpg")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(testsupport::pngDePrueba(5, 5));
    stale.close();
    server.on(QStringLiteral("/UPC/"), {404, "", "text/plain"});
    QString barcode = QStringLiteral("123");
    QString message;
    EXPECT_TRUE(download.DescargarImagen(barcode, QStringLiteral("A1"), QStringLiteral("Imagenes"), message).isNull());
    EXPECT_EQ(message, QStringLiteral("No se encontro la imagen para el Codigo 123"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Imagenes/TMP_A1.jpg"))));

    // A blank field asks for the code; blanks again download nothing.
    barcode.clear();
    uiPort->answerInput(QStringLiteral("   "));
    EXPECT_TRUE(download.DescargarImagen(barcode, QStringLiteral("A1"), QStringLiteral("Imagenes"), message).isNull());
    EXPECT_EQ(message, QStringLiteral("para descargar la imagen debe informar el codigo de barras..."));
    ASSERT_EQ(uiPort->shown().size(), 1u);
    EXPECT_EQ(uiPort->shown()[0].text, QStringLiteral("Ingrese el codigo de barras"));
    EXPECT_EQ(uiPort->shown()[0].title, QStringLiteral("Codigo de Barra"));
    EXPECT_EQ(server.targets.size(), 1);

    // What the site sends must be a picture.
    server.on(QStringLiteral("/UPC/"), {200, "<html>not found</html>", "text/html"});
    barcode = QStringLiteral("9/../x");
    EXPECT_TRUE(download.DescargarImagen(barcode, QStringLiteral("../A1"), QStringLiteral("Imagenes"), message).isNull());
    EXPECT_EQ(message, QStringLiteral("La imagen descargada para el Codigo 9/../x no se pudo leer."));
    EXPECT_EQ(server.targets.last(), QStringLiteral("/UPC/9%2F..%2Fx.png"));
}
