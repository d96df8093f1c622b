#include "documents/lotes_ventana.h"

#include "app/look.h"
#include "platform/companion/globales.h"

#include <QFontMetrics>
#include <QLabel>

namespace documents {

FrmCargaLotesySeries::FrmCargaLotesySeries(QWidget* parent)
    : VentanaEditorCeldas(Aspecto{QStringLiteral("Numeros de Serie"),
                                  {QStringLiteral("Llenar las demas celdas con el valor de las seleccionadas"),
                                   QStringLiteral("Blanquear las Celdas a partir de la celda seleccionada")},
                                  QStringLiteral("F2 &Aceptar"), QColor()},
                          parent) {
    setObjectName(QStringLiteral("FrmCargaLotesySeries"));
    enlaza(logica_.MSFlexGrid1(), logica_.TxtEdit());
    vexalon2::gUtiles().CentraFormulario(this, false);
    app::AsignaIconoFormulario(this);
    logica_.anchoLetras = [this](int letras) {
        return QFontMetrics(font()).horizontalAdvance(QString(letras, QLatin1Char('X'))) * 15;
    };
}

void FrmCargaLotesySeries::CargaDatos() {
    logica_.CargaDatos();
    setWindowTitle(logica_.caption());
    lblArticulo()->setText(logica_.lblArticulo);
}

void FrmCargaLotesySeries::setEtiqueta(const QString& texto) {
    logica_.lblArticulo = texto;
    lblArticulo()->setText(texto);
}

} // namespace documents
