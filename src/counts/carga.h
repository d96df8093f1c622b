#pragma once
// Loading the depot's articles into a sheet ("Cargar >>>") and composing the
// extra load filter ("[F6] Filtros"). The window calls these from its
// buttons; everything else (lock, header save, the set-based insert of the
// articles the sheet lacks, stock by range, grid reload, messages, progress
// and cancel) happens here, testable without a display.
#include "counts/planilla.h"

namespace counts {

// "Cargar >>>". Returns true when the sheet was loaded (or, without any
// filter, only locked, saved and reloaded); false when it stopped (the user
// has been told why: another holder of the lock, a refused statement, a
// filter that cannot be built, a cancel). A stop leaves nothing half written.
bool CargarArticulos(Planilla& p);

} // namespace counts
