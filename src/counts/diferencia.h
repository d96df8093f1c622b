#pragma once
// The one writer of a sheet line's difference: the count (Conteo 2 when it
// is not 0, else Conteo 1) less the book stock, computed by the database
// from the numbers the line stores, to the four decimals a sheet keeps. A
// typed count, an import, "Leer Stock", a new date, a consolidation and the
// line's creation all store it through these statements, so that what the
// closing posts is exactly the count less the stock the line holds: a
// figure shown in the grid (rounded to the configured decimals) is never
// stored as the line's number.
#include <QString>

namespace counts {

// The decimals a sheet line keeps of its stock, counts and difference.
inline constexpr int kDecimalesPlanilla = 4;

// The difference as an SQL expression over a line's columns. A statement
// that writes a count or the stock in the same SET passes the value it
// writes in place of that column (the other columns are read as stored).
QString expresionDiferencia(const QString& conteo1 = QStringLiteral("CONTEO1"),
                            const QString& conteo2 = QStringLiteral("CONTEO2"),
                            const QString& stock = QStringLiteral("STOCK"));

// One line, by its ID.
QString sqlDiferenciaLinea(qint64 id);
// Every line of a sheet, in one statement.
QString sqlDiferenciaPlanilla(qint64 planilla);

// The same rule on numbers a caller binds into the statement that stores
// them together with the difference (a multi-row insert of new lines, a
// merge that writes the line's counts and difference at once), and on what
// the grid shows of a line: the numbers as stored, the result to the
// sheet's decimals.
double diferenciaLinea(double conteo1, double conteo2, double stock);
// A number to the sheet's decimals, as a line stores it.
double redondeaPlanilla(double valor);

} // namespace counts
