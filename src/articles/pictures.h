#pragma once
// Article pictures: a picture is stored in the picture folder under the
// article's code, with five bitmap thumbnails in "thumbs0" to "thumbs4".
// Relative folders live under the program's writable data folder, and a
// blank folder setting means the folder "Imagenes" there: a picture is never
// written where the program happened to be started. Each code has a file
// name of its own that always stays inside its folder; each picture number
// keeps thumbnails of its own.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>

class QLabel;

namespace articles::pictures {

struct ThumbBox {
    const char* folder;
    int width;
    int height;
};
constexpr std::array<ThumbBox, 5> ThumbBoxes{{
    {"thumbs0", 20, 24}, {"thumbs1", 60, 80}, {"thumbs2", 100, 120}, {"thumbs3", 200, 240}, {"thumbs4", 300, 360},
}};
// Extensions the deletion looks for, in order.
inline const QStringList PictureExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                           QStringLiteral("gif"), QStringLiteral("png")};

// The file a stored picture path ("RutaImagen") names, as every reader
// takes it: a relative path under the program's folder, with either
// separator; "" for a blank one.
QString archivoDeRuta(const QString& rutaImagen);
// The program folder the relative names are taken from.
QString carpetaPrograma();
// The absolute form of a folder (ending in a separator) or file name; a text
// of fewer than 3 characters gives "".
QString RutaAbsoluta(const QString& text);
// A text in the form used in picture file names: ".jpeg" is dropped, a known
// picture ending kept, every other "." becomes "_" (1.5 -> 1_5).
QString NombreArchivoImagen(const QString& text);

// Proportional fit, single precision, never enlarging.
void ReducirProporcional(float& side, float& other, float amount);
void AjustarProporcion(float width, float height, float maxWidth, float maxHeight, float& fitWidth, float& fitHeight);
// The fit rounded to whole pixels, half to even.
QSize fittedPixels(int width, int height, int maxWidth, int maxHeight);

// The file-name form of a code or a barcode: each character a file name
// cannot hold (/ \ : * ? " < > | and control characters), each "%", blanks at
// either end and dots at the end are written as "%" and the two hex digits
// of each of their UTF-8 bytes (A/1 -> A%2F1); every other character stays.
// Two texts never share a form, and a code of ordinary characters is its own
// name, so the pictures already stored under plain codes are found.
QString nombreDeArchivo(const QString& text);
// The file-name stem of an article's picture, from its code as stored:
// a code in its usual form (a numeric code right-aligned in 25, any other
// as it stands) by its trimmed text in file-name form (12, A1, A%2F1); a
// code stored otherwise ("12" without its blanks, " A1") by its whole text
// with the first character escaped too (%312, %20A1). Two stored codes
// never share a stem. Then "_ n" for picture number n other than 0.
QString stemFor(const QString& code, int number);
QString thumbnailPath(const QString& folder, const QString& code, int number, const ThumbBox& box);

// The picture folder that a "RutaImagenes" setting names, absolute and
// ending in a separator: a relative one under the program's folder; a blank
// one is the default folder "Imagenes" there.
QString carpetaAbsoluta(const QString& folder);
// Where the pasted and downloaded pictures wait to be stored (the "TMP_"
// files): the picture folder under the program's folder, the default one for
// a blank setting.
QString carpetaTemporalesImagen(const QString& folder);

// Pictures are decoded with these limits: larger ones are refused.
constexpr int MaxPictureSide = 20000;
constexpr int MaxPictureMegabytes = 256;
// Loads a picture file safely; a null image and the reason when it cannot.
QImage loadPicture(const QString& path, QString* why = nullptr);

// Stores `source` as the picture `number` of the article whose code is
// stored as `code` (see stemFor) and writes its five thumbnails. `folder` comes back ending in a separator (a blank one as the
// absolute default folder); `destination` receives folder + stem + "." +
// extension. With forceJpeg the picture is converted to JPEG. False, after
// telling the user, when the picture cannot be put in place; thumbnails
// that cannot be written are reported and the result stays True.
bool GrabarImagenYThumbs(QString& folder, const QString& source, const QString& code, int number,
                         QString& destination, bool forceJpeg = false);
// Deletes the picture `number` of the article whose code is stored as
// `code` in every handled extension and its five thumbnails, in the folder GrabarImagenYThumbs stores them in.
void BorrarImagenesArticulo(const QString& folder, const QString& code, int number);

bool ExisteCarpeta(const QString& path);
bool CrearCarpeta(const QString& path);

// Where to draw a picture of (w, h) fitted and centred in a box of (W, H):
// left, top, width, height, in the box's units.
struct Placement {
    float left, top, width, height;
};
Placement escalarPlacement(float w, float h, float boxWidth, float boxHeight);
// Draws the picture fitted and centred into the label; a null picture
// leaves the label as it is.
void Escalar_Imagen(const QImage& picture, QLabel& destino);

// A folder for temporary files: $Temp when set, else ".temp" in the program
// folder, created when missing.
QString CarpetaTemporal();

} // namespace articles::pictures
