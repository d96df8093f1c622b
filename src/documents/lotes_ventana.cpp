/*
 * Gives the generic window template its texts for the serial and lot entry: title, two button
 * descriptions and accept caption; no entry logic is here, it stays in CargaLotesSeries.
 */
#include "documents/lotes_ventana.h"

namespace documents {

FrmCargaLotesySeries::FrmCargaLotesySeries(QWidget* parent)
    : VentanaDeLogica(Aspecto{QStringLiteral("Numeros de Serie"),
                              {QStringLiteral("Llenar las demas celdas con el valor de las seleccionadas"),
                               QStringLiteral("Blanquear las Celdas a partir de la celda seleccionada")},
                              QStringLiteral("F2 &Aceptar"), QColor()},
                      parent) {
    setObjectName(QStringLiteral("FrmCargaLotesySeries"));
}

} // namespace documents
