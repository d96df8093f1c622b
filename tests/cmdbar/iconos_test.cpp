/*
 * Checks which picture each tile shows: a PNG from the image folder when one loads, otherwise a
 * numbered base picture chosen by the item's tag. The tests write small PNGs into a temporary
 * folder, call LoadIconsFromFolder and then read the result from item() and elemento(). The files
 * have to be there before that call. Layout values are in twips, 15 to the pixel, while image
 * sizes are in pixels.
 */
#include "cmdbar/utilqv.h"
#include "entorno_barra.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using cmdbar::UtilQv;

namespace {

// Writes a one-colour PNG. A failed ASSERT leaves only this helper, so the calling test runs on
// and fails again at its own checks.
void png(const QString& ruta, int ancho, int alto, QColor color = Qt::red) {
    QImage img(ancho, alto, QImage::Format_ARGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(ruta, "PNG")) << ruta.toStdString();
}

// Member order matters: the surroundings are built before the bar and destroyed after it, so the
// bar lives wholly within the temporary folders.
struct ConCarpeta {
    testsupport::EntornoBarra entorno;
    QString carpeta;
    UtilQv barra;
    ConCarpeta() {
        carpeta = entorno.carpetas().datos() + QStringLiteral("/img_menu");
        QDir().mkpath(carpeta);
        barra.resize(900, 65);
        // Reading an empty store fills the bar with its default items; without it FindItem would
        // have no NUEVO or GRABAR to find.
        barra.ReadProperties(cmdbar::PropertyBag());
        barra.show();
    }
};

} // namespace

TEST(UtilQvIcons, FilesPerStateOverTheBasePictures) {
    ConCarpeta c;
    png(c.carpeta + QStringLiteral("/NUEVO.png"), 42, 42);
    png(c.carpeta + QStringLiteral("/nuevo_OVER.png"), 42, 42, Qt::green);   // names match without case
    png(c.carpeta + QStringLiteral("/GRABAR.png"), 42, 42);
    png(c.carpeta + QStringLiteral("/GRABAR_dis.png"), 42, 42, Qt::gray);
    png(c.carpeta + QStringLiteral("/BORRAR.png"), 42, 42);
    c.barra.LoadIconsFromFolder(c.carpeta);
    // The folder is kept with a closing backslash, even when it was given with forward slashes.
    EXPECT_EQ(c.barra.ImageFolder(), c.carpeta + QLatin1Char('\\'));

    UtilQv& b = c.barra;
    const int nuevo = b.FindItem(QStringLiteral("NUEVO")), grabar = b.FindItem(QStringLiteral("GRABAR")),
              borrar = b.FindItem(QStringLiteral("BORRAR"));
    EXPECT_TRUE(b.item(nuevo).HasIconFile);
    EXPECT_TRUE(b.elemento(nuevo).iconVisible);
    EXPECT_TRUE(b.IconFileForState(nuevo).endsWith(QLatin1String("/NUEVO.png")));
    b.SetHover(nuevo);
    EXPECT_TRUE(b.IconFileForState(nuevo).endsWith(QLatin1String("/nuevo_OVER.png")));
    // The hover is cleared first, so the OVER file in the next check can only come from the item
    // being active.
    b.SetHover(-1);
    b.SetActive(QStringLiteral("NUEVO"));
    EXPECT_TRUE(b.IconFileForState(nuevo).endsWith(QLatin1String("/nuevo_OVER.png")));
    // Disabled: the "dis" file when there is one, else the normal file.
    b.SetItemEnabled(QStringLiteral("GRABAR"), false);
    b.SetItemEnabled(QStringLiteral("BORRAR"), false);
    EXPECT_TRUE(b.IconFileForState(grabar).endsWith(QLatin1String("/GRABAR_dis.png")));
    EXPECT_TRUE(b.IconFileForState(borrar).endsWith(QLatin1String("/BORRAR.png")));
    // Looks at the loaded image itself: the file name alone would not show that disabling the item
    // had exchanged the picture.
    EXPECT_EQ(b.elemento(grabar).iconImage.pixelColor(20, 20), QColor(Qt::gray));
    // Items without a file keep their base picture.
    const int cerrar = b.FindItem(QStringLiteral("CERRAR"));
    EXPECT_FALSE(b.item(cerrar).HasIconFile);
    EXPECT_FALSE(b.elemento(cerrar).iconVisible);
    EXPECT_EQ(b.elemento(cerrar).picture, 7);
}

