#pragma once
// Closing a sheet with a stock adjustment (the window's "Cerrar Planilla")
// and the consolidated closing ("Cierre consolidado"). The window calls these
// from its buttons and resets or shows the sheet after them; confirmations,
// messages, the adjustment number, the stock posting and the sheet's states
// are handled here, testable without a display.
#include "counts/planilla.h"

namespace counts {

// Closes the sheet open in `p`. True when it was closed (the window then
// resets); false when the user declined or the closing failed, in which case
// the sheet stays open exactly as it was.
bool CerrarPlanilla(Planilla& p);

// Lets the user pick a depot and date among the open sheets and merges them
// into a new consolidation sheet. True when the new sheet was created: its
// number is then in p.IdInventario and the window opens it.
bool CierreConsolidado(Planilla& p);

} // namespace counts
