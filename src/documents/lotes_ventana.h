#pragma once
// "Numeros de Serie": the modal window of the serial, lot and size entry of
// one document line, thin over CargaLotesSeries (lotes_series.h).
#include "documents/editor_vista.h"
#include "documents/lotes_series.h"

namespace documents {

class FrmCargaLotesySeries : public VentanaEditorCeldas {
    Q_OBJECT
public:
    explicit FrmCargaLotesySeries(QWidget* parent = nullptr);

    QString windowName() const override { return QStringLiteral("FrmCargaLotesySeries"); }

    CargaLotesSeries& logica() { return logica_; }
    // Lays out and fills the window from the logic's public variables.
    void CargaDatos();
    // The article label, in place of what CargaDatos put there.
    void setEtiqueta(const QString& texto);

protected:
    bool aceptar() override { return logica_.CmdAceptar_Click(); }
    void botonBarra(int boton) override { logica_.Toolbar1_ButtonClick(boton); }

private:
    CargaLotesSeries logica_;
};

} // namespace documents
