/*
 * Collects SQL conditions as finished text pieces and joins them with AND on request. Each piece
 * is checked and its value quoted when it is added, so the joining methods just concatenate; a
 * refused condition leaves the list unchanged.
 */
#include "documents/asignar_condicion.h"

#include "db/quoting.h"

#include <QRegularExpression>

namespace documents {

namespace {

// Allows at most 128 characters; a dot is refused, so a table-qualified name does not pass.
bool nombreDeCampoCpte(const QString& campo) {
    static const QRegularExpression patron(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return patron.match(campo).hasMatch();
}

// Booleans are written as the numbers 1 or 0.
QString literalCondicionCpte(const vb::Value& valor) {
    if (valor.isNumber() || valor.isBoolean())
        return db::SQLValue(valor.isBoolean() ? vb::Value(valor.toBool() ? 1.0 : 0.0) : valor, QStringLiteral("@"));
    return db::SQLValue(valor);
}

} // namespace

bool CondicionCpte::agrega(const QString& campo, const QString& operador, const vb::Value& valor) {
    static const QStringList operadores{QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                        QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">="),
                                        QStringLiteral("LIKE")};
    const QString op = operador.trimmed().toUpper();
    // The operator is compared trimmed and in capitals, so " like " passes. Empty and Null values
    // are refused too.
    if (!nombreDeCampoCpte(campo) || !operadores.contains(op) || valor.isEmpty() || valor.isNull())
        return false;
    partes_ << campo + QLatin1Char(' ') + op + QLatin1Char(' ') + literalCondicionCpte(valor);
    return true;
}

bool CondicionCpte::agregaEnLista(const QString& campo, const QStringList& valores) {
    if (!nombreDeCampoCpte(campo) || valores.isEmpty())
        return false;
    QStringList literales;
    for (const QString& v : valores)
        literales << db::quoteText(v);
    partes_ << campo + QStringLiteral(" IN (") + literales.join(QStringLiteral(", ")) + QLatin1Char(')');
    return true;
}

QString CondicionCpte::comoAgregado() const {
    // The leading AND is added just when there are conditions, so an empty set leaves the query
    // unchanged.
    return partes_.isEmpty() ? QString() : QStringLiteral(" AND ") + partes_.join(QStringLiteral(" AND "));
}

QString CondicionCpte::comoCondicion() const { return partes_.join(QStringLiteral(" AND ")); }

} // namespace documents
