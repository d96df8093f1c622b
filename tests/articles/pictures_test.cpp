/*
 * Stores, names, sizes and removes article pictures in temporary folders and checks the files left
 * on disk. stemFor turns a code and a picture number into a file name; GrabarImagenYThumbs puts
 * the picture under that name and writes one bitmap for each entry of ThumbBoxes, and
 * BorrarImagenesArticulo finds them again by the same code and number. The data folder comes from
 * the environment variable CONTARIOS_DATA_DIR, which is process-wide, so a test sets it before the
 * first path is resolved. Failures appear as messages on the scripted UI, whose answers are queued
 * beforehand.
 */
#include "articles/pictures.h"
#include "local_http.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMap>
#include <QTemporaryDir>

using namespace articles::pictures;

namespace {

// The program folder of these tests: a fresh data folder.
struct PictureFolder : ::testing::Test {
    // Deletes the folder and its files when the fixture is destroyed, which comes after TearDown
    // has put the variable back.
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
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // either is put back as unset.
        if (oldData.isEmpty())
            qunsetenv("CONTARIOS_DATA_DIR");
        else
            qputenv("CONTARIOS_DATA_DIR", oldData);
    }
    // Writes a plain red picture and returns its path. QImage::save picks the format from the
    // ending of the name, and a second call with the same name overwrites the first file.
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

// Asks for the size without decoding the whole picture. A missing or unreadable file gives an
// invalid QSize, so a comparison fails instead of the test stopping.
QSize sizeOf(const QString& path)
{
    return QImageReader(path).size();
}

} // namespace

TEST(PictureFit, ThumbnailSizesKeepProportionsAndNeverEnlarge)
{
    struct Case { int w, h; std::array<QSize, 5> expected; };
    // The side that limits sets the scale and the other is rounded to the nearest pixel. In the
    // first box, 24 high, 300x1000 gives 300 * 24 / 1000 = 7.2, so 7, and 45x100 gives 10.8, so
    // 11. A picture smaller than the box, such as 16x16, keeps its size.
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
    // 5000x2000 is limited by the width: 2775 / 5000 = 0.555 gives a height of 1110, and half of
    // the remaining 2535 - 1110 is the top, 712.5. The last case fits as it is and is centred
    // without being enlarged.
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
    // A null image leaves the label's earlier picture in place.
    Escalar_Imagen(QImage(), box);
    EXPECT_EQ(box.pixmap().size(), QSize(10, 10));
    QImage wide(500, 100, QImage::Format_RGB32);
    wide.fill(Qt::green);
    Escalar_Imagen(wide, box);
    // The wide picture fills just 185x37 of the label, yet the pixmap has the full size of the
    // label, margins included.
    EXPECT_EQ(box.pixmap().size(), QSize(185, 169));
}

TEST(PictureNames, FileNameFormsAndAbsolutePaths)
{
    struct Case { const char* in; const char* out; };
    // A dot that is not part of a known ending becomes an underscore. The endings .png and .gif
    // stay and .jpeg is cut, but the capitals .JPG are not taken for an ending, so X.JPG becomes
    // X_JPG.
    const Case names[] = {{"1.5", "1_5"}, {"a.b.png", "a_b.png"}, {"foto.jpeg", "foto"}, {"X.JPG", "X_JPG"},
                          {"abc", "abc"}, {"x.gif", "x.gif"}};
    for (const auto& c : names)
        EXPECT_EQ(NombreArchivoImagen(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;

    QTemporaryDir prog;
    const QString root = prog.path();
    qputenv("CONTARIOS_DATA_DIR", root.toUtf8());
    // Two letters are too short for a path here and give an empty text, while carpetaAbsoluta
    // accepts a folder of one letter. The longer folder names below get a closing slash; paths
    // that end in a file name get none.
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("ab")), QString());
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("Imagenes")), root + QStringLiteral("/Imagenes/"));
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("\\\\srv\\fotos")), QStringLiteral("\\\\srv\\fotos/"));
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("C:\\Fotos\\A1.jpg")), QStringLiteral("C:\\Fotos\\A1.jpg"));
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("Imagenes/A1.jpg")), root + QStringLiteral("/Imagenes/A1.jpg"));
    qunsetenv("CONTARIOS_DATA_DIR");

    // Blanks at the end are cut, and picture 0, the main one, gets no suffix. Other numbers follow
    // an underscore, with a blank where a negative number has its minus sign.
    EXPECT_EQ(stemFor(QStringLiteral("A1   "), 0), QStringLiteral("A1"));
    EXPECT_EQ(stemFor(QStringLiteral("A1"), 2), QStringLiteral("A1_ 2"));
    EXPECT_EQ(stemFor(QStringLiteral("A1"), -3), QStringLiteral("A1_-3"));
    EXPECT_EQ(stemFor(QStringLiteral("../../x"), 0), QStringLiteral("..%2F..%2Fx"));
}

