#pragma once
// Codes of the article window: the code of a rubro, brand or unit found by
// its description or numbered anew, and the next free article code.
//
// Both run on the main database object inside the caller's transaction, so
// that a code numbered here is taken together with the row that uses it: a
// second workstation that numbered the same code meets the table's key and
// numbers again.
#include <QString>

#include <functional>
#include <optional>

namespace articles::alta {

// The description without apostrophes, double quotes and commas.
QString limpiaDescripcion(const QString& descripcion);

// The code of the description in the lookup table named by `tabla`
// ("v_ta_rubros", "V_TA_TipoArticulo", "v_ta_unidad", any letter case): the
// stored code of a row with that description (among several, the one
// whose description is the very text, then the lowest code), or a new code
// inserted with it. `valor` is cleaned (limpiaDescripcion) in the caller's
// variable too.
// "v_ta_familias" takes a description of levels split by "\u00ff" and gives
// the last level's code (two digits per level), numbering and inserting each
// missing level; `valor` ends holding the last level's text. "Color" and
// "Talle" find or add a settings row (the description in VALOR, the code,
// right-aligned in 25, in DESCRIPCION); a blank one gives an empty code.
// "Sexo" maps sex and side words to one letter. Any other kind gives an
// empty code and writes nothing.
// Raises a VbError with a Spanish description when no code is left (after
// "z999", or a 100th family under one parent) or the new row is refused;
// nothing is inserted then.
QString ElCodigo(const QString& tabla, QString& valor);

// The description stored for a code of a rubro, brand or unit table
// (compared as the database compares); nothing when no row has the code.
std::optional<QString> descripcionDeCodigo(const QString& tabla, const QString& columna, const QString& codigo);

// The next code of a lookup table by first character: a blank and three
// digits, four digits (1000 on an empty table), then A001 to Z999 and a001
// to z999. Empty when every first character is used up.
QString numeraCodigoTabla(const QString& tabla, const QString& columna);

// The next free numeric article code, right-aligned in 25 characters: the
// greatest right-aligned code plus one (keeping the width of leading
// zeros), or the first gap of the right-aligned codes when that one is
// taken. Empty when no free code can be found. While it moves past taken
// codes, `aviso` is told "Buscando Codigo " and each code it tries.
QString siguienteCodigoArticulo(const std::function<void(const QString&)>& aviso = {});

// Whether an article has this code or barcode (both compared trimmed).
bool articuloConocido(const QString& codigo);

} // namespace articles::alta
