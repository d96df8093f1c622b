#pragma once
// A window's working state between runs: what the user last typed or chose
// in its text boxes, check boxes, option buttons and combo boxes, and where
// the window stood on the screen. One file per window and suffix, in the
// user's data folder: the window's name, the suffix and ".PRM".
//
// The file is a plain sequence of 281-byte records, no header:
//   bytes   0..24   the control key (or "Top", "Left", "Width", "Height"),
//                   blank-padded
//   bytes  25..278  the value as text, blank-padded, cut at 254
//   bytes 279..280  CR LF
// one byte per character in Windows-1252. Keys are matched without regard to
// case and surrounding blanks; the first record of a key wins.
#include <QByteArray>
#include <QString>

#include <vector>

class QWidget;

namespace app {

inline constexpr int kLargoRegistroPRM = 281;
inline constexpr int kLargoNombrePRM = 25;
inline constexpr int kLargoValorPRM = 254;

struct RegistroPRM {
    QString Nombre;
    QString Valor;
};

// The 281 bytes of one record. A longer key or value is cut to its field.
QByteArray codificaRegistroPRM(const RegistroPRM& r);
// The whole records of a file's bytes, fields as stored (blank padding kept);
// an incomplete last record is ignored.
std::vector<RegistroPRM> leeRegistrosPRM(const QByteArray& contenido);

// The key of a control: its name, followed by its index when it belongs to
// a control array (txtFields9).
QString clavePRM(const QWidget* control);
// The file of a window: data folder, window name, suffix, ".PRM".
QString rutaPRM(const QWidget* formulario, const QString& sufijo);

// Rewrites the window's file: one record per text box, check box, option
// button and combo box in the window's order of controls, then (without a
// suffix) the window's Top, Left, Width and Height in twips. The old file is
// replaced only once the new one is complete. A control whose key does not
// fit its field is left out and the user told (it could never be found
// again); a file that cannot be written is reported. False when the file
// was not written.
bool GrabarEstadoPRM(QWidget* formulario, const QString& sufijo);

// Restores what the file holds into the window (only the control with the
// key `soloControl` when one is given). Without a suffix the window's place
// and size are restored too (the size unless the window has a fixed size)
// and the window is then kept on the screen. A missing file is created
// empty. The first value that cannot be applied ends the restore silently:
// what was set stays set.
void CargarEstadoPRM(QWidget* formulario, const QString& sufijo, const QString& soloControl = {});

// Called first by every restore of a window's state; nothing to prepare yet.
void PreparaCargaEstado(QWidget* formulario, const QString& sufijo);

} // namespace app
