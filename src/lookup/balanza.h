#pragma once
// Weighed-article (scale) barcodes and the EAN/UPC check digit.
//
// Scales print 12- or 13-digit in-store barcodes that carry a short article
// code with a price, a weight or a quantity. The setting "TIPOEAN" names the
// layout the site's scales print (eighteen are known), "DECIMALESEAN" the
// decimals of the price and quantity fields (0 to 4).
#include "platform/core/steps.h"
#include "platform/vb/currency.h"

#include <QString>

#include <optional>

namespace lookup {

// What the article finder and the scale step share during one search.
struct LecturaBalanza {
    QString Codigo;
    double Cantidad = 0;
    vb::Currency Importe;
    bool escala = true;   // still taken for a scale barcode
    int signo = 1;
};

// 10^DECIMALESEAN for 0 to 4 (leading number; blank or no number is 0);
// nothing for any other value.
std::optional<double> divisorEAN(const QString& decimalesEAN);

// Whether the whole text reads as a number (the finder's numeric test).
bool esNumero(const QString& texto);

// Recognises a scale barcode and cuts it by the template `tipoEAN` (case
// ignored). A template that needs the divisor when DECIMALESEAN gives none
// reports the configuration error once per process (see
// avisoDecimalesEANMostrado) and leaves that value as it was. A code part
// that must be a whole number and is not raises core::VbError 13 through
// `onError` (4 runs the conversion again, 5 skips it); false when the
// search must be left.
bool decodificaBalanza(LecturaBalanza& l, const QString& tipoEAN, const QString& decimalesEAN,
                       const core::ErrorAnswer& onError);

// The quantity of three weight templates when the article found is not kept
// in the unit of weight `unidadKG`.
void ajustaUnidadBalanza(LecturaBalanza& l, const QString& tipoEAN, const QString& udBase, const QString& unidadKG);

// The configuration message for a DECIMALESEAN out of range is shown once;
// tests put the mark back.
void reiniciaAvisoDecimalesEAN();

// GS1 modulo-10 check digit of a code of 8, 12 or 13 characters ("" for any
// other length; characters that are not digits count as 0).
QString DigitoVerificador(const QString& codigo);

} // namespace lookup
