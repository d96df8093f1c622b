#include "counts/cierre.h"

namespace counts {

bool CerrarPlanilla(Planilla&) {
    return false;
}

bool CierreConsolidado(Planilla&) {
    return false;
}

} // namespace counts
