#pragma once
// The query-mask file ("consultas.kvx"): for a table or view, the columns a
// lookup shows and the condition it applies, so that a site can change a
// lookup without changing the program.
//
// The file has no header: a plain sequence of 1202-byte records, record n
// (from 1) at byte (n - 1) * 1202, each
//   bytes    0..99    NombreConsulta   name of the lookup ("ARTICULOS")
//   bytes  100..199   TablaConsulta    table or view: the key a record is found by
//   bytes  200..699   CamposConsulta   columns between bars: "|DESCRIPCION|IDARTICULO|"
//   bytes  700..1199  FiltroConsulta   a condition without WHERE
//   bytes 1200..1201  CR LF
// every field Windows-1252, left-aligned, blank-padded, cut at its width.
// The file only grows: records are appended, never rewritten or deleted.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace lookup {

inline constexpr int kLargoMascara = 1202;
inline constexpr int kLargoNombreConsulta = 100;
inline constexpr int kLargoTablaConsulta = 100;
inline constexpr int kLargoCamposConsulta = 500;
inline constexpr int kLargoFiltroConsulta = 500;
// Record numbers are 16-bit: a file cannot grow past this many records.
inline constexpr int kMaximoMascaras = 32767;

struct MascaraConsulta {
    QString NombreConsulta;
    QString TablaConsulta;
    QString CamposConsulta;
    QString FiltroConsulta;
};

// The 1202 bytes of one record.
QByteArray codificaMascara(const MascaraConsulta& m);

// The eleven masks written when a data folder has no mask file yet, in the
// order they are written.
std::vector<MascaraConsulta> mascarasDefault();

// Appends the default masks to the file at `ruta` (created when missing).
// A file whose length is no whole number of records has its incomplete last
// record overwritten by the first new one. The file is replaced only once
// all eleven records are written: a failure leaves it as it was. Raises
// core::VbError: 76 when the folder does not exist, 75 when the file cannot
// be read or written, 6 when the records would pass the 16-bit record number.
void grabaMascarasDefaultEn(const QString& ruta);

// The same on the lookup engine's mask file (gConsultas().gRutaMascaraConsultas).
void GrabaMascarasDefault();

// The text of a field as the readers use it: without Chr(0) and Chr(255),
// leading and trailing blanks trimmed.
QString limpiaCampo(const QString& texto);

// Decodes one 1202-byte record (fields as stored, blanks kept).
MascaraConsulta decodificaMascara(const QByteArray& registro);

// The first record of the file at `ruta` whose cleaned TablaConsulta equals
// `tabla` trimmed (case ignored). Reading stops at the end of the file or at
// the first incomplete record; a file that cannot be opened gives no record.
std::optional<MascaraConsulta> buscaMascara(const QString& ruta, const QString& tabla);

// Every complete record of the file at `ruta` in order (none when it cannot
// be opened).
std::vector<MascaraConsulta> leeMascaras(const QString& ruta);

// Appends the mask of the view "v_mv_tropa" or "V_MV_TROPA_STOCK" (name
// compared without case, stored as passed) to the file at `ruta`; any other
// name does nothing. Failures are passed over.
void grabaMascarasTropaEn(const QString& ruta, const QString& vista);

// The path of the file that `ruta` names, found without regard to the case
// of its file name (a site may have it as "CONSULTAS.KVX"); `ruta` itself
// when no file matches.
QString rutaExistente(const QString& ruta);

} // namespace lookup
