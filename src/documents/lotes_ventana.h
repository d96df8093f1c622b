#pragma once
// "Numeros de Serie": the modal window of the serial, lot and size entry of
// one document line, thin over CargaLotesSeries (lotes_series.h).
#include "documents/editor_vista.h"
#include "documents/lotes_series.h"

namespace documents {

class FrmCargaLotesySeries : public VentanaDeLogica<CargaLotesSeries> {
    Q_OBJECT
public:
    explicit FrmCargaLotesySeries(QWidget* parent = nullptr);

    QString windowName() const override { return QStringLiteral("FrmCargaLotesySeries"); }
};

} // namespace documents
