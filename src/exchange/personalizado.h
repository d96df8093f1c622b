#pragma once
// The personalised export and import of a count sheet: the branch of the
// window's export and import buttons taken when no collector option applies.
#include "counts/intercambio.h"

namespace counts {
class Planilla;
}

namespace exchange {

void ExportaPersonalizado(counts::Planilla& p, counts::PestanaInterfaces& pestana);
// True when counts were stored.
bool ImportaPersonalizado(counts::Planilla& p, counts::PestanaInterfaces& pestana);

} // namespace exchange
