#pragma once
// Running the stock posting's statement text.
//
// ClsCmnCptes::ActualizaStock in statement mode executes nothing and
// appends its statements to the caller's text; the caller runs that text
// with EjecutaLoteStock, which sends it as one batch inside one
// transaction (the caller's when it has one open on the main connection).
// In direct mode ActualizaStock sends each row itself, also inside a
// transaction; a caller that posts a whole document in several calls (the
// count sheet's closing) opens one transaction on the main connection
// around all of them, and rolls it back when any call raised HayError.
#include <QString>

namespace documents {

// Runs the collected statements as one batch; false, with the user told of
// the database's first error, when any failed (nothing is then kept when
// the transaction is its own).
bool EjecutaLoteStock(const QString& SqlTemp);

} // namespace documents
