/*
 * Turns the object's properties into a file request, shows the open or save dialog through the ui
 * port, and writes the outcome back into the same properties.
 */
#include "platform/companion/dialogoarchivo.h"

#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <QFileInfo>

namespace vexalon2 {

void DialogoArchivo::MuestraAbrir() { muestra(false); }

void DialogoArchivo::MuestraGuardar() { muestra(true); }

void DialogoArchivo::muestra(bool guardar) {
    ui::FileRequest pedido;
    pedido.title = TituloDialogo;
    pedido.filter = FiltroArchivos;
    pedido.filterIndex = IndiceFiltro;
    pedido.folder = CarpetaInicial;
    const QString propuesto = NombreArchivo.trimmed();
    if (!propuesto.isEmpty()) {
        const QFileInfo info(propuesto);
        // A proposed name with a folder overrides CarpetaInicial: "/tmp/a.txt" starts in "/tmp"
        // with "a.txt" proposed.
        if (propuesto.contains(QLatin1Char('/')) || propuesto.contains(QLatin1Char('\\'))) {
            pedido.folder = info.path();
            pedido.fileName = info.fileName();
        } else {
            pedido.fileName = propuesto;
        }
    }
    const QString elegido = guardar ? ui::port().saveFile(pedido) : ui::port().openFile(pedido);
    // Both results are stored before the error is raised, so a caller that traps it finds
    // Cancelado set and the name empty.
    Cancelado = elegido.isEmpty();
    NombreArchivo = elegido;
    if (Cancelado && CancelaConError)
        throw core::VbError(ErrorCancelado, QStringLiteral("Se canceló la selección del archivo."),
                            QStringLiteral("DialogoArchivo"));
}

} // namespace vexalon2