// Pictures are only ever reduced, keeping their proportions: 84 x 60 at an icon size of 42 becomes
// 42 x 30, while 20 x 20 stays as it is.
TEST(UtilQvIcons, PngsShrinkToTheIconSizeAndAreCentred) {
    ConCarpeta c;
    png(c.carpeta + QStringLiteral("/NUEVO.png"), 84, 60);
    png(c.carpeta + QStringLiteral("/BORRAR.png"), 20, 20);
    c.barra.setIconPx(42);
    c.barra.LoadIconsFromFolder(c.carpeta + QLatin1Char('/'));
    const struct {
        const char* tag;
        QSize tamano;
    } casos[] = {{"NUEVO", {42, 30}}, {"BORRAR", {20, 20}}};
    for (const auto& k : casos) {
        const cmdbar::Elemento& e = c.barra.elemento(c.barra.FindItem(QString::fromLatin1(k.tag)));
        ASSERT_EQ(e.iconImage.size(), k.tamano) << k.tag;
        const QSize caja(e.icon.width() / 15, e.icon.height() / 15);   // 56 x 35 pixels
        // Centring is done in whole pixels and only then turned into twips. For NUEVO the left
        // edge is (56 - 42) / 2 = 7 pixels, 105 twips, and the top (35 - 30) / 2 = 2 pixels, 30
        // twips. Centring directly in twips would lose that rounding and miss by half a pixel.
        const QRect esperado(((caja.width() - k.tamano.width()) / 2) * 15, ((caja.height() - k.tamano.height()) / 2) * 15,
                             k.tamano.width() * 15, k.tamano.height() * 15);
        EXPECT_EQ(e.iconImageRect, esperado) << k.tag;
    }
}

TEST(UtilQvIcons, UnreadableOrMissingFilesFallBackToTheBasePicture) {
    ConCarpeta c;
    QFile roto(c.carpeta + QStringLiteral("/GRABAR.png"));
    ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
    // The name and extension are right but the content is not, so a check that the file exists is
    // not enough to set HasIconFile.
    roto.write("esto no es un png");
    roto.close();
    c.barra.LoadIconsFromFolder(c.carpeta);
    const int i = c.barra.FindItem(QStringLiteral("GRABAR"));
    EXPECT_FALSE(c.barra.item(i).HasIconFile);
    EXPECT_FALSE(c.barra.elemento(i).iconVisible);
    EXPECT_EQ(c.barra.elemento(i).picture, 6);

    // The rendered tile shows the base picture, not an empty surface.
    const QImage img = c.barra.grab().toImage();
    const QRect tile(c.barra.elemento(i).pic.left() / 15, 0, 56, 30);
    int trazos = 0;
    for (int y = tile.top(); y <= tile.bottom(); ++y)
        for (int x = tile.left(); x <= tile.right(); ++x)
            if (img.pixelColor(x, y) != ctl::toQColor(c.barra.elemento(i).picBack))
                ++trazos;
    // An empty tile would count 0, since every pixel would equal the background; the margin of 20
    // avoids depending on the exact drawing.
    EXPECT_GT(trazos, 20);

    // A folder that does not exist leaves the items with their base pictures.
    c.barra.LoadIconsFromFolder(QStringLiteral("C:\\no\\existe"));
    // The folder is remembered although it cannot be read.
    EXPECT_EQ(c.barra.ImageFolder(), QStringLiteral("C:\\no\\existe\\"));
    EXPECT_FALSE(c.barra.item(0).HasIconFile);
    EXPECT_EQ(c.barra.elemento(0).picture, 0);
}

// Tags match without regard to case or outer blanks, and several tags may share one picture. An
// unknown or empty tag gives -1, which callers must not use as an index.
TEST(UtilQvIcons, BaseIconIndexAndUnitConversions) {
    const struct {
        const char* tag;
        int indice;
    } casos[] = {{"nuevo", 0}, {" Caja ", 11}, {"CAJERO", 11}, {"cambiar", 12}, {"Unidad de Negocio", 12},
                 {"PROCESAR CON I.A.", 14}, {"ajustes", 18}, {"CAUS", -1}, {"", -1}};
    for (const auto& c : casos)
        EXPECT_EQ(cmdbar::BaseIconIndex(QString::fromLatin1(c.tag)), c.indice) << c.tag;
    EXPECT_EQ(cmdbar::PixelsToTwips(42), 630);
    EXPECT_EQ(cmdbar::TwipsToPixels(480), 32);
    // 22.5 / 15 is 1.5 and 37.5 / 15 is 2.5, and both become 2. Ordinary rounding would turn the
    // second into 3.
    EXPECT_EQ(cmdbar::TwipsToPixels(22.5), 2);   // halves to even
    EXPECT_EQ(cmdbar::TwipsToPixels(37.5), 2);
    // A blank folder stays empty instead of becoming a lone backslash, which would mean the root
    // of the drive.
    EXPECT_EQ(cmdbar::WithBackslash(QStringLiteral("  ")), QString());
    EXPECT_EQ(cmdbar::WithBackslash(QStringLiteral(" C:\\img ")), QStringLiteral("C:\\img\\"));
}
