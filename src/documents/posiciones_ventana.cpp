/*
 * Gives the position picking window its texts and colour and ties its logic to the Accept button;
 * the three toolbar texts follow the button numbers 1 to 3 of Toolbar1_ButtonClick.
 */
#include "documents/posiciones_ventana.h"

#include <QPushButton>

namespace documents {

FrmLoteyPosicion::FrmLoteyPosicion(QWidget* parent)
    : VentanaDeLogica(Aspecto{QStringLiteral("Posiciones"),
                              {QStringLiteral("Llenar las demas celdas con el valor de las seleccionadas"),
                               QStringLiteral("Blanquear las Celdas a partir de la celda seleccionada"),
                               QStringLiteral("Proponer Automaticamente")},
                              QStringLiteral("&Aceptar"), QColor(0xC0, 0xFF, 0xC0)},
                      parent) {
    setObjectName(QStringLiteral("FrmLoteyPosicion"));
    // The logic knows no widgets, so the window supplies the focus move.
    logica_.focoAceptar = [this] { CmdAceptar()->setFocus(); };
}

} // namespace documents
