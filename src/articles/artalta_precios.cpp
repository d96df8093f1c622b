/*
 * Keeps sale price and margin in step: a change of cost or margin gives a new price, a change of
 * price gives a new margin. Field texts are first read as amounts, then the arithmetic goes
 * through helpers that return nothing where an amount would not fit. The result carries just the
 * fields to change, so an empty one leaves the window as it stands.
 */
#include "articles/artalta_precios.h"

#include "app/settings.h"
#include "app/texto.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/core/vberror.h"
#include "platform/vb/locale.h"

#include <cmath>

namespace articles::alta {

namespace {

// A field's amount; a text beyond the amount's range reads as 0, as a
// reading step that fails leaves its value unset.
vb::Currency importeDeCampo(const QString& texto)
{
    try {
        return vexalon2::gUtiles().TextoANumero(texto);
    } catch (const core::VbError&) {
        return {};
    }
}

// A floating-point result back to an amount; nothing when it does not fit.
std::optional<vb::Currency> aImporte(double valor)
{
    // Catches the infinity or NaN that a division by a zero factor gives, before the conversion
    // sees it.
    if (!std::isfinite(valor))
        return std::nullopt;
    try {
        return vb::Currency::fromDouble(valor);
    } catch (const core::VbError&) {
        return std::nullopt;
    }
}

std::optional<vb::Currency> producto(vb::Currency a, vb::Currency b)
{
    try {
        return a * b;
    } catch (const core::VbError&) {
        return std::nullopt;
    }
}

std::optional<vb::Currency> suma(vb::Currency a, vb::Currency b)
{
    try {
        return a + b;
    } catch (const core::VbError&) {
        return std::nullopt;
    }
}

// The amount shown as the window shows prices: the suite's decimals, no
// grouping, in the user's locale.
QString importeEnPantalla(vb::Currency importe)
{
    return app::FmtMoneda(importe.toString(), app::kDecimalesConfigurados, false);
}

} // namespace

ReglasPrecio leeReglasPrecio()
{
    ReglasPrecio r;
    r.maestroConIva =
        app::Cfg(QStringLiteral("MaestroArticuloConIva")).compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
    r.piva = importeDeCampo(app::Cfg(QStringLiteral("PIVA")));
    return r;
}

CambioPrecio RecalculaPrecio(const QString& campo, bool desdeUtilidad, const CamposPrecio& campos,
                             const ReglasPrecio& reglas)
{
    CambioPrecio cambio;
    const vb::Currency costo = importeDeCampo(campos.costo);
    vb::Currency precio = importeDeCampo(campos.precio);
    vb::Currency tasa = importeDeCampo(campos.tasaIva);
    // A rate that reads as zero takes the general one, so a typed 0 does not remove the tax; only
    // `exento` does.
    if (tasa.isZero())
        tasa = reglas.piva;
    const bool conIva = !campos.exento && reglas.maestroConIva;
    const double factorIva = 1.0 + tasa.toDouble() / 100.0;

    const bool desdeCosto = campo.compare(QStringLiteral("Costo"), Qt::CaseInsensitive) == 0;
    const bool desdePrecio = campo.compare(QStringLiteral("Precio"), Qt::CaseInsensitive) == 0;

    // `desdeUtilidad` wins over `campo`, whatever field is named.
    if (desdeUtilidad || desdeCosto) {
        const vb::Currency utilidad = importeDeCampo(campos.utilidad);
        if (utilidad.raw() <= 0)
            return cambio;
        // Margin 30 on cost 200: 6000, then 60, then 260 with the cost added; at a rate of 21 with
        // tax included, 314.60.
        const auto margen = producto(utilidad, costo);
        if (!margen)
            return cambio;
        const auto parte = aImporte(margen->toDouble() / 100.0);
        if (!parte)
            return cambio;
        // An amount beyond the range leaves the price as it was.
        std::optional<vb::Currency> nuevo = suma(*parte, costo);
        if (nuevo && conIva)
            nuevo = aImporte(nuevo->toDouble() * factorIva);
        if (!nuevo)
            return cambio;
        cambio.precio = importeEnPantalla(*nuevo);
        // The amount before rounding to the decimals shown.
        cambio.precioAnterior = *nuevo;
        return cambio;
    }
    if (!desdePrecio)
        return cambio;

    if (conIva) {
        // The margin is measured on the price without tax: 314.60 at 21 gives 260. If the division
        // gives no amount, the price is used as typed.
        if (const auto neto = aImporte(precio.toDouble() / factorIva))
            precio = *neto;
    }
    vb::Currency utilidad;
    // Without a cost there is nothing to divide by and the margin stays 0. Otherwise 100 * 260 /
    // 200 - 100 = 30.
    if (!costo.isZero()) {
        if (const auto cien = producto(vb::Currency::fromInt(100), precio))
            if (const auto m = aImporte(cien->toDouble() / costo.toDouble() - 100.0))
                utilidad = *m;
    }
    // The trip through the screen text rounds the margin to the configured decimals.
    utilidad = importeDeCampo(importeEnPantalla(utilidad));
    // A net price at or below cost shows "0", never a negative margin.
    cambio.utilidad = costo.raw() < precio.raw() ? utilidad.toLocaleString(vb::locale()) : QStringLiteral("0");
    return cambio;
}

} // namespace articles::alta
