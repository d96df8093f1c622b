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
// CountSinkPlContarios is the plain form over the sheet lines table
// PL_CONTARIOS: a new line for an article the sheet does not hold, else the
// count added to the line it has. The count-sheet store can take its place
// by implementing the same interface (its merge of a repeated article).
#include "db/dbdll.h"

#include <QString>

#include <vector>

namespace exchange {

struct ConteoImportado {
    qint32 planilla = 0;     // sheet number (validated by the import)
    QString articulo;        // article code as the article query gives it
    QString unidad;          // the article's unit
    double stock = 0;        // the stock shown for the article (0 when not looked up)
    double costo = 0;        // the article's cost
    bool conteo1 = true;     // true: CONTEO1, false: CONTEO2
    double cantidad = 0;     // what this import adds to that count
};

class CountSink {
public:
    virtual ~CountSink() = default;
    // Stores each count, or adds it to the article's line on the sheet,
    // inside the caller's open transaction; one count per article. Returns
    // the lines' IDs in the order of `conteos`. Raises core::VbError on
    // failure. All counts of one import come in one call, so a store can
    // read the sheet's lines once.
    virtual std::vector<long> guardaOSuma(const std::vector<ConteoImportado>& conteos) = 0;
};

class CountSinkPlContarios : public CountSink {
public:
    explicit CountSinkPlContarios(db::DB_Dll& base = db::gBaseDatos()) : base_(base) {}
    std::vector<long> guardaOSuma(const std::vector<ConteoImportado>& conteos) override;

private:
    db::DB_Dll& base_;
};

} // namespace exchange
