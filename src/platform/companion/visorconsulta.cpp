/*
 * Fetches the rows while constructing the window, then runs that window, a local object, until it
 * is closed.
 */
#include "platform/companion/visorconsulta.h"

#include "platform/companion/consultas.h"
#include "platform/companion/ventanas.h"

namespace vexalon2 {

void VisorConsulta::MuestraConsulta(const QString& sql, const QString& conexion, const QString& titulo) const {
    VentanaConsulta ventana(titulo, ejecutaConsulta(conexion, sql));
    ui::port().runModal(ventana);
}

} // namespace vexalon2
