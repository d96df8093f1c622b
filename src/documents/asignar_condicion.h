#pragma once
// Extra conditions that a document window adds to the queries of the
// document loader and the document picker. They are built here from typed
// values, never taken as SQL text: a field name must be a plain identifier,
// the operator one of a short list, and every value reaches SQL through
// SQLValue (texts quoted with their apostrophes doubled, numbers written
// with a point).
#include "platform/vb/value.h"

#include <QString>
#include <QStringList>

namespace documents {

class CondicionCpte {
public:
    // Adds "<campo> <operador> <valor>". False, and nothing added, when the
    // field is no plain name (letters, digits and "_", not starting with a
    // digit) or the operator is not one of =, <>, <, <=, >, >=, LIKE.
    bool agrega(const QString& campo, const QString& operador, const vb::Value& valor);
    // Adds "<campo> IN (v1, v2, ...)" of texts; false for a bad name or an
    // empty list.
    bool agregaEnLista(const QString& campo, const QStringList& valores);

    bool vacia() const { return partes_.isEmpty(); }
    // " AND a = 'x' AND b > 3", to follow a WHERE clause ("" when empty).
    QString comoAgregado() const;
    // "a = 'x' AND b > 3", a condition of its own ("" when empty).
    QString comoCondicion() const;

private:
    QStringList partes_;
};

} // namespace documents
