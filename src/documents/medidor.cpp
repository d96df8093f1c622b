/*
 * Measures text in the window's current font, converting pixels to twips; without a window it
 * gives 0.
 */
#include "documents/medidor.h"

#include "platform/controls/units.h"

#include <QFontMetrics>
#include <QWidget>

namespace documents {

int MedidorVentana::TextWidth(const QString& texto) const {
    if (texto.isEmpty() || !ventana_)
        return 0;
    return ctl::toTwips(QFontMetrics(ventana_->font()).horizontalAdvance(texto));
}

} // namespace documents
