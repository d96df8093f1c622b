#pragma once
// "Posiciones": the modal window of the position and lot picking of one
// document line, thin over LoteYPosicion (posiciones_dialogo.h).
#include "documents/editor_vista.h"
#include "documents/posiciones_dialogo.h"

namespace documents {

class FrmLoteyPosicion : public VentanaEditorCeldas {
    Q_OBJECT
public:
    explicit FrmLoteyPosicion(QWidget* parent = nullptr);

    QString windowName() const override { return QStringLiteral("FrmLoteyPosicion"); }

    LoteYPosicion& logica() { return logica_; }
    void CargaDatos();
    void setEtiqueta(const QString& texto);

protected:
    bool aceptar() override { return logica_.CmdAceptar_Click(); }
    void botonBarra(int boton) override { logica_.Toolbar1_ButtonClick(boton); }

private:
    LoteYPosicion logica_;
};

} // namespace documents
