#pragma once
// The personalised file layout of a count sheet as the interfaces tab works
// on it: its nine fields, the ticking rule that numbers them, the separator
// and qualifier a file uses, the check made before the layout is saved or
// used, its save under "PLNV<sheet>EI", and the default widths taken from
// the sheet view. The layout itself is counts::DisenoInterfaz (the window
// keeps Planilla::diseno in step with the tab's controls).
#include "counts/diseno.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace counts {
class Planilla;
}

namespace exchange {

// What the personalised commands ask of the window beyond the sheet: to
// show a tab of SSTab1 (0 the grid, 1 the interfaces tab). Unset, nothing
// is switched.
struct VentanaPersonalizada {
    std::function<void(int tab)> muestraPestana;
};
VentanaPersonalizada& ventanaPersonalizada();

// A message box titled "Aviso al Usuario", the title of the tab's messages.
void avisoUsuario(const QString& texto, bool critico = false);

struct CampoDiseno {
    QString titulo;       // the box's caption
    QString columna;      // the view column the export selects (the box's Tag)
    int codigo;           // the field code the import reads (the box's DataField)
    QString campoAncho;   // the width box's DataField
};
// Depósito, Artículo, Descripción, Unidad de Medida, Stock, Conteo 1,
// Conteo 2, Diferencia, Ubicación.
const std::array<CampoDiseno, 9>& camposDiseno();
namespace campo {
inline constexpr int Deposito = 0, Articulo = 1, Conteo1 = 5, Conteo2 = 6, Ubicacion = 8;
}

// Ticking and unticking a field box, as the window's tab does it.
using counts::MarcaCampo;

// The boxes that take part in a file, in file order: positions 1 to 8 (a
// box at position 9, or without one, takes no part; of two boxes at one
// position the later box stands).
std::vector<int> camposEnArchivo(const counts::DisenoInterfaz& d);

bool esDelimitado(const counts::DisenoInterfaz& d);
// "Otro": its text; else tab, ";" or "," by the chosen option; "" when none.
QString separadorDe(const counts::DisenoInterfaz& d);
// "'", "''" or "" by the qualifier's index (any other index: "").
QString calificadorDe(const counts::DisenoInterfaz& d);
// The width box's text of a box: the layout's, else the default width
// (nullopt when neither has one; Ubicación has no default).
std::optional<QString> anchoDe(const counts::DisenoInterfaz& d, int indice,
                               const std::optional<std::array<QString, 8>>& defecto);

// True when the layout can be used. Otherwise the user is told why and the
// result is false: Artículo not ticked, no count ticked, a delimited file
// with an empty separator or one equal to the decimal mark, a qualifier
// index the stored text cannot carry.
bool ValidaCfgInterfaz(const counts::DisenoInterfaz& d);

// "PLNV<sheet>EI".
QString claveDiseno(qint64 planilla);

// "<<< Guardar Configuración >>>": checks the layout and stores it as the
// sheet's setting. On success the user is told, the sheet keeps it as its
// layout and leaves new-sheet mode (ModoAlta off, ModoModificacion on: the
// personalised export and import then accept it), and the window shows
// tab 0. The row is written through the sheet's write gate, in one unit with
// its check: a sheet that may not be written here (deleted, closed or merged,
// held by another workstation, or a new number another stored meanwhile) is
// refused with one message and gets no row. A write the database refused is
// reported and changes nothing.
bool GrabaCfgInterfaz(counts::Planilla& p, const counts::DisenoInterfaz& d);

// The sheet's stored layout (the defaults when none was saved).
counts::DisenoInterfaz LeeCfgInterfaz(qint64 planilla);

// The default widths of IdDepositoM … DiferenciaM from the sheet view
// (the window's reset fills the width boxes with the same).
using counts::AnchosPorDefecto;

} // namespace exchange
