#pragma once
// The lookup column-width file "CONSULTASLEN.KVX": one line per lookup,
//   "<table or view>","<width>|<width>|...|"
// widths in twips. Keys are compared without case and the last record of a
// key wins. The file is rewritten whole, through a temporary file that
// replaces it only once complete.
#include <QList>
#include <QString>

#include <optional>

namespace lookup {

inline constexpr char kArchivoAnchos[] = "CONSULTASLEN.KVX";
// The widest column read, in twips: far wider than any screen, small enough
// that the widths of a lookup add up in pixels without overflowing.
inline constexpr double kAnchoMaximoConsulta = 1e6;

// The file in the data folder.
QString rutaAnchosConsultas();

// The key of a lookup: the word after the first "from" of its statement;
// "Stk_ma_articulos" reads and writes as "VT_MA_ARTICULOS".
QString tablaSentencia(const QString& sql);

// The widths saved for `tabla` (the last record of the key); nothing when
// the file or the key is missing. An entry that does not read as a number,
// or not as a width from 0 to kAnchoMaximoConsulta, ends the list.
std::optional<QList<double>> leeAnchosConsulta(const QString& ruta, const QString& tabla);

// Replaces the records of `tabla` by one holding `anchos` as passed, written
// last. Failures are passed over; the file is never left half written.
void grabaAnchosConsultaEn(const QString& ruta, const QString& tabla, const QString& anchos);
void GrabaAnchosConsulta(const QString& tabla, const QString& anchos);

} // namespace lookup
