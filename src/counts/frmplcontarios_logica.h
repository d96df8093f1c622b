#pragma once
// What the count-sheet window decides without a display: which command a
// command-bar tag names, which items and commands a state enables, the
// collector label, the arithmetic of the window's layout on resize, the next
// sheet number and the price-source list (the personalised layout's editing
// and default widths are with the layout, counts/diseno.h). The window (frmplcontarios.h) only applies what these return.
#include "counts/intercambio.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace db {
class DB_Dll;
}

namespace counts {

struct EstadoControles;

// ---- Command bar ---------------------------------------------------------------------

enum class ComandoBarra { Ninguno, Nuevo, Borrar, Grabar, Planilla, Consultar, Reporte, Cerrar, Cancelar };
// The command of a tag, compared without regard to case or surrounding blanks.
ComandoBarra comandoDeTag(const QString& tag);

// The items of the bar that a sheet state switches.
struct ItemsBarra {
    bool nuevo = true, borrar = false, grabar = false, cancelar = false, cerrar = true, reporte = false;
};
ItemsBarra itemsBarraDetalle(bool hayPlanilla);
// While an import writes into the sheet the bar offers nothing that clears,
// deletes or leaves it.
ItemsBarra itemsBarraImportando(ItemsBarra items);

// The window's sheet commands as the sheet's state and a running import
// leave them.
struct ComandosPlanilla {
    bool pestanas = false;       // tabs 1 and 2
    bool filtrar = false;        // "Cargar >>>"
    bool leerStock = false;      // "Leer Stock"
    bool otrosFiltros = false;   // "[F6] Filtros"
    bool reportes = false;       // "Reporte con saldos", "Reporte Ciego"
    bool cerrar = false;         // "Cerrar Planilla"
    bool importar = false;
    bool exportar = false;
    bool consolidado = true;     // "Cierre consolidado"
    bool borrarItem = false;     // the bar's BORRAR
    bool numero = true, fecha = true, deposito = true, obs = true;
};
ComandosPlanilla comandosPlanilla(const EstadoControles& c, bool importacionEnCurso);

// ---- Interfaces tab -------------------------------------------------------------------

// Whether entering the interfaces tab shows the personalised layout: for
// "Personalizada" and "s.o.s" (whose export is the personalised one).
bool esInterfazPersonalizada(Interfaz interfaz);
// lblLector's caption.
QString textoColector(Interfaz interfaz, bool conteo1);

// ---- Layout ----------------------------------------------------------------------------

// What the resize arithmetic reads, in twips: the window's outer size and the
// heights of the controls it subtracts.
struct MedidasVentana {
    int ancho = 0, alto = 0;
    int altoBarra = 855;        // UtilQv1
    int altoFiltros = 1260;     // Frame1
    int altoEstado = 345;       // sbStatusBar
    int altoArchivos = 0;       // MSFlexGrid1 of the archive tab
};

// The sizes and places the resize sets; a value that would come out
// negative is left out, and the window keeps that control as it was.
struct Disposicion {
    std::optional<int> anchoBarra;
    std::optional<int> anchoFiltros, izquierdaFiltros;
    std::optional<int> anchoPestanas, altoPestanas;
    std::optional<int> anchoExt, altoExt;
    std::optional<int> anchoLblExt;
    std::optional<int> anchoGrilla, altoGrilla;
    std::optional<int> anchoTestigo, altoTestigo;
    std::optional<int> anchoLblInfo;
};
// `anchoPestanas`/`altoPestanas` given: the tab control's present size when
// its own step fails (the later steps are measured from what it is).
Disposicion calculaDisposicion(const MedidasVentana& m, int anchoPestanasActual, int altoPestanasActual);

// ---- Reads of the load and the reset ----------------------------------------------------

// The next free sheet number: "1" for an empty header table, else the
// highest number plus one.
QString ProximoNroPlanilla(db::DB_Dll& base);
// dpdLista's items: "Costo", then per sale price list its name, 100 blanks
// and its code.
QStringList LlenarListas(db::DB_Dll& base);
// The code of a dpdLista item ("" for "Costo" or nothing chosen).
QString codigoLista(const QString& item);

// What "[F6] Filtros" parks in txtOtrosFiltros: the load filters' WHERE
// fragment with a line break after every " and " (any case).
QString textoOtrosFiltros(const QString& where);

// ---- Statements -----------------------------------------------------------------------

// CANCELAR: this owner's lock rows removed (not those of another session of
// the owner, when this workstation's `sesion` is given).
QString sqlBorraBloqueos(const QString& dueno, const QString& sesion = QString());
// PLANILLA: the sheet's lines for the query viewer.
QString sqlConsultaPlanilla(const QString& nombreTabla, const QString& codigo15);

} // namespace counts