// Each stored code is its own file name: codes in their usual form keep
// the name they always had, and no two codes share one, not even a numeric
// code stored without its blanks beside the same number right-aligned.
TEST(PictureNames, EveryCodeHasANameOfItsOwn)
{
    struct Case { const char* code; const char* name; };
    // A number right-aligned in 25 characters is the usual form and gives its bare digits. The
    // same digits without that padding get their first one encoded, 12 becoming %31 followed by 2,
    // so the two codes differ on disk. The percent sign is itself encoded as %25; otherwise the
    // code A%2F1 would share a name with A/1. A dot is encoded at the end of a name but not at its
    // start, so ..A stays.
    const Case cases[] = {
        {"                       12", "12"}, {"12", "%312"}, {" 12", "%2012"}, {"0099", "%30099"},
        {"                     0099", "0099"}, {"A1", "A1"}, {" A1", "%20A1"}, {"  A1 ", "%20%20A1"},
        {"1.5", "1.5"}, {"Leche 1L", "Leche 1L"}, {"Ñandú", "Ñandú"}, {"A_1", "A_1"}, {"..A", "..A"},
        {"A/1", "A%2F1"}, {"A\\1", "A%5C1"}, {"B:2", "B%3A2"}, {"B?2", "B%3F2"},
        {"C*3", "C%2A3"}, {"D\"4", "D%224"}, {"E<5>", "E%3C5%3E"}, {"F|6", "F%7C6"},
        {"50%", "50%25"}, {"A%2F1", "A%252F1"}, {"%3112", "%253112"}, {"x\ty", "x%09y"}, {"A.", "A%2E"},
        {"..", "%2E%2E"}, {"1234567890123456789012345", "1234567890123456789012345"},
    };
    QStringList seen;
    for (const auto& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(stemFor(code, 0), QString::fromUtf8(c.name)) << c.code;
        // Looks through the names of the earlier cases too, so a case added to the list is also
        // checked against those before it.
        EXPECT_FALSE(seen.contains(stemFor(code, 0))) << c.code;
        seen << stemFor(code, 0);
    }
    // Ends the file system would drop, and a character outside Latin-1.
    EXPECT_EQ(nombreDeArchivo(QStringLiteral(" 7 ")), QStringLiteral("%207%20"));
    // Unlike stemFor, nombreDeArchivo cuts no blanks at the end, as the check above shows; here
    // the slash is encoded and the € stays.
    EXPECT_EQ(nombreDeArchivo(QString::fromUtf8("a/€")), QStringLiteral("a%2F€"));
    EXPECT_EQ(nombreDeArchivo(QString::fromUtf8("€.")), QString::fromUtf8("€%2E"));
}

