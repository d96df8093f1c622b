#pragma once
// Files, the shell and web addresses, as the whole program uses them.
//
// Paths may be written the program's way, with "\" between folders; here
// they are read with "/".
#include "platform/companion/entorno.h"
#include "platform/controls/colors.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QLabel;

namespace app {

// Whether the file at the path exists and opens for reading (a folder does not).
bool ExisteArchivo(const QString& ruta);
// The same after every double quote has been removed from the path.
bool ExisteArchivoSinComillas(const QString& ruta);

// Copies a file byte for byte; true when the copy was completed. A missing
// source leaves the destination untouched. The destination is replaced only
// once the whole copy is on the disk, so a failed copy (a full disk) leaves
// it as it was; why it failed goes to *porque, in Spanish.
bool CopiaArchivo(const QString& origen, const QString& destino, QString* porque = nullptr);

// The path of the file `nombre` in `carpeta`, found without regard to case;
// the name as given when no such file is there.
QString rutaEnCarpeta(const QString& carpeta, const QString& nombre);
// A path written with "\" read as a local path.
using vexalon2::rutaLocal;

// The caption of the percentage bar: "Exportando 45%"; 0 shows no digit.
QString textoProgreso(double porcentaje, const QString& titulo);
// The percentage bar drawn on an image of that size: the caption centred
// and a bar of `color` from the left edge to the percentage, the caption
// showing inverted where the bar covers it.
QImage imagenProgreso(const QSize& tamano, double porcentaje, ctl::VbColor color, const QString& titulo,
                      const QFont& fuente, const QColor& fondo = Qt::white);
// Draws the bar into a picture label (the spreadsheet export passes red, 255).
void ProgresoEnPicture(QLabel* picture, double porcentaje, ctl::VbColor color, const QString& titulo);

// The folder a file dialog for the user's own files (the collector and
// personalised files) starts in: the last folder in which the logged-in
// user chose one on this workstation, or his home folder the first time or
// when that folder is gone. Kept in "ZT417mx.INI", section
// [CarpetasArchivos], one key per application user.
QString carpetaDialogoArchivos();
// Keeps the folder of the file just chosen as the user's last one; an empty
// path (a cancelled dialog) changes nothing.
void recuerdaCarpetaDialogoArchivos(const QString& archivoElegido);

// What the shell is given for a path: a path with blanks and no double
// quotes goes between double quotes; any other is passed unchanged.
QString rutaParaShell(const QString& ruta);
// Opens a document, program or web address with the shell's default action,
// minimised when asked.
void EjecutaArchivo(const QString& ruta, bool minimizado);
// Opens a web address; tells the user when it is empty or the shell refuses it.
void AbrirURL(const QString& direccion);

} // namespace app
