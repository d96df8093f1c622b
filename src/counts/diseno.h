#pragma once
// The personalised file layout of a sheet, as the setting "PLNV<n>EI" keeps
// it: per field box of the layout its tick and position, the file type
// (delimited or fixed width), the separator options, the other-separator
// tick, the text qualifier, the separator text, and eight column widths.
//
// The stored text reads back exactly as written: a '|' or '%' inside the
// separator or a width is written "%7C" / "%25" (so the width list never
// shifts), and the qualifier index is one character, its digit, or for an
// index outside 0-9 the character that many places after '0'.
#include <QString>

#include <array>
#include <optional>

namespace db {
class DB_Dll;
}

namespace counts {

struct DisenoInterfaz {
    bool guardado = false;             // false: no layout saved, the defaults below
    bool valido = true;                // false: the text ended or broke before its fixed part did
    int alcance = 25;                  // characters of the fixed part read (less than 25 when not valido)
    std::array<bool, 9> campos{};      // ticked
    std::array<QChar, 9> posiciones{}; // position character, '0' for none
    std::array<bool, 2> tipoDatos{};   // 0 delimited, 1 fixed width
    std::array<bool, 3> separadores{}; // tab, semicolon, comma
    bool otroSeparador = false;
    int calificador = 2;
    QString separador;
    // IdDepositoM, IdArticuloM, DescripcionM, IdUnidadM, StockM, Conteo1M,
    // Conteo2M, DiferenciaM: nullopt keeps the box's text.
    std::array<std::optional<QString>, 8> anchos{};
    // UbicacionM: never stored; the window keeps it here with the tab.
    std::optional<QString> anchoUbicacion;

    bool operator==(const DisenoInterfaz&) const = default;
};

// The names of the eight width boxes, in the setting's order.
const std::array<QString, 8>& camposAncho();

// Reads the setting's value (a missing setting reads as one blank: the
// defaults, every box ticked at positions 1 to 9, fixed width, qualifier 2).
DisenoInterfaz LeeDisenoInterfaz(const QString& valor);

// The setting's value of a layout: nine pairs, file type, separator options,
// other-separator tick, qualifier, separator text and the eight widths (a
// width with no text is written empty). LeeDisenoInterfaz gives it back.
QString EscribeDisenoInterfaz(const DisenoInterfaz& d);

// ---- Editing a layout on the interfaces tab -----------------------------------------------

// Ticking (true) gives the box the next position, one more than the other
// ticked boxes; unticking clears every box and position, so the user ticks
// the fields again in the order wanted.
void MarcaCampo(DisenoInterfaz& d, int indice, bool marcado);
// One of the separator options (0 tab, 1 semicolon, 2 comma) chosen: "Otro"
// is unticked and its text emptied.
void EligeSeparador(DisenoInterfaz& d, int opcion);
// "Otro" ticked: no option stays chosen. Unticked: "Tabuladores" is chosen
// again and the other separator's text emptied.
void MarcaOtroSeparador(DisenoInterfaz& d, bool marcado);
// The layout as the window is designed, before any sheet's: no box ticked,
// fixed width, "Tabuladores", no other separator, no qualifier chosen
// (index 2), no separator text, and `anchos` as the widths (none: left
// empty).
// Opening a sheet starts from it, so nothing the tab held for another sheet
// reaches the one opened.
DisenoInterfaz DisenoInicial(const std::optional<std::array<QString, 8>>& anchos);
// The window's reset: no box ticked, no position, the separator and width
// texts emptied (the default widths then go in); file type, separator
// options and qualifier stay as they were.
void LimpiaDiseno(DisenoInterfaz& d);
// What the tab shows once a sheet is opened: its stored layout over what the
// tab held. A sheet with no stored layout gets every box in index order,
// fixed width and no qualifier, keeping the tab's separator and widths; an
// unreadable one leaves the tab as it was; a width the stored text does not
// reach keeps the tab's.
DisenoInterfaz DisenoAlAbrir(const DisenoInterfaz& pestana, const DisenoInterfaz& leido);
// A box's caption with its position: the caption cut before its " |", then
// " |  Posición n" for a box ticked by hand or " | Posición n" for one set
// from a layout; no position, the caption alone.
QString TextoCampoDiseno(const QString& titulo, QChar posicion, bool aMano);

// The width boxes' default texts (IdDepositoM .. DiferenciaM, in the order
// of camposAncho): the defined sizes of the sheet view's columns; nullopt
// when the view gives no row (the boxes then stay as they are).
std::optional<std::array<QString, 8>> AnchosPorDefecto(db::DB_Dll& base);

} // namespace counts
