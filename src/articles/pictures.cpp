/*
 * Stores article pictures with their thumbnails, deletes them again, and fits pictures into boxes
 * for display. Storing resolves the folder, derives a file name from the article code, copies or
 * converts the source, then decodes the stored file once and scales it for each thumbnail box.
 * Storing and deleting build their paths from the same folder, stem and thumbnail functions, so a
 * change to one of these affects whether files already on disk are found. Thumbnails and on-screen
 * drawing share one proportional fit.
 */
#include "articles/pictures.h"

#include "app/archivos.h"
#include "articles/productmaster.h"
#include "platform/companion/carpetas.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/ui/uiport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include "platform/vb/filewriter.h"

#include <cmath>

namespace articles::pictures {

namespace {

QString withSlash(QString path)
{
    // An empty text stays empty; with a separator added it would name the root folder.
    if (path.isEmpty())
        return path;
    // Repeated separators shrink to one, but a text made only of separators keeps its last, so the
    // root survives: "Fotos//" becomes "Fotos/" and "//" becomes "/".
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('/');
}

bool isAbsoluteText(const QString& t)
{
    // Judged by the text alone, on every platform: two backslashes, a leading slash, or a colon as
    // second character. A single leading backslash does not count.
    return t.startsWith(QStringLiteral("\\\\")) || t.startsWith(QLatin1Char('/'))
           || (t.size() >= 2 && t.at(1) == u':');
}

// Half to even, as the fitted sizes were always rounded.
int roundEven(float v)
{
    // nearbyint follows the current rounding mode, by default half to even: 22.5 gives 22 and 23.5
    // gives 24.
    return int(std::nearbyint(double(v)));
}

} // namespace

QString carpetaPrograma()
{
    return vexalon2::carpetaDatos();
}

QString RutaAbsoluta(const QString& text)
{
    if (text.size() < 3)
        return {};
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // The first dot decides: a text without one, or starting with one, is taken as a folder and
    // gets a closing separator; otherwise it is a file name. "Imagenes" gives a folder,
    // "Imagenes/A1.jpg" a file.
    if (dot < 0 || dot == 0) {
        if (isAbsoluteText(text))
            return withSlash(text);
        return withSlash(withSlash(carpetaPrograma()) + text);
    }
    if (isAbsoluteText(text))
        return text;
    return withSlash(carpetaPrograma()) + text;
}

QString archivoDeRuta(const QString& rutaImagen)
{
    QString ruta = rutaImagen.trimmed();
    // Done before the path is resolved; a network path starting with two backslashes then starts
    // with a slash and still counts as absolute.
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return ruta.isEmpty() ? QString() : RutaAbsoluta(ruta);
}

QString NombreArchivoImagen(const QString& text)
{
    QString base = text;
    QString ending;
    // Must come before the loop, whose "jpeg" entry would also match and keep the ending.
    // "foto.jpeg" gives "foto", "1.5.png" gives "1_5.png". The endings are matched in lower case
    // only, so "A.JPG" gives "A_JPG".
    if (text.endsWith(QStringLiteral(".jpeg"))) {
        base.chop(5);
    } else {
        for (const char* e : {".bmp", ".jpg", ".png", "jpeg", ".gif"}) {
            if (text.endsWith(QLatin1String(e))) {
                base.chop(4);
                ending = QString::fromLatin1(e);
                break;
            }
        }
    }
    base.replace(QLatin1Char('.'), QLatin1Char('_'));
    return base + ending;
}

void ReducirProporcional(float& side, float& other, float amount)
{
    // The ratio has to be taken before the side changes. With side 200, other 100 and amount 100
    // it is 50 percent, giving 100 and 50. A side of zero gives 0 percent instead of a division by
    // zero.
    const float percent = side > 0.0f ? other * 100.0f / side : 0.0f;
    side = side - amount;
    other = side * percent / 100.0f;
}

void AjustarProporcion(float width, float height, float maxWidth, float maxHeight, float& fitWidth, float& fitHeight)
{
    float w = width, h = height;
    // Each step brings one side to its limit; two steps at most settle any
    // pair, the bound only guards against values that are not numbers.
    for (int guard = 0; guard < 8; ++guard) {
        if (w <= maxWidth && h <= maxHeight)
            break;
        // When both sides are too large the longer is cut first and the next round corrects the
        // other: 390 x 400 in a box of 60 x 80 becomes 78 x 80, then 60 x 61.5.
        if (w > maxWidth && h <= maxHeight)
            ReducirProporcional(w, h, w - maxWidth);
        else if (w <= maxWidth && h > maxHeight)
            ReducirProporcional(h, w, h - maxHeight);
        else if (w < h)
            ReducirProporcional(h, w, h - maxHeight);
        else
            ReducirProporcional(w, h, w - maxWidth);
    }
    fitWidth = w;
    fitHeight = h;
}

QSize fittedPixels(int width, int height, int maxWidth, int maxHeight)
{
    float fw = 0, fh = 0;
    AjustarProporcion(float(width), float(height), float(maxWidth), float(maxHeight), fw, fh);
    // A very flat picture could round to no height at all: 1000 x 10 in 20 x 24 fits as 20 x 0.2,
    // and is kept at 20 x 1.
    return {qMax(1, roundEven(fw)), qMax(1, roundEven(fh))};
}

QString nombreDeArchivo(const QString& text)
{
    // Blanks at the start, blanks and dots at the end: file systems drop or
    // refuse them, and "." or ".." would name a folder.
    qsizetype inicio = 0;
    while (inicio < text.size() && text.at(inicio) == u' ')
        ++inicio;
    // The end never passes the start, so a text of blanks alone is wholly escaped by the first
    // test below, and "." by the second.
    qsizetype fin = text.size();
    while (fin > inicio && (text.at(fin - 1) == u' ' || text.at(fin - 1) == u'.'))
        --fin;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The percent sign is escaped as well, so that a code containing an escape cannot meet the
        // form of another: "A/1" gives "A%2F1", but "A%2F1" gives "A%252F1".
        const bool escrito = i < inicio || i >= fin || c.unicode() < 32 || c.unicode() == 127 || c == u'%'
                             || QStringView(u"/\\:*?\"<>|").contains(c);
        if (!escrito) {
            out += c;
            continue;
        }
        for (const char byte : QString(c).toUtf8())
            out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString stemFor(const QString& code, int number)
{
    // Blanks at the end of a code never count: the database ignores them.
    qsizetype fin = code.size();
    while (fin > 0 && code.at(fin - 1).isSpace())
        --fin;
    const QString guardado = code.left(fin);
    const QString recortado = guardado.trimmed();
    QString stem;
    // The empty code is taken here first, so the other branch can rely on there being a first
    // character.
    if (guardado.isEmpty() || vexalon2::gUtiles().CompletaCodigo(recortado, 25) == guardado) {
        stem = nombreDeArchivo(recortado);
    } else {
        // A code stored otherwise than in its usual form ("12" beside the
        // right-aligned 12, " A1" beside "A1") is another article: its
        // first character is always written escaped. It is a blank or a
        // digit, which the name of a code in its usual form never starts
        // with escaped, so that no two stored codes share a name.
        for (const char byte : QString(guardado.at(0)).toUtf8())
            stem += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
        stem += nombreDeArchivo(guardado.mid(1));
    }
    // A positive number gets a blank where a negative one has its sign: A1 with number 2 gives
    // "A1_ 2", with -2 "A1_-2".
    if (number != 0)
        stem += QStringLiteral("_") + (number > 0 ? QStringLiteral(" ") : QString()) + QString::number(number);
    return stem;
}

QString carpetaAbsoluta(const QString& folder)
{
    const QString f = folder.trimmed();
    if (f.isEmpty())
        return withSlash(withSlash(carpetaPrograma()) + QStringLiteral("Imagenes"));
    // An absolute folder only has its ending settled, so callers may pass either the setting or a
    // folder already resolved.
    if (isAbsoluteText(f))
        return withSlash(f);
    return withSlash(withSlash(carpetaPrograma()) + f);
}

QString carpetaTemporalesImagen(const QString& folder)
{
    const QString f = folder.trimmed();
    if (f.isEmpty())
        return carpetaAbsoluta(f);
    return withSlash(QDir(carpetaPrograma()).filePath(safeFileName(f)));
}

QString thumbnailPath(const QString& folder, const QString& code, int number, const ThumbBox& box)
{
    // Thumbnails are bitmaps whatever the picture's own format, so deletion can name them without
    // knowing it. A1 with number 2 in the second box is "thumbs1/A1_ 2.bmp".
    return carpetaAbsoluta(folder) + QString::fromLatin1(box.folder) + QLatin1Char('/') + stemFor(code, number)
           + QStringLiteral(".bmp");
}

QImage loadPicture(const QString& path, QString* why)
{
    QImageReader reader(path);
    // This Qt setting is static: once set, the limit holds for every image reader in the program.
    reader.setAllocationLimit(MaxPictureMegabytes);
    // The size is asked for before the pixels are decoded, so an oversized picture is refused
    // early. Where the format does not tell its size, this test is skipped and the allocation
    // limit remains.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxPictureSide || size.height() > MaxPictureSide)) {
        if (why)
            *why = QStringLiteral("la imagen es demasiado grande");
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() && why)
        *why = reader.errorString();
    return image;
}

bool ExisteCarpeta(const QString& path)
{
    return QFileInfo(path).isDir();
}

bool CrearCarpeta(const QString& path)
{
    // Creates one level only; the parent must exist already.
    return QDir().mkdir(path);
}

bool GrabarImagenYThumbs(QString& folder, const QString& source, const QString& code, int number,
                         QString& destination, bool forceJpeg)
{
    QString extension = QFileInfo(source).suffix();
    if (forceJpeg)
        extension = QStringLiteral("jpg");
    // Without a folder of its own the picture goes to the default one,
    // named in full so that every reader of the stored path finds it.
    folder = folder.trimmed().isEmpty() ? carpetaAbsoluta(folder) : withSlash(folder);
    destination = folder + stemFor(code, number) + QStringLiteral(".") + extension;
    const QString base = carpetaAbsoluta(folder);
    // The destination is the path handed back to the caller, the target the file written. They
    // differ for a relative folder: "Fotos/A1.jpg" against the same path under the program folder.
    const QString target = base + stemFor(code, number) + QStringLiteral(".") + extension;

    // Finds out whether the source already is the target, by text or by resolved file, so that a
    // file is not copied onto itself. The source must exist for the last test, because missing
    // files have an empty canonical path and two of them would compare equal.
    const bool inPlace = destination == source
                         || QString::compare((withSlash(carpetaPrograma()) + destination).trimmed(), source.trimmed(),
                                             Qt::CaseInsensitive) == 0
                         || (QFileInfo::exists(source) && QFileInfo(source).canonicalFilePath()
                                                                  == QFileInfo(target).canonicalFilePath());

    // The picture folder and its thumbnail folders, wherever the folder lies.
    if (!ExisteCarpeta(base))
        QDir().mkpath(base);
    // Comes after the base folder is made, since CrearCarpeta does not create parents.
    for (const auto& box : ThumbBoxes) {
        const QString sub = base + QString::fromLatin1(box.folder);
        if (!ExisteCarpeta(sub))
            CrearCarpeta(sub);
    }

    bool placed = inPlace;
    if (!inPlace) {
        const QString sourceSuffix = QFileInfo(source).suffix().toLower();
        if (forceJpeg && sourceSuffix != u"jpg" && sourceSuffix != u"jpeg") {
            // A JPEG name must hold a JPEG: the picture is converted.
            const QImage image = loadPicture(source);
            if (!image.isNull()) {
                vb::FileWriter out(target);
                QImageWriter writer(out.device(), "jpeg");
                writer.setQuality(90);
                // JPEG holds no transparency, so the picture first goes to a format without it.
                // The commit is reached only after a successful write.
                placed = writer.write(image.convertToFormat(QImage::Format_RGB32)) && out.commit();
            }
        } else {
            placed = app::CopiaArchivo(source, target);
        }
    }
    // The folder and destination arguments have been rewritten by now even on failure, so callers
    // must go by the result.
    if (!placed) {
        ui::msgBox(QStringLiteral("No se pudo cargar la imagen ") + source + QStringLiteral("\nen ") + destination);
        return false;
    }

    QString why;
    // Read from the stored file, not the source, so the thumbnails show what was kept. If it
    // cannot be decoded, all the boxes end up in the failed list, with the reason added to the
    // message.
    const QImage picture = loadPicture(target, &why);
    QStringList failed;
    for (const auto& box : ThumbBoxes) {
        const QString file = thumbnailPath(folder, code, number, box);
        bool ok = false;
        if (!picture.isNull()) {
            const QSize fit = fittedPixels(picture.width(), picture.height(), box.width, box.height);
            // The fit already keeps the proportions, so the scaling takes its size exactly: 800 x
            // 600 becomes 60 x 45 in the 60 x 80 box.
            const QImage thumb = picture.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB888);
            vb::FileWriter out(file);
            ok = thumb.save(out.device(), "BMP") && out.commit();
        }
        if (!ok)
            failed << QString::fromLatin1(box.folder);
    }
    if (!failed.isEmpty()) {
        QString text = QStringLiteral("No se pudieron generar las miniaturas (") + failed.join(QStringLiteral(", "))
                       + QStringLiteral(") de la imagen ") + destination;
        if (!why.isEmpty())
            text += QStringLiteral(": ") + why;
        ui::msgBox(text, ui::Buttons::OK, ui::Icon::Exclamation);
    }
    return true;
}

