/*
 * Keeps the count-less-stock rule in two forms, SQL text and C++ arithmetic, which must change
 * together or the same line would get two differences.
 */
#include "counts/diferencia.h"

#include <cmath>

namespace counts {

QString expresionDiferencia(const QString& conteo1, const QString& conteo2, const QString& stock) {
    // A count or a stock never written (NULL) counts as 0, as every reader
    // of the line takes it.
    const QString c2 = QStringLiteral("COALESCE(") + conteo2 + QStringLiteral(", 0)");
    // A second count of 0 reads as no recount: counts 10 and 0 with stock 12.5 give -2.5, counts
    // 10 and 8 give -4.5.
    return QStringLiteral("ROUND(CASE WHEN ") + c2 + QStringLiteral(" <> 0 THEN ") + c2 + QStringLiteral(" ELSE COALESCE(")
           + conteo1 + QStringLiteral(", 0) END - COALESCE(") + stock + QStringLiteral(", 0), ")
           + QString::number(kDecimalesPlanilla) + QStringLiteral(")");
}

QString sqlDiferenciaLinea(qint64 id) {
    return QStringLiteral("UPDATE PL_CONTARIOS SET DIFERENCIA = ") + expresionDiferencia() + QStringLiteral(" WHERE ID = ")
           + QString::number(id);
}

QString sqlDiferenciaPlanilla(qint64 planilla) {
    return QStringLiteral("UPDATE PL_CONTARIOS SET DIFERENCIA = ") + expresionDiferencia()
           + QStringLiteral(" WHERE IDINVENTARIO = ") + QString::number(planilla);
}

double redondeaPlanilla(double valor) {
    // Must stay ten to the power of that constant, which the SQL ROUND uses directly.
    constexpr double escala = 10000.0;   // kDecimalesPlanilla
    const double r = std::round(valor * escala) / escala;
    // For example, -0.00003 scales to -0.3 and rounds to -0.0, which equals 0 here.
    return r == 0 ? 0.0 : r;   // never a negative zero
}

double diferenciaLinea(double conteo1, double conteo2, double stock) {
    return redondeaPlanilla((conteo2 != 0 ? conteo2 : conteo1) - stock);
}

} // namespace counts
