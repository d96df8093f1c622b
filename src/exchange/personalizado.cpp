#include "exchange/personalizado.h"

namespace exchange {

void ExportaPersonalizado(counts::Planilla&, counts::PestanaInterfaces&) {}

bool ImportaPersonalizado(counts::Planilla&, counts::PestanaInterfaces&) {
    return false;
}

} // namespace exchange
