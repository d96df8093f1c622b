#pragma once
// The WHERE fragment of the load filters window over the article master:
// families, brands (article types), suppliers, rubros and, when the caller
// asks for them, a special list on a column of its choice and articles,
// each box a list of codes separated by commas.
#include <QString>

namespace counts {

struct EntradaFiltros {
    QString familias, marcas, proveedores, rubros, especial, articulos;
    bool filtroEspecial = false;   // the caller shows the special list
    QString especialName;          // the column the special list restricts
    bool filtroArticulos = false;  // the caller shows the articles box
    bool sinComodato = false;      // leave out articles on loan
    bool esAdministrador = false;  // only an administrator's special list is used
};

struct ResultadoFiltros {
    QString where;
    QString familias;              // the families box without blanks
    QString error;                 // the special list refused: why (the fragment leaves it out)
};

// Each list's codes go between apostrophes (their own apostrophes doubled);
// the special list goes as typed, only when an administrator typed it and
// it is one expression (a list of values, no statement separator, comment
// or statement word).
ResultadoFiltros ArmaWhere(const EntradaFiltros& entrada, bool incluyeArticulos);

// Whether a text typed into the special box is one plain list expression.
bool esExpresionSimple(const QString& texto);

inline constexpr char kEspecialSoloAdministrador[] =
    "Sólo un administrador puede usar el filtro especial.";
inline constexpr char kEspecialInvalido[] =
    "El filtro especial debe ser una lista de valores separados por comas.";

} // namespace counts