TEST_F(PictureFolder, StoringConvertsToJpegAndWritesFiveThumbnails)
{
    const QString source = picture(1000, 500);
    QString folder = QStringLiteral("Imagenes");
    QString destination;
    // folder is passed by reference and comes back with its closing slash; destination receives
    // the stored path, still relative. The final true asks for JPEG; without it, as for picture 2
    // below, the file keeps the ending of its source.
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
    // Source and target are the same file here, and folder already ends in a slash from the first
    // call. The thumbnail was removed above because one left from the first storing would prove
    // nothing.
    ASSERT_TRUE(GrabarImagenYThumbs(folder, inData(QStringLiteral("Imagenes/A1.jpg")), QStringLiteral("A1"), 0,
                                    destination, true));
    EXPECT_TRUE(QFile::exists(inData(QStringLiteral("Imagenes/thumbs0/A1.bmp"))));

    BorrarImagenesArticulo(QStringLiteral("Imagenes"), QStringLiteral("A1"), 2);
    EXPECT_FALSE(QFile::exists(inData(QStringLiteral("Imagenes/A1_ 2.png"))));
    EXPECT_FALSE(QFile::exists(inData(QStringLiteral("Imagenes/thumbs4/A1_ 2.bmp"))));
    EXPECT_TRUE(QFile::exists(inData(QStringLiteral("Imagenes/A1.jpg"))));
    EXPECT_TRUE(QFile::exists(inData(QStringLiteral("Imagenes/thumbs4/A1.bmp"))));
    // The blank after A1 is cut as in stemFor, so this removes the files stored for A1. No ending
    // is passed: the calls find the .png of picture 2 and the .jpg of the main one by themselves.
    BorrarImagenesArticulo(QStringLiteral("Imagenes"), QStringLiteral("A1 "), 0);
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
    // The result is true because the file itself was stored; the five failed thumbnails are told
    // together in one message, not in five.
    EXPECT_TRUE(GrabarImagenYThumbs(folder, bogus, QStringLiteral("B1"), 0, destination));
    ASSERT_EQ(uiPort->messages().size(), 1u);
    EXPECT_TRUE(uiPort->messages()[0].text.startsWith(
        QStringLiteral("No se pudieron generar las miniaturas (thumbs0, thumbs1, thumbs2, thumbs3, thumbs4) de la imagen Imagenes/B1.png")))
        << uiPort->messages()[0].text.toStdString();

    // A code with separators never leaves the picture folder.
    uiPort->clear();
    const QString source = picture(40, 40);
    ASSERT_TRUE(GrabarImagenYThumbs(folder, source, QStringLiteral("../../evil"), 0, destination));
    EXPECT_EQ(destination, QStringLiteral("Imagenes/..%2F..%2Fevil.png"));
    EXPECT_TRUE(QFile::exists(inData(QStringLiteral("Imagenes/thumbs2/..%2F..%2Fevil.bmp"))));
    // Joined without encoding, Imagenes/../../evil.png would lead to a file beside the data
    // folder, which is the path looked at here.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("../evil.png"))));
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Codes that a file name once merged keep pictures of their own: storing
// one never overwrites the other's, removing one never deletes the other's.
TEST_F(PictureFolder, CodesThatLookAlikeKeepTheirOwnPictures)
{
    const char* const pairs[][2] = {{"A/1", "A_1"}, {"B:2", "B?2"}};
    for (const auto& pair : pairs) {
        QMap<QString, QByteArray> stored;
        // The sizes differ, 20x30 for the first code and 30x40 for the second, so a file shows
        // which of the two codes it came from.
        int side = 20;
        for (const char* c : pair) {
            const QString code = QString::fromLatin1(c);
            QString folder = QStringLiteral("Imagenes");
            QString destination;
            const QString source = picture(side, side + 10, "src.png");
            side += 10;
            ASSERT_TRUE(GrabarImagenYThumbs(folder, source, code, 0, destination, true));
            stored[code] = contentOf(inData(destination));
            // contentOf gives an empty array for a file it cannot open, so without this check the
            // later comparisons could match two missing files.
            ASSERT_FALSE(stored[code].isEmpty()) << c;
        }
        const QString first = QString::fromLatin1(pair[0]), second = QString::fromLatin1(pair[1]);
        EXPECT_NE(stored[first], stored[second]);
        EXPECT_EQ(contentOf(inData(QStringLiteral("Imagenes/") + stemFor(first, 0) + QStringLiteral(".jpg"))),
                  stored[first]);
        // Both pictures are smaller than the largest box, so their thumbnails keep the original
        // sizes and can be told apart.
        EXPECT_EQ(sizeOf(thumbnailPath(QStringLiteral("Imagenes"), first, 0, ThumbBoxes[4])), QSize(20, 30));
        EXPECT_EQ(sizeOf(thumbnailPath(QStringLiteral("Imagenes"), second, 0, ThumbBoxes[4])), QSize(30, 40));

        BorrarImagenesArticulo(QStringLiteral("Imagenes"), first, 0);
        EXPECT_FALSE(QFile::exists(thumbnailPath(QStringLiteral("Imagenes"), first, 0, ThumbBoxes[0])));
        EXPECT_EQ(contentOf(inData(QStringLiteral("Imagenes/") + stemFor(second, 0) + QStringLiteral(".jpg"))),
                  stored[second]) << pair[1];
        for (const auto& box : ThumbBoxes)
            EXPECT_TRUE(QFile::exists(thumbnailPath(QStringLiteral("Imagenes"), second, 0, box))) << box.folder;
    }
    EXPECT_TRUE(uiPort->shown().empty());
}

// Without a picture folder set, pictures go to the folder "Imagenes" of the
// data folder, named in full; nothing is written, made or deleted where the
// program was started, nor loose in the data folder.
TEST_F(PictureFolder, WithoutAFolderSetPicturesStayInTheDataFolder)
{
    QTemporaryDir started;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(started.path()));
    const QByteArray stranger = testsupport::pngDePrueba(3, 3, Qt::yellow);
    // Puts a file named 12.png, like the code stored below, in the current folder and loose in the
    // data folder. A path built from an empty folder setting would overwrite or delete one of
    // them.
    for (const QString& where : {started.filePath(QStringLiteral("12.png")), inData(QStringLiteral("12.png"))}) {
        QFile f(where);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stranger);
    }
    for (const char* setting : {"", "  "}) {
        QString folder = QString::fromLatin1(setting);
        QString destination;
        // The code is padded to 25 characters so that its name is plain 12; the bare code would
        // become %312 and could not collide with the two files placed above.
        ASSERT_TRUE(GrabarImagenYThumbs(folder, picture(60, 40), QStringLiteral("12").rightJustified(25), 0,
                                        destination, true));
        // With no folder set, folder comes back as a full path, whereas a relative setting such as
        // Imagenes stays relative.
        EXPECT_EQ(folder, inData(QStringLiteral("Imagenes/")));
        EXPECT_EQ(destination, inData(QStringLiteral("Imagenes/12.jpg")));
        EXPECT_EQ(QImageReader(destination).size(), QSize(60, 40));
        EXPECT_EQ(carpetaAbsoluta(QString::fromLatin1(setting)), inData(QStringLiteral("Imagenes/")));
        EXPECT_EQ(carpetaTemporalesImagen(QString::fromLatin1(setting)), inData(QStringLiteral("Imagenes/")));
        for (const auto& box : ThumbBoxes)
            EXPECT_TRUE(QFile::exists(inData(QStringLiteral("Imagenes/%1/12.bmp").arg(QLatin1String(box.folder)))));
        BorrarImagenesArticulo(QString::fromLatin1(setting), QStringLiteral("12").rightJustified(25), 0);
        EXPECT_FALSE(QFile::exists(destination));
    }
    EXPECT_EQ(QDir(started.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("12.png")});
    EXPECT_EQ(contentOf(started.filePath(QStringLiteral("12.png"))), stranger);
    EXPECT_EQ(contentOf(inData(QStringLiteral("12.png"))), stranger);
    // The current folder belongs to the whole process, and started is deleted at the end of this
    // test, so the process moves back first.
    QDir::setCurrent(before);
    // A relative folder of one letter is a folder too, not the data folder's root.
    EXPECT_EQ(carpetaAbsoluta(QStringLiteral("F")), inData(QStringLiteral("F/")));
    EXPECT_TRUE(uiPort->shown().empty());
}

TEST_F(PictureFolder, TemporaryFolder)
{
    const QByteArray oldTemp = qgetenv("Temp");
    qunsetenv("Temp");
    // With Temp unset, the folder .temp is made in the data folder, and a second call finds it
    // there and returns the same path. Once Temp is set below, its value is returned unchanged, so
    // the variable is read again on a later call.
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
