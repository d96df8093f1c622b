#pragma once
// Numbers handed out from a counter row: the last number given is kept in a
// row of its own and moved with a conditional UPDATE checked by the rows it
// changed, so two workstations taking a number at once never get the same
// one. Inside a transaction the row stays held until the commit: the number
// is reserved with the work that uses it, and freed again by a rollback.
#include "db/dbdll.h"

#include <QString>

#include <functional>

namespace numbering {

// The next automatic lot number for this caller alone: at least `minimo`
// (the next number after the lots already written) and past every lot
// number handed out before, kept in AUX_NRO_LOTE. 0 when none could be taken
// (the user left on an error, or other workstations kept taking it).
qint64 TomaNroLote(qint64 minimo, db::DB_Dll& base = db::gBaseDatos(), int intentos = 50);

namespace detalle {

// One counter row of `tabla` (columns ULTIMO and the key the condition
// `clave`, " WHERE …", selects). `minimo` gives the least number to hand
// out, asked again on every try (0: the user left, no number). `alta` is the
// INSERT that creates the row holding the number given. Another
// workstation that creates the row first is no error: the number is taken
// from its row instead. 0 when no number could be taken.
//
// A caller that takes several numbers at once gives `ultimoDe`: the last
// number of its run, given the first one (0: the user left); the row then
// keeps that one, and the first is returned.
qint64 tomaContador(db::DB_Dll& base, const QString& rutina, const QString& tabla, const QString& clave,
                    const std::function<qint64()>& minimo, const std::function<QString(qint64)>& alta, int intentos,
                    const std::function<qint64(qint64)>& ultimoDe = {});

} // namespace detalle

} // namespace numbering
