#pragma once
// One call of a line's quantity dialog (serials and lots, positions): its
// logic filled, the window loaded with the article as its label, shown
// modally and read back. An error goes to the error dialog under the
// driver's routine name: 4 runs the failing step again, 5 goes on, any other
// answer leaves.
#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"

#include <QString>

namespace documents {

inline core::ErrorAnswer dialogoDeLinea(const QString& rutina) {
    return [rutina](const core::VbError& e) {
        return db::gBaseDatos().TratamientoErrores(e, db::EstiloErrorPorDefecto, rutina);
    };
}

// True when every step ran; the caller writes its outputs only then.
template <typename Ventana>
bool pideEnDialogo(Ventana& ventana, const QString& etiqueta, const core::Step& llena, const core::Step& lee,
                   const QString& rutina) {
    return core::runSteps(
               {
                   llena,
                   [&] {
                       ventana.CargaDatos();
                       ventana.setEtiqueta(etiqueta);
                   },
                   [&] { ui::port().runModal(ventana); },
                   lee,
               },
               dialogoDeLinea(rutina))
           == core::StepsOutcome::Completed;
}

} // namespace documents
