#pragma once
// Stock re-read and cost revaluation of an open count sheet: "Leer Stock"
// reads every line's book stock again and recomputes its difference;
// "Revalorizar Stock (toma el costo actual)" sets the lines' cost to the
// articles' present cost; "Valorizar al costo segun fecha planilla" sets it
// to the cost in force on the sheet's day, from the cost history. Counts are
// never touched.
//
// Each command runs in one transaction on the main connection: a failure
// rolls every line back, the user is told what failed, and the sheet stays
// as it was. "Proceso finalizado" is said only when the work was stored.
// The statements are pure functions of their values; numbers go through
// SQLValue's number form, codes through the text quoting and dates through
// the database object's date literal.
#include "platform/vb/currency.h"

#include <QDate>
#include <QString>

namespace counts {

// ---- Statements ----------------------------------------------------------------

QString sqlLineasLeerStock(qlonglong planilla);
// One line's stock and difference, by its sheet and ID: stock, difference,
// sheet and ID bound in that order.
QString sqlActualizaStockLinea();
// One statement for the whole sheet; a line whose article is not in the
// master keeps its cost.
QString sqlRevalorizaCostoActual(qlonglong planilla);
QString sqlLineasValorizar(qlonglong planilla);
// The cost in force on the sheet's day: the last positive cost recorded up
// to the end of that day, and, when there is none, the first one recorded
// after it.
QString sqlCostoAnterior(const QString& articulo, const QDate& fechaPlanilla);
QString sqlCostoPosterior(const QString& articulo, const QDate& fechaPlanilla);
QString sqlActualizaCosto(qlonglong planilla, vb::Currency costo, const QString& articulo);

// ---- Commands ------------------------------------------------------------------

// The header fields as the window holds them: the sheet number and the depot
// as typed, the date as day/month/year text.
struct RechazoPlanilla;
struct CabeceraPlanilla {
    QString numero;
    QString fecha;
    QString deposito;
    QString dueno;   // the sheet's lock owner here; empty: this workstation's
    // Where a refused command hands back what it found of the sheet (who
    // holds it now, its state as stored), for the window that asked; none:
    // only the clerk is told.
    RechazoPlanilla* rechazo = nullptr;
};

enum class ResultadoProceso {
    Hecho,        // stored
    SinLineas,    // the sheet has no lines: nothing to do
    Cancelado,    // the user said No
    Fallo,        // refused or rolled back; the user was told
};

class Planilla;
// "Leer Stock" on the window's sheet (its header fields): every line's
// stock read at once by the line's own reader in its set form
// (Planilla::StocksDeLineas, the rules of StockDeLinea: now when the
// sheet's date is the server's, else at that date; the shared depot and the
// units/kg mode included) and its difference recomputed, then stored
// together. The progress ("<n> % COMPLETADO") goes to the window's status
// bar; once the stock is stored, its load ("Cargar >>>") is the last step,
// which saves the header and reloads the lines.
ResultadoProceso LeerStock(Planilla& p);

// "Revalorizar Stock (toma el costo actual)".
ResultadoProceso RevalorizaCostoActual(const CabeceraPlanilla& cab);

// "Valorizar al costo segun fecha planilla".
ResultadoProceso ValorizaCostoSegunFecha(const CabeceraPlanilla& cab);

} // namespace counts
