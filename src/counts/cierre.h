#pragma once
// Closing a sheet with a stock adjustment (the window's "Cerrar Planilla")
// and the consolidated closing ("Cierre consolidado"). The window calls these
// from its buttons and resets or shows the sheet after them; confirmations,
// messages, the adjustment number, the stock posting and the sheet's states
// are handled here, testable without a display.
//
// Both run in one transaction on the main connection: the "AJP" number, the
// sheet's states, every stock row and accounting entry of a closing (or the
// new sheet, its lines, its lock and the merge marks of a consolidation)
// are stored together or not at all. A failure rolls everything back and
// the sheets stay as they were. A sheet closed, merged, or with a closing
// under way is never closed again, and a second start while one runs does
// nothing.
#include "counts/planilla.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace counts {

// What the window hands the closing beyond the sheet.
struct OpcionesCierre {
    // The stock motive of the adjustment (the "Motivo" box of the
    // interfaces tab); none given takes the setting "MotivoStockInventario",
    // and a blank one the posting's default motive.
    std::optional<QString> motivo;
    // Receives the status bar's "MENSAJE" texts ("Validando...",
    // "Actualizando de Stock... k de n").
    std::function<void(const QString&)> estado;
    // Lines read and posted at a time (0: the closing's own measure); the
    // rows written are the same whatever it is.
    int lineasPorTramo = 0;
};

// Closes the sheet open in `p`. True when it was closed (the window then
// resets); false when the user declined or the closing failed, in which case
// the sheet stays open exactly as it was.
bool CerrarPlanilla(Planilla& p);
bool CerrarPlanilla(Planilla& p, const OpcionesCierre& opciones);

// What the window hands the consolidation.
struct OpcionesConsolidado {
    std::function<void(const QString&)> estado;
    // The server's date; app::FechaServidor by default.
    std::function<QDate()> hoy;
};

// Lets the user pick a depot and date among the open sheets and merges them
// into a new consolidation sheet. True when the new sheet was created: its
// number is then in p.IdInventario and the window opens it.
bool CierreConsolidado(Planilla& p);
bool CierreConsolidado(Planilla& p, const OpcionesConsolidado& opciones);

// ---- Statements (pure texts; numbers are validated integers, codes quoted) ----

// The other open sheets of the depot that hold an article of the sheet's
// lines with a difference: one row per pair (line, other sheet), in line order.
QString sqlOtrasPlanillasAbiertas(qint64 planilla, const QString& deposito4);
// The other open sheets of the depot, whatever their lines: none, and the
// query above has nothing to find.
QString sqlHayOtrasPlanillasAbiertas(qint64 planilla, const QString& deposito4);
// The sheet's lines in the order of their keys, each with its master row
// when the master holds its article code as the line stores it (the
// master's code, description, supplier account, cost and inventory
// account, what the stock posting and its entries read of the article),
// else with nulls there.
QString sqlLineasCierre(qint64 planilla);
// How many of the sheet's lines have their master row so, the first and
// last key of all its lines, and how many lines it holds.
QString sqlCuentaLineasCierre(qint64 planilla);
// The same of all the sheet's lines, whether their article is in the master
// or not, with the highest ID of the master (about how many articles it holds).
QString sqlCuentaLineasHoja(qint64 planilla);
// The articles of the sheet's lines missing from the master (none, and every
// line has its master row), read by walking the sheet's articles and the
// master's codes side by side in their indexes' order.
QString sqlArticulosSinMaestro(qint64 planilla);
// The lines of the query above whose keys are `primera` … `ultima` (the
// sheet's number is not asked of its index again).
QString sqlLineasCierre(qint64 planilla, qint64 primera, qint64 ultima);
// The lines whose code the master does not hold as the line stores it, and
// the master rows whose code is the line's but for leading blanks (a code
// stored trimmed, or aligned the other way, by an older program): by line,
// in the order of the master's keys. On a server; SQLite would compare
// every such line with every article.
QString sqlLineasEnOtraForma(qint64 planilla);
// The same lines alone, their keys, codes as stored and differences.
QString sqlLineasSinMaestro(qint64 planilla);
// Marks the sheet as posting, with the adjustment's number when it is
// already taken; changes nothing unless the sheet is open.
QString sqlMarcaPosteando(qint64 planilla, const QString& sucNroLetra);
// The number, once taken, on the sheet marked as posting.
QString sqlNumeraMarca(qint64 planilla, const QString& sucNroLetra);
// Marks the sheet closed; only from the posting mark of this closing.
QString sqlCierraCabecera(qint64 planilla, const QString& sucNroLetra);
// On PostgreSQL the adjustment's stock rows wait in a table of the session
// until they go to V_MV_STOCK under the number: the table (the columns of V_MV_STOCK and their
// defaults, its own key counting the rows in the order they were posted; no
// index, no check, dropped at the end of the transaction whatever its end),
// and the one statement that writes them into V_MV_STOCK under the number,
// in that order, given the table's columns but its key.
QString sqlCreaFilasAjusteAparte();
QString sqlPasaFilasAjuste(const QString& sucNroLetra, const QStringList& columnas);
// The depots and dates that have open sheets, for the consolidation's lookup.
QString sqlDepositosConPlanillasAbiertas();
// The open sheets with lines of a depot and date that a consolidation merges
// (never one whose closing started posting).
QString sqlPlanillasAConsolidar(const QDate& fecha, const QString& deposito4);
// Marks the merged sheets; only those still open.
QString sqlMarcaConsolidadas(const QList<qint64>& planillas, qint64 nueva);
// The lines of the new sheet: per article and unit, each sheet's count (its
// Conteo 2 when not zero, else its Conteo 1) summed into Conteo 1, Conteo 2
// at 0, the highest cost, stock and difference 0.
QString sqlLineasConsolidadas(const QList<qint64>& planillas, qint64 nueva);

} // namespace counts
