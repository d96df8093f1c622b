#pragma once
// "Posiciones": the modal window of the position and lot picking of one
// document line, thin over LoteYPosicion (posiciones_dialogo.h).
#include "documents/editor_vista.h"
#include "documents/posiciones_dialogo.h"

namespace documents {

class FrmLoteyPosicion : public VentanaDeLogica<LoteYPosicion> {
    Q_OBJECT
public:
    explicit FrmLoteyPosicion(QWidget* parent = nullptr);

    QString windowName() const override { return QStringLiteral("FrmLoteyPosicion"); }
};

} // namespace documents
