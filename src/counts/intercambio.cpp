/*
 * Holds one shared hook set, built empty on first use.
 */
#include "counts/intercambio.h"

namespace counts {

Intercambio& intercambio() {
    static Intercambio hooks;
    return hooks;
}

} // namespace counts
