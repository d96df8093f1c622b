#pragma once
// A statement run straight on the engine's own interface: translated and
// prepared once, run many times, its values bound and its cells read by the
// caller one by one, without the values, variants and texts a Command and a
// Recordset build for every cell. For bulk work (a load of a whole depot)
// where those copies cost more than the engine itself. Only SQLite has one
// (`available`); elsewhere the caller keeps to Command and Recordset.
//
// It runs on the connection's own session (inside its transaction), after
// the reads that recordsets left pending are completed. A failure is raised
// as the connection raises it (same number, description and Errors).
#include "platform/ado/connection.h"
#include "platform/vb/value.h"

#include <QString>

#include <memory>
#include <string_view>

namespace ado {

class DirectStatement {
public:
    static bool available(const Connection& connection);

    // One T-SQL statement with '?' parameters, translated by the dialect.
    DirectStatement(const Connection& connection, const QString& tsql);
    ~DirectStatement();
    DirectStatement(const DirectStatement&) = delete;
    DirectStatement& operator=(const DirectStatement&) = delete;

    // Parameters from 1. A text is UTF-8 and must stay where it is until the
    // run ends (step() gives false, or reset()). `terminated`: a NUL follows
    // it in the caller's buffer (the length checks then read it in place).
    void bindText(int index, std::string_view utf8, bool terminated = false);
    void bindDouble(int index, double value);
    void bindNull(int index);

    // The next row of the run (the first call starts it); false at its end,
    // when the statement is reset for its next run and its values unbound.
    bool step();
    // Ends a run early; values unbound.
    void reset();

    // Cells of the current row, from 0.
    bool isNull(int column) const;
    bool isText(int column) const;
    // The text as stored (UTF-8); valid until the next step.
    std::string_view text(int column) const;
    long long integer(int column) const;
    // The cell as a recordset's field would read it (its column's type).
    vb::Value value(int column) const;

private:
    struct Data;
    std::unique_ptr<Data> d_;
};

} // namespace ado
