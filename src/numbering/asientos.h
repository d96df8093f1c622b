#pragma once
// Accounting entries of the documents: the register type of a document type,
// the next entry number of a month, period and register type, and whether a
// document already has an entry.
//
// ValidaTCRegistraciones only reads the highest number in use. A writer of
// entries takes its number with TomaNroAsiento (or several at once with
// TomaNrosAsiento), which keeps the last number given per month, period and
// register type in AUX_NRO_ASIENTO and moves it with a conditional UPDATE
// checked by the rows it changed, so two workstations posting at once never
// get the same entry number.
#include "db/dbdll.h"
#include "platform/vb/value.h"

#include <QString>

#include <vector>

namespace numbering {

// The register type (subdiario) of a document type, or four blanks when it
// has none.
QString ObtieneTipoRegCont(const QString& TC, db::DB_Dll& base = db::gBaseDatos());

// The next free entry number (at least 1) of the month and period for the
// register type (blank: entries without one), past the cost-centre lines
// too. 0 when the user left on an error.
qint32 ValidaTCRegistraciones(const vb::Value& MesOperativo, const vb::Value& Periodo, const vb::Value& TipoReg = {},
                              db::DB_Dll& base = db::gBaseDatos());

// Whether the document has an entry line (of the account, when given); the
// entry's reference "07 - 000042" goes to `Asiento`. Never true for "OC".
// Errors reach the caller.
bool ExisteAsientoComprobante(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                              QString& Asiento, const QString& Cuenta, bool SinBloqueo,
                              db::DB_Dll& base = db::gBaseDatos());

// Takes the next entry number for this caller alone; 0 when none could be
// taken (the user left on an error, or other workstations kept taking it).
qint32 TomaNroAsiento(const vb::Value& MesOperativo, const vb::Value& Periodo, const vb::Value& TipoReg,
                      db::DB_Dll& base = db::gBaseDatos(), int intentos = 50);

// Takes `cantidad` entry numbers in one move of the counter, for this caller
// alone: the numbers that taking one and writing its entry, then the next,
// would give, in that order (each the one after the last, or past the
// cost-centre lines when they hold it). Empty when none could be taken.
std::vector<qint32> TomaNrosAsiento(const vb::Value& MesOperativo, const vb::Value& Periodo, const vb::Value& TipoReg,
                                    int cantidad, db::DB_Dll& base = db::gBaseDatos(), int intentos = 50);

} // namespace numbering
