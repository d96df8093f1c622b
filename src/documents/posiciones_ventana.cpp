#include "documents/posiciones_ventana.h"

#include "app/look.h"
#include "platform/companion/globales.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace documents {

FrmLoteyPosicion::FrmLoteyPosicion(QWidget* parent)
    : VentanaEditorCeldas(Aspecto{QStringLiteral("Posiciones"),
                                  {QStringLiteral("Llenar las demas celdas con el valor de las seleccionadas"),
                                   QStringLiteral("Blanquear las Celdas a partir de la celda seleccionada"),
                                   QStringLiteral("Proponer Automaticamente")},
                                  QStringLiteral("&Aceptar"), QColor(0xC0, 0xFF, 0xC0)},
                          parent) {
    setObjectName(QStringLiteral("FrmLoteyPosicion"));
    enlaza(logica_.MSFlexGrid1(), logica_.TxtEdit());
    vexalon2::gUtiles().CentraFormulario(this, false);
    app::AsignaIconoFormulario(this);
    logica_.anchoLetras = [this](int letras) {
        return QFontMetrics(font()).horizontalAdvance(QString(letras, QLatin1Char('X'))) * 15;
    };
    logica_.focoAceptar = [this] { CmdAceptar()->setFocus(); };
}

void FrmLoteyPosicion::CargaDatos() {
    logica_.CargaDatos();
    setWindowTitle(logica_.caption());
    lblArticulo()->setText(logica_.lblArticulo);
}

void FrmLoteyPosicion::setEtiqueta(const QString& texto) {
    logica_.lblArticulo = texto;
    lblArticulo()->setText(texto);
}

} // namespace documents
