#include "articles/pictures.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>

using namespace articles::pictures;

namespace {

// The program folder of these tests: a fresh data folder.
struct PictureFolder : ::testing::Test {
    QTemporaryDir dir;
    QByteArray oldData;
    testsupport::ScriptedUi uiPort;
    void SetUp() override
    {
        oldData = qgetenv("CONTARIOS_DATA_DIR");
        qputenv("CONTARIOS_DATA_DIR", dir.path().toUtf8());
    }
    void TearDown() override
    {
        if (oldData.isEmpty())
            qunsetenv("CONTARIOS_DATA_DIR");
        else
            qputenv("CONTARIOS_DATA_DIR", oldData);
    }
    QString picture(int w, int h, const char* name = "x.png")
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(img.save(path));
        return path;
    }
    QString inData(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
};

QSize sizeOf(const QString& path)
{
    return QImageReader(path).size();
}

} // namespace

TEST(PictureFit, ThumbnailSizesKeepProportionsAndNeverEnlarge)
{
    struct Case { int w, h; std::array<QSize, 5> expected; };
    const Case cases[] = {
        {1000, 500, {QSize(20, 10), QSize(60, 30), QSize(100, 50), QSize(200, 100), QSize(300, 150)}},
        {480, 640, {QSize(18, 24), QSize(60, 80), QSize(90, 120), QSize(180, 240), QSize(270, 360)}},
        {300, 1000, {QSize(7, 24), QSize(24, 80), QSize(36, 120), QSize(72, 240), QSize(108, 360)}},
        {16, 16, {QSize(16, 16), QSize(16, 16), QSize(16, 16), QSize(16, 16), QSize(16, 16)}},
        {45, 100, {QSize(11, 24), QSize(36, 80), QSize(45, 100), QSize(45, 100), QSize(45, 100)}},
    };
    for (const auto& c : cases)
        for (size_t i = 0; i < ThumbBoxes.size(); ++i)
            EXPECT_EQ(fittedPixels(c.w, c.h, ThumbBoxes[i].width, ThumbBoxes[i].height), c.expected[i])
                << c.w << "x" << c.h << " in " << ThumbBoxes[i].folder;
}

TEST(PictureFit, DrawnCentredInTheBox)
{
    struct Case { float w, h, left, top, fw, fh; };
    const Case cases[] = {
        {5000, 2000, 0, 712.5f, 2775, 1110},
        {1000, 3000, 965, 0, 845, 2535},
        {3000, 3000, 120, 0, 2535, 2535},
        {1000, 500, 887.5f, 1017.5f, 1000, 500},
    };
    for (const auto& c : cases) {
        const Placement p = escalarPlacement(c.w, c.h, 2775, 2535);
        EXPECT_NEAR(p.left, c.left, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(p.top, c.top, 0.01);
        EXPECT_NEAR(p.width, c.fw, 0.01);
        EXPECT_NEAR(p.height, c.fh, 0.01);
    }
    QLabel box;
    box.resize(185, 169);
    QPixmap before(10, 10);
    before.fill(Qt::blue);
    box.setPixmap(before);
    Escalar_Imagen(QImage(), box);
    EXPECT_EQ(box.pixmap().size(), QSize(10, 10));
    QImage wide(500, 100, QImage::Format_RGB32);
    wide.fill(Qt::green);
    Escalar_Imagen(wide, box);
    EXPECT_EQ(box.pixmap().size(), QSize(185, 169));
}

TEST(PictureNames, FileNameFormsAndAbsolutePaths)
{
    struct Case { const char* in; const char* out; };
    const Case names[] = {{"1.5", "1_5"}, {"a.b.png", "a_b.png"}, {"foto.jpeg", "foto"}, {"X.JPG", "X_JPG"},
                          {"abc", "abc"}, {"x.gif", "x.gif"}};
    for (const auto& c : names)
        EXPECT_EQ(NombreArchivoImagen(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;

    QTemporaryDir prog;
    const QString root = prog.path();
    qputenv("CONTARIOS_DATA_DIR", root.toUtf8());
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("ab")), QString());
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("Imagenes")), root + QStringLiteral("/Imagenes/"));
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("\\\\srv\\fotos")), QStringLiteral("\\\\srv\\fotos/"));
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("C:\\Fotos\\A1.jpg")), QStringLiteral("C:\\Fotos\\A1.jpg"));
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("Imagenes/A1.jpg")), root + QStringLiteral("/Imagenes/A1.jpg"));
    qunsetenv("CONTARIOS_DATA_DIR");

    EXPECT_EQ(stemFor(QStringLiteral("  A1 "), 0), QStringLiteral("A1"));
    EXPECT_EQ(stemFor(QStringLiteral("A1"), 2), QStringLiteral("A1_ 2"));
    EXPECT_EQ(stemFor(QStringLiteral("A1"), -3), QStringLiteral("A1_-3"));
    EXPECT_EQ(stemFor(QStringLiteral("../../x"), 0), QStringLiteral("_._.._x"));
}

