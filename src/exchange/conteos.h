#pragma once
// Where an imported count goes: the seam between the collector import and
// the count-sheet store.
//
// The import opens one transaction on the main connection, hands every
// article's count to a CountSink, and commits or rolls back itself. A sink
// therefore never begins, commits or rolls back: it runs its statements on
// the connection it is given, inside the caller's transaction, and raises
// core::VbError when one fails (the import then rolls everything back).
//
// CountSinkPlanilla stores through the count-sheet store: a count for an
// article the sheet already holds goes to that line, wherever it is, by the
// store's own merge (counts::sumaALinea: the count added to its column and
// the difference recomputed by the store's rule); the articles the sheet
// lacks become new lines in a few multi-row statements, with the values the
// store's line creation gives them (difference: count 2 when not 0, else
// count 1, minus the stock), since a file may bring a hundred thousand. A
// new line's stock is read by the caller's reader (the sheet's own, as for a
// line typed in the grid), and only for the lines the sheet lacks, all of
// them at once.
#include "counts/planilla.h"
#include "db/dbdll.h"
#include "exchange/lectores.h"
#include "platform/core/vberror.h"

#include <QString>

#include <functional>
#include <vector>

namespace exchange {

struct ConteoImportado {
    qint32 planilla = 0;     // sheet number (validated by the import)
    QString articulo;        // article code as the article query gives it
    QString unidad;          // the article's unit
    double stock = 0;        // a new line's stock when the store is given no reader
    double costo = 0;        // the article's cost
    bool conteo1 = true;     // true: CONTEO1, false: CONTEO2
    double cantidad = 0;     // what this import adds to that count
};

// A sheet line as it stands after a count was stored on it.
struct LineaGuardada {
    long id = 0;
    double conteo1 = 0, conteo2 = 0, diferencia = 0;
    double stock = 0;   // the line's stock: as stored, or as read for a new line
};

// The stock of the lines the sheet lacks, by their articles and units: one
// figure per line asked, in their order, all read at once.
using StockLineasNuevas = std::function<std::vector<double>(const std::vector<counts::Planilla::ArticuloDeStock>&)>;

// The largest count (or difference) a sheet line takes, in absolute value:
// fourteen whole digits, as a line of a count file may bring.
inline constexpr double kLimiteConteo = kLimiteCantidad;

// A count that would leave its line beyond kLimiteConteo: raised by a sink
// before it writes that line (the import then rolls everything back and
// names the article and its lines).
class ConteoFueraDeRango : public core::VbError {
public:
    ConteoFueraDeRango(size_t indice, double valor)
        : core::VbError(core::err::Overflow, QStringLiteral("Desbordamiento")), indice(indice), valor(valor) {}
    size_t indice;   // in the counts handed to the sink
    double valor;    // what the line's count or difference would become
};

class CountSink {
public:
    virtual ~CountSink() = default;
    // Stores each count, or adds it to the article's line on the sheet,
    // inside the caller's open transaction; one count per article. Returns
    // the lines as stored, in the order of `conteos`. Raises core::VbError on
    // failure, ConteoFueraDeRango for a line that would go beyond
    // kLimiteConteo. All counts of one import come in one call, so a store can
    // read the sheet's lines once. The new lines take their stock from one
    // call of `stock` (each count's own `stock` when it is empty).
    virtual std::vector<LineaGuardada> guardaOSuma(const std::vector<ConteoImportado>& conteos,
                                                   const StockLineasNuevas& stock) = 0;
};

class CountSinkPlanilla : public CountSink {
public:
    explicit CountSinkPlanilla(db::DB_Dll& base = db::gBaseDatos()) : base_(base) {}
    std::vector<LineaGuardada> guardaOSuma(const std::vector<ConteoImportado>& conteos,
                                           const StockLineasNuevas& stock) override;

private:
    db::DB_Dll& base_;
};

// The earlier name of the sheet sink.
using CountSinkPlContarios = CountSinkPlanilla;

} // namespace exchange
