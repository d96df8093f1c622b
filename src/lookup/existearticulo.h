#pragma once
// The article finder: turns what a user typed or a device read into one
// article of V_MA_ARTICULOS — its code, main, DUN or alternate barcode, a
// supplier's code, or a scale barcode — after an optional quantity prefix
// ("3*123") or lot prefix ("1520A123").
#include "lookup/balanza.h"
#include "platform/ado/recordset.h"
#include "platform/vb/currency.h"

#include <QString>

#include <functional>

namespace lookup {

// The settings the finder depends on, loaded by the program's start-up.
struct EntornoArticulo {
    QString tipoEAN;        // "TIPOEAN" trimmed: the scale template
    QString decimalesEAN;   // "DECIMALESEAN" trimmed
    QString unidadKG;       // "UNIDADDEMEDIDA_KG" trimmed
    QString uNegocio = QStringLiteral("   1");
    bool asignaLoteIng = false;
    bool asignaLoteIngOP = false;
    bool razonSocialPorUneg = false;
    // The running program is one of the suite's sales programs (never this
    // one): only there is the business-unit test made.
    bool programaDeVentas = false;
};
// The scale template and its decimals ("TIPOEAN" and "DECIMALESEAN"
// trimmed), set where the count sheet loads them.
extern QString gTipoEAN;
extern QString gDecimalesEAN;

// The program installs where the finder reads its settings from; by default
// only gTipoEAN and gDecimalesEAN are filled in.
void instalaEntornoArticulo(std::function<EntornoArticulo()> fuente);

// The finder's statements. `cc` is the code in its stored form; every text
// goes in as an SQL literal with its apostrophes doubled.
enum class SentenciaArticulo {
    CodigoDirecto,      // article code, direct
    BarraDirecta,       // main barcode, direct
    Codigo,             // article code
    Barra,              // main barcode
    BarraDun,           // DUN barcode
    Barra1,
    Barra2,
    Barra3,
    Barra4,             // alternate barcodes
    PrecioProveedor,    // supplier code in a purchase list
    ArticuloDePrecio,   // article of a price row
    CodigoProveedor,    // supplier's code of the article
    CodigoProveedorTal, // supplier's code as typed
};
QString sentenciaArticulo(SentenciaArticulo s, const QString& cc, const QString& idLista = {},
                          const QString& cuentaProveedor = {});

// True when an article was found and accepted. On return `codigo` is the
// article's code (or the reduced text when none was found), `rs` the last
// result. On an error the user leaves from, the result is false and every
// argument is as it came in.
bool ExisteArticulo(QString& codigo, ado::Recordset& rs, bool soloLectura, bool& buscaDirecto, QString& descripcion,
                    const QString& cuentaProveedor, QString& udBase, const QString& idLista, double& cantidad,
                    vb::Currency& importe, QString& nroLote, const QString& tc, qint16& modoMensaje);

} // namespace lookup

namespace lookup {

// Whether the typed account exists in MA_CUENTAS, by its code or its
// optional code (tried first when `porCodigoOpcional`). On success `codigo`
// is the account's code, except when the second try by code found it;
// `porCodigoOpcional` turns True when the optional code found it second.
bool ExisteCuenta(QString& codigo, ado::Recordset& rs, bool soloLectura, bool& porCodigoOpcional);

// The import-dispatch data of a lot: `controladoPor` when the lot's is not
// blank, `idOrigen` when the lot's description is not blank; both left as
// they were otherwise.
void ObtieneDatosDespacho(const QString& nroLote, QString& controladoPor, QString& idOrigen);

} // namespace lookup
