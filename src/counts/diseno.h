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

namespace counts {

struct DisenoInterfaz {
    bool guardado = false;             // false: no layout saved, the defaults below
    bool valido = true;                // false: the setting could not be read; nothing to restore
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

} // namespace counts
