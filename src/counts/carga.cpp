#include "counts/carga.h"

namespace counts {

bool CargarArticulos(Planilla&) {
    return false;
}

} // namespace counts
