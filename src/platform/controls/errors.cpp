/*
 * Turns an error number into its Spanish text and throws both as a core::VbError, so control never
 * returns to the caller and a check that raises needs no return after it.
 */
#include "platform/controls/errors.h"

namespace ctl {

void raiseError(long number, const QString& detail) {
    QString text;
    switch (number) {
    case err::InvalidCall: text = QStringLiteral("Llamada a procedimiento o argumento no válido"); break;
    case err::ArrayElementMissing:
        // Only this text has a place holder: detail "7" gives "El elemento '7' de la matriz...".
        text = QStringLiteral("El elemento '%1' de la matriz de controles no existe").arg(detail);
        break;
    case err::AlreadyLoaded: text = QStringLiteral("El objeto ya está cargado"); break;
    case err::InvalidPropertyValue: text = QStringLiteral("Valor de propiedad no válido"); break;
    case err::InvalidPropertyIndex: text = QStringLiteral("Subíndice de matriz de propiedad no válido"); break;
    case err::TextReadOnly: text = QStringLiteral("La propiedad 'Text' es de sólo lectura"); break;
    case err::CannotRemoveLastRow: text = QStringLiteral("No se puede quitar la última fila no fija"); break;
    case err::IndexOutOfBounds: text = QStringLiteral("Índice fuera de los límites"); break;
    case err::ElementNotFound: text = QStringLiteral("Elemento no encontrado"); break;
    case err::KeyNotUnique: text = QStringLiteral("La clave no es única en la colección"); break;
    // A number without a text of its own carries the detail as its whole message.
    default: text = detail; break;
    }
    throw core::VbError(number, text);
}

} // namespace ctl