void BorrarImagenesArticulo(const QString& folder, const QString& code, int number)
{
    const QString base = carpetaAbsoluta(folder) + stemFor(code, number) + QStringLiteral(".");
    // Code and number do not tell which extension the picture was stored with, so each listed one
    // is tried.
    for (const QString& ext : PictureExtensions)
        if (QFileInfo::exists(base + ext))
            QFile::remove(base + ext);
    for (auto it = ThumbBoxes.rbegin(); it != ThumbBoxes.rend(); ++it) {
        const QString file = thumbnailPath(folder, code, number, *it);
        if (QFileInfo::exists(file))
            QFile::remove(file);
    }
}

Placement escalarPlacement(float w, float h, float boxWidth, float boxHeight)
{
    float fw = 0, fh = 0;
    AjustarProporcion(w, h, boxWidth, boxHeight, fw, fh);
    // Half of the space left over goes on each side: 800 x 600 in 200 x 200 is drawn as 200 x 150
    // at left 0, top 25. A smaller picture keeps its size and is centred.
    return {(boxWidth - fw) / 2.0f, (boxHeight - fh) / 2.0f, fw, fh};
}

void Escalar_Imagen(const QImage& picture, QLabel& destino)
{
    if (picture.isNull())
        return;
    const QSize box = destino.size();
    QPixmap canvas(box);
    // A new pixmap has undefined contents, and the picture seldom covers the whole label, so the
    // margins need filling.
    canvas.fill(Qt::transparent);
    const Placement p = escalarPlacement(float(picture.width()), float(picture.height()), float(box.width()),
                                         float(box.height()));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(p.left, p.top, p.width, p.height), picture);
    // Painting must end before the label takes the pixmap.
    painter.end();
    destino.clear();
    destino.setPixmap(canvas);
}

QString CarpetaTemporal()
{
    // Returned as it stands, without a closing separator or a test that the folder exists. Outside
    // Windows variable names are case-sensitive, so only this exact spelling counts.
    const QString temp = qEnvironmentVariable("Temp");
    if (!temp.isEmpty())
        return temp;
    const QString folder = withSlash(carpetaPrograma()) + QStringLiteral(".temp");
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    return folder;
}

} // namespace articles::pictures
