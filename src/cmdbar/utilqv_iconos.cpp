// The command bar's icons: the base pictures of the standard tags and the
// PNG files "<TAG>.png", "<TAG>_over.png" and "<TAG>_dis.png" of the image
// folder, chosen by the item's state. File names are matched without regard
// to case, and "\" counts as a folder separator.
#include "cmdbar/estilos.h"
#include "cmdbar/utilqv.h"

#include "platform/controls/units.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace cmdbar {

namespace {

// Paths keep "\" while they are built here and are converted only when handed to Qt; on Windows
// they pass through unchanged.
QString local(QString ruta) {
#ifndef Q_OS_WIN
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return ruta;
}

bool FolderExists(const QString& path) {
    // A blank path stays "" here and so counts as no folder.
    const QString p = WithBackslash(path);
    return !p.isEmpty() && QFileInfo(local(p)).isDir();
}

// The file `nombre` in `carpeta`, found without regard to case; "" when none.
QString archivoEn(const QString& carpeta, const QString& nombre) {
    const QDir dir(local(carpeta));
    if (!dir.exists())
        return {};
    // The exact name goes first, which avoids listing the folder and settles which file wins when
    // several names differ only by case.
    if (QFileInfo(dir.filePath(nombre)).isFile())
        return dir.filePath(nombre);
    const QStringList entradas = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entradas)
        if (e.compare(nombre, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

QString IconFileIn(const QString& folder, const QString& tag) {
    if (folder.isEmpty() || tag.isEmpty())
        return {};
    return archivoEn(folder, tag + QStringLiteral(".png"));
}

// Tag "NUEVO" with variant "over" looks for "NUEVO_over.png". An empty result means the item has
// no icon for that state.
QString IconVariantFileIn(const QString& folder, const QString& tag, const QString& variant) {
    if (folder.isEmpty() || tag.isEmpty() || variant.isEmpty())
        return {};
    return archivoEn(folder, tag + QLatin1Char('_') + variant.toLower() + QStringLiteral(".png"));
}

// Judges by the name alone, so " a.PNG " passes whatever the file contains.
bool esPng(const QString& file) { return file.trimmed().right(4).toLower() == QLatin1String(".png"); }

// Applies the orientation stored in the file. On failure the image is null, which callers must
// test before using its size.
QImage leeImagen(const QString& file) {
    QImageReader r(local(file));
    r.setAutoTransform(true);
    return r.read();
}

// The program's folder, with a final separator.
QString carpetaPrograma() { return AddPathSeparator(QCoreApplication::applicationDirPath()); }

} // namespace

float PixelsToTwips(int px) { return float(px) * ctl::TwipsPerPixel; }

// With 15 twips a pixel, 630 gives 42, while 37.5 (2.5 pixels) gives 2 and 52.5 (3.5 pixels) gives
// 4. The result must fit in 16 bits.
qint16 TwipsToPixels(double twips) { return qint16(std::nearbyint(twips / ctl::TwipsPerPixel)); }

QString WithBackslash(const QString& path) {
    const QString p = path.trimmed();
    if (p.isEmpty())
        return {};
    // Either separator is accepted as the ending, so passing a result through again changes
    // nothing.
    if (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/')))
        return p;
    return p + QLatin1Char('\\');
}

// Ignores case and outer spaces, and several tags may share one picture. For -1, SetBaseIcon
// leaves the tile alone while ResetToBaseIcon falls back to the slot's position.
int BaseIconIndex(const QString& tag) {
    const QString t = tag.trimmed().toUpper();
    static const QList<QPair<QStringList, int>> tabla{
        {{QStringLiteral("NUEVO")}, 0},
        {{QStringLiteral("BORRAR")}, 1},
        {{QStringLiteral("REPORTE")}, 2},
        {{QStringLiteral("CONSULTAR")}, 3},
        {{QStringLiteral("PLANILLA")}, 4},
        {{QStringLiteral("CANCELAR")}, 5},
        {{QStringLiteral("GRABAR")}, 6},
        {{QStringLiteral("CERRAR")}, 7},
        {{QStringLiteral("CLIENTE")}, 8},
        {{QStringLiteral("PEDIDO")}, 9},
        {{QStringLiteral("REMITO")}, 10},
        {{QStringLiteral("CAJERO"), QStringLiteral("CAJA")}, 11},
        {{QStringLiteral("UNIDADNEGOCIO"), QStringLiteral("UNIDAD DE NEGOCIO"), QStringLiteral("CAMBIAR"),
          QStringLiteral("CHANGE")},
         12},
        {{QStringLiteral("IMPORTAR")}, 13},
        {{QStringLiteral("PROCESARIA"), QStringLiteral("PROCESAR IA"), QStringLiteral("PROCESAR CON IA"),
          QStringLiteral("PROCESAR CON I.A.")},
         14},
        {{QStringLiteral("PANTALLA")}, 15},
        {{QStringLiteral("IMPRESORA")}, 16},
        {{QStringLiteral("COMPARTIR")}, 17},
        {{QStringLiteral("AJUSTES")}, 18},
    };
    for (const auto& [tags, indice] : tabla)
        if (tags.contains(t))
            return indice;
    return -1;
}

void UtilQv::LoadBasePictures() {
    // The pictures are drawn once for the process; the tiles of positions 0
    // to 18 start with the picture of their position.
    if (basePicturesLoaded_)
        return;
    // Only tiles still at -1 are filled, so a picture already chosen by tag survives. The second
    // bound matters when the bar has fewer than 19 tiles.
    for (int i = 0; i <= 18 && i < int(elems_.size()); ++i)
        if (elems_[size_t(i)].picture < 0)
            elems_[size_t(i)].picture = i;
    basePicturesLoaded_ = true;
}

void UtilQv::SetBaseIcon(int i, const QString& tag) {
    const int b = BaseIconIndex(tag);
    if (i < 0 || i > slotUpper_ || b < 0)
        return;
    LoadBasePictures();
    elems_[size_t(i)].picture = b;
}

void UtilQv::ResetToBaseIcon(int i) {
    if (i < 0 || i > slotUpper_)
        return;
    LoadBasePictures();
    int b = BaseIconIndex(items_[size_t(i)].Tag);
    // An unknown tag takes the picture of its position: slot 4 shows picture 4. From slot 19 on
    // there is no such picture, and the tile keeps the one it has.
    if (b == -1)
        b = i;
    items_[size_t(i)].OwnPicture = QImage();
    elems_[size_t(i)].iconImage = QImage();
    if (b <= 18)
        elems_[size_t(i)].picture = b;
}

// Tries the configured folder, then the picture subfolders of the program's folder, then that
// folder itself. The result ends in a separator but need not exist; in a folder that does not
// exist no file is found and items keep their base pictures.
QString UtilQv::ResolveImageFolder() const {
    const QString f = WithBackslash(imageFolder_);
    if (FolderExists(f))
        return f;
    auto buscaEn = [](const QString& base) -> QString {
        for (const char* sub : {"img_menu", "imagenes\\img_menu", "images\\img_menu"}) {
            const QString c = base + QString::fromLatin1(sub);
            if (FolderExists(c))
                return WithBackslash(c);
        }
        if (!base.isEmpty() && FolderExists(base))
            return base;
        return {};
    };
    // The module's folder and the program's folder are one here.
    const QString m = carpetaPrograma();
    QString r = buscaEn(m);
    if (!r.isEmpty())
        return r;
    const QString a = carpetaPrograma();
    r = buscaEn(a);
    if (!r.isEmpty())
        return r;
    return a + QStringLiteral("img_menu\\");
}

// The caller must pass a valid item index, as it is used unchecked. Any icon file names the item
// already had are replaced.
void UtilQv::buscaIconos(int i, const QString& folder) {
    BarItem& it = items_[size_t(i)];
    if (folder.isEmpty()) {
        it.IconFile.clear();
        it.IconOverFile.clear();
        it.IconDisFile.clear();
        it.HasIconFile = false;
        ResetToBaseIcon(i);
        return;
    }
    const QString tag = it.Tag.toUpper();
    it.IconFile = IconFileIn(folder, tag);
    it.IconOverFile = IconVariantFileIn(folder, tag, QStringLiteral("over"));
    it.IconDisFile = IconVariantFileIn(folder, tag, QStringLiteral("dis"));
    LoadItemIcon(i);
}

// Settles HasIconFile and OwnPicture from IconFile, but draws nothing; a layout must follow for
// the change to show, as in RefreshIcons.
void UtilQv::LoadItemIcon(int i) {
    if (i < 0 || i >= itemCount_)
        return;
    BarItem& it = items_[size_t(i)];
    const QString file = it.IconFile.trimmed();
    if (file.isEmpty() || !QFileInfo(local(file)).isFile()) {
        it.HasIconFile = false;
        ResetToBaseIcon(i);
        return;
    }
    if (!esPng(file)) {
        const QImage pic = leeImagen(file);
        if (pic.isNull()) {
            it.HasIconFile = false;
            ResetToBaseIcon(i);
        } else {
            // Other formats are decoded once and kept, so DrawItemIcon still has a picture if the
            // file can no longer be read.
            it.OwnPicture = pic;
            it.HasIconFile = true;
        }
        return;
    }
    // A PNG is drawn from its file at each placement; one that cannot be
    // decoded leaves the tile with its base picture rather than blank.
    QImageReader r(local(file));
    // Only the format and the size are examined, without decoding the pixels.
    if (!r.canRead() || r.size().isEmpty()) {
        it.HasIconFile = false;
        ResetToBaseIcon(i);
        return;
    }
    it.HasIconFile = true;
    // Drops a picture kept from an earlier non-PNG file, which DrawItemIcon would otherwise use as
    // its fallback.
    it.OwnPicture = QImage();
}

void UtilQv::RefreshIcons() {
    const QString folder = ResolveImageFolder();
    for (int i = 0; i < itemCount_; ++i)
        buscaIconos(i, folder);
    // One layout after the loop serves all items.
    LayoutBar();
}

void UtilQv::LoadIconsFromFolder(const QString& zFolder) {
    // A blank folder is stored as "", which sends ResolveImageFolder to the program's folder.
    imageFolder_ = WithBackslash(zFolder);
    RefreshIcons();
}

QString UtilQv::IconFileForState(int i) const {
    if (i < 0 || i >= itemCount_)
        return {};
    const BarItem& it = items_[size_t(i)];
    // A disabled bar makes each item count as disabled, so hover and active icons are not used
    // then. A state without its own file falls back to the normal icon.
    const bool enabled = it.IsEnabled && barEnabled_;
    if (!it.IconDisFile.isEmpty() && !enabled)
        return it.IconDisFile;
    if (!it.IconOverFile.isEmpty() && enabled && (i == hoverIndex_ || i == activeIndex_))
        return it.IconOverFile;
    return it.IconFile;
}

// Takes twips but works in whole pixels, shrinking a large image and leaving a small one at its
// size. On false the element is untouched, so the caller can try another source.
bool UtilQv::DrawPngIcon(int i, const QString& file, double width, double height) {
    if (i < 0 || i > slotUpper_ || !QFileInfo(local(file)).isFile())
        return false;
    const QImage img = leeImagen(file);
    if (img.isNull() || img.width() <= 0 || img.height() <= 0)
        return false;
    Elemento& e = elems_[size_t(i)];
    const int boxW = TwipsToPixels(e.icon.width()), boxH = TwipsToPixels(e.icon.height());
    int targetW = int(std::nearbyint(width / ctl::TwipsPerPixel)), targetH = int(std::nearbyint(height / ctl::TwipsPerPixel));
    // A target under one pixel means the whole icon surface.
    if (targetW < 1)
        targetW = boxW;
    if (targetH < 1)
        targetH = boxH;
    if (boxW <= 0 || boxH <= 0)
        return false;
    double dw = img.width(), dh = img.height();
    // For a 42 by 42 target, a 64 by 32 image scales by 42/64 to 42 by 21. A 32 by 64 image would
    // be 84 high by width, so height decides and it becomes 21 by 42.
    if (targetW < dw || targetH < dh) {
        double s = double(targetW) / dw;
        if (dh * s > targetH)
            s = double(targetH) / dh;
        dw = std::nearbyint(dw * s);
        dh = std::nearbyint(dh * s);
    }
    const int w = std::max(1, int(dw)), h = std::max(1, int(dh));
    // Centres the image, or starts it at 0 when it is larger than the surface.
    const int x = std::max(0, (boxW - w) / 2), y = std::max(0, (boxH - h) / 2);
    e.iconImage = (w == img.width() && h == img.height())
                      ? img
                      : img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    e.iconImageRect = QRect(ctl::toTwips(x), ctl::toTwips(y), ctl::toTwips(w), ctl::toTwips(h));
    return true;
}

// The icon surface must already have its size, since the image is centred in it. Sources are tried
// in order: the file for the state, then OwnPicture.
void UtilQv::DrawItemIcon(int i) {
    if (i < 0 || i >= itemCount_ || !items_[size_t(i)].HasIconFile)
        return;
    const BarItem& it = items_[size_t(i)];
    Elemento& e = elems_[size_t(i)];
    e.iconImage = QImage();   // the surface is cleared
    const int size = iconPx_;
    QString file = IconFileForState(i);
    if (file.isEmpty())
        file = it.IconFile;
    if (file.isEmpty())
        return;
    const double side = PixelsToTwips(size);
    if (esPng(file) && DrawPngIcon(i, file, side, side))
        return;
    QImage pic = leeImagen(file);
    if (pic.isNull())
        pic = it.OwnPicture;
    if (pic.isNull())
        return;   // painting shows the base picture on the empty surface
    double pw = PixelsToTwips(pic.width()), ph = PixelsToTwips(pic.height());
    const double boxW = side > 0 ? side : e.icon.width(), boxH = side > 0 ? side : e.icon.height();
    if (pw > boxW || ph > boxH) {
        // With a 630 twip box, a 100 by 50 pixel picture is 1500 by 750 twips; the ratio 0.42
        // gives 630 by 315. The smaller of the two ratios is used, so both sides fit.
        const double t = boxW / pw;
        const double r = boxH < ph * t ? boxH / ph : t;
        pw *= r;
        ph *= r;
    }
    const double x = std::max(0.0, (e.icon.width() - pw) / 2), y = std::max(0.0, (e.icon.height() - ph) / 2);
    // The image is sized in pixels and its rectangle in twips, both from the same pw and ph. The
    // minimum of 1 keeps a very thin picture from becoming empty.
    e.iconImage = pic.scaled(std::max(1, int(std::lround(pw / ctl::TwipsPerPixel))),
                             std::max(1, int(std::lround(ph / ctl::TwipsPerPixel))), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    e.iconImageRect = QRect(int(x), int(y), int(pw), int(ph));
}

} // namespace cmdbar
