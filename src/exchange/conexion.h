#pragma once
// The exchange side of the count-sheet window's interfaces tab: which
// collector writer or reader the export and import buttons run, the import
// over the window's sheet (its grid, its store, its stock reading), the
// collector filter built from the load filters, and the shared-depot
// settings. conectaPlanilla() hands all of it to the window's hooks.
#include "counts/intercambio.h"
#include "exchange/formatos.h"
#include "exchange/importacion.h"

#include <optional>

namespace counts {
class Planilla;
}

namespace exchange {

// Fills counts::intercambio(); the program calls it once at start-up (later
// calls do nothing). A tab handler set before it keeps running after the
// exchange's own.
void conectaPlanilla();

// The export button's writer for an interface; nullopt: the personalised
// export ("s.o.s" and "Personalizada").
std::optional<Colector> colectorDeExportacion(counts::Interfaz i);
// The import button's reader for an interface; nullopt: the personalised
// import ("Personalizada").
std::optional<LectorColector> lectorDeImportacion(counts::Interfaz i);
// Whether entering the tab shows the personalised layout frames (every
// choice but the five collectors with a load file).
bool muestraPersonalizada(counts::Interfaz i);

// cmdExportar / cmdImportar.
void ExportaDesdePestana(counts::Planilla& p, counts::PestanaInterfaces& pestana);
counts::FinImportacion ImportaDesdePestana(counts::Planilla& p, counts::PestanaInterfaces& pestana);

// "&Guardar" of the shared depots: only an administrator saves them, and
// each write is checked; the user is told the outcome.
bool GuardaDepositosCompartidos(counts::Planilla& p, counts::PestanaInterfaces& pestana);

} // namespace exchange