TEST_F(PictureFolder, StoringConvertsToJpegAndWritesFiveThumbnails)
{
    const QString source = picture(1000, 500);
    QString folder = QStringLiteral("Imagenes");
    QString destination;
    ASSERT_TRUE(GrabarImagenYThumbs(folder, source, QStringLiteral("A1"), 0, destination, true));
    EXPECT_EQ(folder, QStringLiteral("Imagenes/"));
    EXPECT_EQ(destination, QStringLiteral("Imagenes/A1.jpg"));
    QImageReader stored(inData(QStringLiteral("Imagenes/A1.jpg")));
    EXPECT_EQ(stored.format(), QByteArray("jpeg"));   // converted, not renamed
    const QSize expected[] = {QSize(20, 10), QSize(60, 30), QSize(100, 50), QSize(200, 100), QSize(300, 150)};
    for (size_t i = 0; i < ThumbBoxes.size(); ++i) {
        const QString thumb = inData(QStringLiteral("Imagenes/%1/A1.bmp").arg(QLatin1String(ThumbBoxes[i].folder)));
        EXPECT_EQ(QImageReader(thumb).format(), QByteArray("bmp"));
        EXPECT_EQ(sizeOf(thumb), expected[i]) << ThumbBoxes[i].folder;
    }

    // Picture 2 keeps thumbnails of its own; the main picture's stay.
    const QString tall = picture(480, 640, "t.png");
    QString folder2 = QStringLiteral("Imagenes");
    ASSERT_TRUE(GrabarImagenYThumbs(folder2, tall, QStringLiteral("A1"), 2, destination));
    EXPECT_EQ(destination, QStringLiteral("Imagenes/A1_ 2.png"));
    EXPECT_EQ(sizeOf(inData(QStringLiteral("Imagenes/thumbs4/A1.bmp"))), QSize(300, 150));
    EXPECT_EQ(sizeOf(inData(QStringLiteral("Imagenes/thumbs4/A1_ 2.bmp"))), QSize(270, 360));

    // Storing the stored picture again copies nothing and rewrites the thumbnails.
    QFile::remove(inData(QStringLiteral("Imagenes/thumbs0/A1.bmp")));
    ASSERT_TRUE(GrabarImagenYThumbs(folder, inData(QStringLiteral("Imagenes/A1.jpg")), QStringLiteral("A1"), 0,
                                    destination, true));
    EXPECT_TRUE(QFile::exists(inData(QStringLiteral("Imagenes/thumbs0/A1.bmp"))));

    BorrarImagenesArticulo(QStringLiteral("Imagenes"), QStringLiteral("A1"), 2);
    EXPECT_FALSE(QFile::exists(inData(QStringLiteral("Imagenes/A1_ 2.png"))));
    EXPECT_FALSE(QFile::exists(inData(QStringLiteral("Imagenes/thumbs4/A1_ 2.bmp"))));
    EXPECT_TRUE(QFile::exists(inData(QStringLiteral("Imagenes/A1.jpg"))));
    EXPECT_TRUE(QFile::exists(inData(QStringLiteral("Imagenes/thumbs4/A1.bmp"))));
    BorrarImagenesArticulo(QStringLiteral("Imagenes"), QStringLiteral(" A1 "), 0);
    EXPECT_FALSE(QFile::exists(inData(QStringLiteral("Imagenes/A1.jpg"))));
    for (const auto& box : ThumbBoxes)
        EXPECT_FALSE(QFile::exists(inData(QStringLiteral("Imagenes/%1/A1.bmp").arg(QLatin1String(box.folder)))));
    EXPECT_TRUE(uiPort->shown().empty());
}

TEST_F(PictureFolder, FailuresAreToldAndCodesStayInsideTheFolder)
{
    QString folder = QStringLiteral("Imagenes");
    QString destination;
    uiPort->answer(ui::OK);
    const QString missing = dir.filePath(QStringLiteral("none.jpg"));
    EXPECT_FALSE(GrabarImagenYThumbs(folder, missing, QStringLiteral("A1"), 0, destination));
    ASSERT_EQ(uiPort->messages().size(), 1u);
    EXPECT_EQ(uiPort->messages()[0].text,
              QStringLiteral("No se pudo cargar la imagen ") + missing + QStringLiteral("\nen Imagenes/A1.jpg"));
    EXPECT_FALSE(QFile::exists(inData(QStringLiteral("Imagenes/thumbs0/A1.bmp"))));

    // A file that is no picture is stored but its thumbnails are reported.
    uiPort->clear();
    uiPort->answer(ui::OK);
    const QString bogus = dir.filePath(QStringLiteral("bogus.png"));
    QFile f(bogus);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    EXPECT_TRUE(GrabarImagenYThumbs(folder, bogus, QStringLiteral("B1"), 0, destination));
    ASSERT_EQ(uiPort->messages().size(), 1u);
    EXPECT_TRUE(uiPort->messages()[0].text.startsWith(
        QStringLiteral("No se pudieron generar las miniaturas (thumbs0, thumbs1, thumbs2, thumbs3, thumbs4) de la imagen Imagenes/B1.png")))
        << uiPort->messages()[0].text.toStdString();

    // A code with separators never leaves the picture folder.
    uiPort->clear();
    const QString source = picture(40, 40);
    ASSERT_TRUE(GrabarImagenYThumbs(folder, source, QStringLiteral("../../evil"), 0, destination));
    EXPECT_EQ(destination, QStringLiteral("Imagenes/_._.._evil.png"));
    EXPECT_TRUE(QFile::exists(inData(QStringLiteral("Imagenes/thumbs2/_._.._evil.bmp"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("../evil.png"))));
}

TEST_F(PictureFolder, TemporaryFolder)
{
    const QByteArray oldTemp = qgetenv("Temp");
    qunsetenv("Temp");
    const QString first = CarpetaTemporal();
    EXPECT_EQ(first, inData(QStringLiteral(".temp")));
    EXPECT_TRUE(QFileInfo(first).isDir());
    EXPECT_EQ(CarpetaTemporal(), first);
    qputenv("Temp", "/somewhere/tmp");
    EXPECT_EQ(CarpetaTemporal(), QStringLiteral("/somewhere/tmp"));
    if (oldTemp.isEmpty())
        qunsetenv("Temp");
    else
        qputenv("Temp", oldTemp);
}
