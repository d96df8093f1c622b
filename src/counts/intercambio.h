#pragma once
// What the count-sheet window asks of the collector and personalised-file
// exchange. That code lives in a later folder (it builds on the sheet), so
// the window reaches it only through these hooks, which the exchange sets
// at start-up (exchange::conectaPlanilla); unset hooks leave the buttons
// doing nothing.
#include <QString>

#include <functional>

class QWidget;

namespace counts {

class Planilla;
struct DisenoInterfaz;

enum class Interfaz { Symbol, PSion, Unitech, UnitechBasico, General, Sos, Personalizada };

// The interfaces tab as the exchange reads it (the window keeps it in step
// with its controls; Planilla's optPersonalizada, optConteo1 and
// txtDepComp1/2 follow the same controls).
struct PestanaInterfaces {
    Interfaz interfaz = Interfaz::Symbol;
    bool conteo1 = true;     // "Conteo 1" / "Conteo 2"
    QString txtWhere;        // article filter of the collector exports
    QString motivo;          // TxtMotivo
    QString lista;           // dpdLista: the price source of the exports ("Costo", a sale
                             // list's code, or "" when none is chosen)
};

// What an import leaves for the import button to do.
enum class FinImportacion {
    SinConteos,      // cancelled, refused or failed: the header is stored as it stands
    ConConteos,      // counts stored: the header is stored and the sheet shown again
    SinEncabezado,   // the personalised layout was refused, the user answered No, the
                     // sheet no longer takes counts (shown read-only by then), or
                     // something beside the import undid it (another workstation
                     // holding the sheet, the command time, the link lost): nothing
                     // more is stored
};

struct Intercambio {
    // cmdExportar / cmdImportar.
    std::function<void(Planilla&, PestanaInterfaces&)> exportar;
    std::function<FinImportacion(Planilla&, PestanaInterfaces&)> importar;
    // True while an import runs: every command that changes the sheet is
    // disabled and refused meanwhile.
    std::function<bool()> importacionEnCurso;
    // SSTab1's click with the tab now shown (loads the tab's lists).
    std::function<void(Planilla&, PestanaInterfaces&, int tab)> cambioPestana;
    // "Aplicar Filtros": turns the load-filter dialog's WHERE text into the
    // export filter (txtWhere).
    std::function<void(Planilla&, PestanaInterfaces&, const QString& whereDialogo)> aplicaFiltros;
    // "&Guardar" of the shared depots: true when the settings were saved
    // (the user has been told either way).
    std::function<bool(Planilla&, PestanaInterfaces&)> guardaDepositos;
    // "<<< Guardar Configuración >>>": checks the personalised layout and
    // saves it as the sheet's; true when saved (the user has been told
    // either way). On success the sheet keeps it as its layout.
    std::function<bool(Planilla&, const DisenoInterfaz&)> grabaDiseno;
    // The window hands over how to show one of its tabs (0 the grid, 1 the
    // interfaces tab) when it is built, and an empty function when it goes.
    std::function<void(std::function<void(int tab)>)> registraVentana;
    // Builds the import archive tab (tab 2) inside `parent`.
    std::function<QWidget*(QWidget* parent, Planilla&)> creaPestanaTestigos;
};

// The process's hooks.
Intercambio& intercambio();

} // namespace counts
