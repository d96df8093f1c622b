#pragma once
// The article window's price arithmetic: the sale price from cost and
// margin, or the margin from sale price and cost, with VAT added to a
// computed price and stripped from a typed one where the window's prices
// include VAT. Amounts are four-decimal fixed-point numbers; each
// floating-point intermediate result is rounded back to four decimals,
// halves to the even digit.
#include "platform/vb/currency.h"

#include <QString>

#include <optional>

namespace articles::alta {

// The window's fields as typed (read with TextoANumero; empty counts as 0).
struct CamposPrecio {
    QString costo;      // "Costo"
    QString precio;     // "Precio"
    QString tasaIva;    // "TasaIVA"
    QString utilidad;   // "Utl_P1"
    bool exento = false;
};

struct ReglasPrecio {
    bool maestroConIva = false;   // setting "MaestroArticuloConIva" is "SI"
    vb::Currency piva;            // setting "PIVA": the rate when the field gives 0
};
// The two settings as stored now.
ReglasPrecio leeReglasPrecio();

// What a recalculation changes; an empty member is left as it was.
struct CambioPrecio {
    std::optional<QString> precio;                // the price field's new text
    std::optional<vb::Currency> precioAnterior;   // the price last computed
    std::optional<QString> utilidad;              // the margin field's new text
};

// `campo` is the data field that changed ("Utl_P1", "Costo" or "Precio",
// case ignored); `desdeUtilidad` is true when the margin was validated.
// Never raises: a step that cannot be computed (no cost, overflow) leaves
// its value out.
CambioPrecio RecalculaPrecio(const QString& campo, bool desdeUtilidad, const CamposPrecio& campos,
                             const ReglasPrecio& reglas);

} // namespace articles::alta
