/*
 * Turns a typed or scanned text into one article row, and holds two smaller lookups, for accounts
 * and for the dispatch of a lot. ExisteArticulo strips a quantity and a lot prefix, then opens the
 * statements built by sentenciaArticulo one after another until one has a row, reading the text as
 * a scale barcode in between and as a supplier's code last. ExisteArticulo and ExisteCuenta run
 * their database steps through core::runStep, whose errors go to ManejoErrores, and work on local
 * copies until the end. The settings come from an installed function or, without one, from two
 * globals.
 */
#include "lookup/existearticulo.h"

#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "db/quoting.h"
#include "platform/companion/utiles.h"
#include "platform/core/steps.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

namespace lookup {

namespace {

std::function<EntornoArticulo()>& fuenteEntorno() {
    // A static inside the function is built on first use, so a source can be installed even while
    // other files' globals are still being constructed.
    static std::function<EntornoArticulo()> f;
    return f;
}

// The user left the routine from its error dialog.
struct Abandono {};

} // namespace

QString gTipoEAN;
QString gDecimalesEAN;

// Replaces any earlier source; an empty function brings back the two globals.
void instalaEntornoArticulo(std::function<EntornoArticulo()> fuente) { fuenteEntorno() = std::move(fuente); }

// Only builds text. `idLista` counts just for PrecioProveedor and `cuentaProveedor` just for the
// two supplier code kinds; the others ignore them.
QString sentenciaArticulo(SentenciaArticulo s, const QString& cc, const QString& idLista,
                          const QString& cuentaProveedor) {
    const QString art = QStringLiteral("SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE ");
    // For n = 2 this selects ISNULL(UMCB2,IDUNIDAD) where CODIGOBARRA2 matches: the unit tied to
    // that barcode, or the article's own when it is null. The code is joined after arg(), so a
    // "%1" inside the typed text is not replaced.
    const auto alterna = [&](int n) {
        return QStringLiteral("SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB%1,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS "
                              "WHERE CODIGOBARRA%1 = ")
                   .arg(n) +
               db::quoteText(cc);
    };
    switch (s) {
    case SentenciaArticulo::CodigoDirecto:
        return QStringLiteral("SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE idarticulo =  ") +
               db::quoteText(cc);
    case SentenciaArticulo::BarraDirecta:
        return QStringLiteral("SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE codigobarra =  ") +
               db::quoteText(cc);
    case SentenciaArticulo::Codigo:
        return art + QStringLiteral("IDARTICULO = ") + db::quoteText(cc);
    case SentenciaArticulo::Barra:
        return art + QStringLiteral("codigobarra =  ") + db::quoteText(cc);
    case SentenciaArticulo::BarraDun:
        return QStringLiteral("SELECT *,IDUNIDAD AS UDBASE , ISNULL(UD_TTE,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS "
                              "WHERE CODIGOBARRADUN = ") +
               db::quoteText(cc);
    case SentenciaArticulo::Barra1:
        return alterna(1);
    case SentenciaArticulo::Barra2:
        return alterna(2);
    case SentenciaArticulo::Barra3:
        return alterna(3);
    case SentenciaArticulo::Barra4:
        return alterna(4);
    case SentenciaArticulo::PrecioProveedor:
        // Gives a price row, not an article: there is no description in it, so the caller must go
        // on with ArticuloDePrecio using the IDARTICULO found.
        return QStringLiteral("SELECT IDARTICULO,IDARTICULOPROVEEDOR,idunidad as UdBase FROM V_MA_PRECIOS WHERE "
                              "IDARTICULOPROVEEDOR = ") +
               db::quoteText(cc) + QStringLiteral(" and IDLISTA = ") +
               db::quoteText(vexalon2::Utiles().CompletaCodigo(idLista.trimmed(), 4)) +
               QStringLiteral(" AND TIPOLISTA = 'C'");
    case SentenciaArticulo::ArticuloDePrecio:
        return art + QStringLiteral("idarticulo = ") + db::quoteText(cc);
    // Both kinds build the same text; they differ in the code passed in, which ExisteArticulo pads
    // for the first and only trims for the second.
    case SentenciaArticulo::CodigoProveedor:
    case SentenciaArticulo::CodigoProveedorTal:
        return art + QStringLiteral("CodigoArtProveedor = ") + db::quoteText(cc) +
               QStringLiteral(" and CuentaProveedor = ") + db::quoteText(cuentaProveedor.trimmed());
    }
    return {};
}

// The order of the steps matters: quantity prefix, lot prefix, direct search, full chain with the
// scale reading, supplier's codes, business unit test, unit adjustment. False has three causes: a
// blank code or leaving from an error, which change no argument, and an article not found or
// refused, where the arguments are still written.
bool ExisteArticulo(QString& codigo, ado::Recordset& rs, bool soloLectura, bool& buscaDirecto, QString& descripcion,
                    const QString& cuentaProveedor, QString& udBase, const QString& idLista, double& cantidad,
                    vb::Currency& importe, QString& nroLote, const QString& tc, qint16& modoMensaje) {
    if (codigo.trimmed().isEmpty())
        return false;
    EntornoArticulo entorno;
    if (fuenteEntorno()) {
        // The source is asked on each call, so a changed setting counts from the next search on.
        entorno = fuenteEntorno()();
    } else {
        entorno.tipoEAN = gTipoEAN;
        entorno.decimalesEAN = gDecimalesEAN;
    }
    const vexalon2::Utiles utiles;
    const core::ErrorAnswer respuesta = [](const core::VbError& e) {
        return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("ExisteArticulo"));
    };
    // Every output is worked on in a copy and handed back only at the end,
    // so leaving from the error dialog changes nothing the caller holds.
    LecturaBalanza l;
    l.Codigo = codigo;
    l.Cantidad = cantidad;
    l.Importe = importe;
    bool directo = buscaDirecto;
    QString desc = descripcion;
    QString ud;
    QString lote = nroLote;
    qint16 modo = modoMensaje;
    ado::Recordset trabajo;
    bool encontrado = false;

    // Turns a step the user left into an exception, so that nested searches all end in the one
    // catch below instead of passing a third result upwards.
    const auto paso = [&](const core::Step& s) {
        if (!core::runStep(s, respuesta))
            throw Abandono{};
    };
    // State is tested first because a closed recordset cannot be asked for Bof.
    const auto tieneFila = [&] { return trabajo.State() != 0 && !trabajo.Bof(); };
    // Opens one statement; true when it has a row.
    const auto abre = [&](SentenciaArticulo k) {
        bool fila = false;
        paso([&] {
            // Codes are compared in their stored width of 25, and the padding is done anew for
            // each statement because l.Codigo changes between tries. Only CodigoProveedorTal goes
            // in trimmed.
            QString sql = sentenciaArticulo(k, k == SentenciaArticulo::CodigoProveedorTal
                                                   ? l.Codigo.trimmed()
                                                   : utiles.CompletaCodigo(l.Codigo, 25),
                                            idLista, cuentaProveedor);
            db::gBaseDatos().AbrirRecordset(sql, trabajo, nullptr, soloLectura ? 0 : 2, soloLectura ? 1 : 3, -1, true);
            // A statement the database object could not open leaves the
            // recordset closed: reading it is the error reported here.
            fila = !trabajo.Bof();
            // Each kind of statement names the base unit UDBASE, so this read works whichever one
            // found the row.
            if (fila)
                ud = utiles.ValorCampo(trabajo.Fields(QStringLiteral("UdBase")).Value()).text();
        });
        return fila;
    };

    try {
        ud.clear();
        // Counted before the prefixes come off: "123" loses the direct search, "3*123" with its
        // five characters keeps it. The caller's buscaDirecto also comes back false.
        if (l.Codigo.size() <= 3)
            directo = false;

        // "12*7790" has its asterisk at 2, so the quantity is 12 and the code "7790". When the
        // part before the asterisk gives 0, the text stays whole.
        if (l.Codigo.contains(u'*') && l.Codigo.size() >= 3) {
            const qsizetype p = l.Codigo.indexOf(u'*');
            l.Cantidad = utiles.TextoANumero(l.Codigo.left(p)).toDouble();
            if (l.Cantidad != 0) {
                l.Codigo = l.Codigo.mid(p + 1).trimmed();
                // A typed quantity rules out the scale template: with escala off, conPlantilla
                // below is false.
                l.escala = false;
            }
        }

        // Runs after the quantity is cut, so "2*1520A123" gives quantity 2, lot "1520" and code
        // "123". Both sides of the first A must be numbers, which leaves a code like "CAJA15"
        // alone. A leading A, as in "A123", empties the lot and keeps "123".
        if (entorno.asignaLoteIng || entorno.asignaLoteIngOP) {
            const qsizetype p = l.Codigo.indexOf(u'A', 0, Qt::CaseInsensitive);
            if (l.Codigo.size() >= 3 && p >= 0) {
                const QString antes = l.Codigo.left(p);
                const QString despues = l.Codigo.mid(p + 1);
                if (esNumero(antes)) {
                    if (esNumero(despues)) {
                        lote = antes.trimmed();
                        l.Codigo = despues.trimmed();
                    }
                } else if (p == 0 && esNumero(despues)) {
                    lote.clear();
                    l.Codigo = despues.trimmed();
                }
            }
        }

        if (directo) {
            // The second statement runs only when the first has no row, so an article code wins
            // over another article's barcode.
            encontrado = abre(SentenciaArticulo::CodigoDirecto) || abre(SentenciaArticulo::BarraDirecta);
            if (encontrado)
                l.escala = false;
        }

        if (!encontrado) {
            using S = SentenciaArticulo;
            // The order decides which article wins when a text is the code of one and a barcode of
            // another. After a failed direct search the barcodes go first and the code last;
            // otherwise the code goes first.
            const std::vector<S> cadena =
                directo ? std::vector<S>{S::Barra, S::BarraDun, S::Barra1, S::Barra2, S::Barra3, S::Barra4, S::Codigo}
                        : std::vector<S>{S::Codigo, S::Barra, S::BarraDun, S::Barra1, S::Barra2, S::Barra3, S::Barra4};
            const auto buscaEnCadena = [&] {
                // Stops at the first row, which leaves `trabajo` on it; a further opening would
                // replace it.
                for (S s : cadena)
                    if (abre(s))
                        return true;
                return false;
            };
            // A text that an article has as its code or one of its barcodes
            // is that article, whatever its shape: a 12-digit product
            // barcode cut by the scale template would name another article
            // and take a weight for its quantity. Only a text no article has
            // is read as a scale barcode, trimmed (a code may come in its
            // stored form, padded to 25).
            const QString tal = l.Codigo;
            const bool conPlantilla = l.escala && !entorno.tipoEAN.trimmed().isEmpty();
            if (conPlantilla) {
                encontrado = buscaEnCadena();
                if (encontrado)
                    l.escala = false;
                else
                    l.Codigo = l.Codigo.trimmed();
            }
            if (!encontrado) {
                // The decoder changes `l` in place, and a false result is treated like a step the
                // user left.
                if (!decodificaBalanza(l, entorno.tipoEAN, entorno.decimalesEAN, respuesta))
                    throw Abandono{};
                // Without a template the chain has not run yet, so it runs now. With one, it runs
                // again only if the decoder changed the code; otherwise the same seven statements
                // would fail a second time.
                if (!conPlantilla || l.Codigo != tal.trimmed())
                    encontrado = buscaEnCadena();
                else
                    l.Codigo = tal;   // not cut: already looked up as it stands
            }
            if (!encontrado && !cuentaProveedor.trimmed().isEmpty()) {
                bool fila = false;
                if (!idLista.trimmed().isEmpty()) {
                    if (abre(S::PrecioProveedor)) {
                        paso([&] {
                            // Must be read before the next opening, which reuses `trabajo` and
                            // searches by this very code.
                            l.Codigo = utiles.ValorCampo(trabajo.Fields(QStringLiteral("IdArticulo")).Value()).text();
                        });
                        fila = abre(S::ArticuloDePrecio);
                    } else {
                        fila = abre(S::CodigoProveedor);
                    }
                } else {
                    fila = abre(S::CodigoProveedor);
                }
                // A last try for codes with a dot, compared as typed instead of padded to 25.
                if (!fila && l.Codigo.contains(u'.'))
                    fila = abre(S::CodigoProveedorTal);
                encontrado = fila;
            }
        }

        // Whatever matched, a barcode or a supplier's code, l.Codigo is from here on the article's
        // own code as stored.
        if (encontrado)
            paso([&] { l.Codigo = utiles.ValorCampo(trabajo.Fields(QStringLiteral("IdArticulo")).Value()).text(); });
        paso([&] {
            if (tieneFila())
                desc = utiles.ValorCampo(trabajo.Fields(QStringLiteral("Descripcion")).Value()).text();
        });

        const auto exento = [&] {
            for (const char* t : {"FP", "NCFP", "NP"})
                if (tc.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        // The row must exist before idTipo can be read, and the three document types above skip
        // the test.
        if (entorno.programaDeVentas && entorno.razonSocialPorUneg && encontrado && !exento()) {
            paso([&] {
                const QString tipo = utiles.ValorCampo(trabajo.Fields(QStringLiteral("idTipo")).Value()).text();
                // Case is ignored but blanks are not, so uNegocio must have the same padding as
                // idTipo, as in its default "   1".
                if (tipo.compare(entorno.uNegocio, Qt::CaseInsensitive) == 0)
                    return;
                // Mode 0 tells the user and refuses the article. Mode 1 accepts it without a
                // message and becomes 2, which tells the caller of the mismatch. Other values
                // accept it and stay as they are.
                if (modo == 0) {
                    ui::msgBox(QStringLiteral("Este articulo pertenece a una unidad de negocio distinta a la "
                                              "seleccionada"),
                               ui::Buttons::OK, ui::Icon::None, ui::appTitle());
                    encontrado = false;
                } else if (modo == 1) {
                    modo = 2;
                }
            });
        }

        ajustaUnidadBalanza(l, entorno.tipoEAN, ud, entorno.unidadKG);
    } catch (const Abandono&) {
        return false;
    }

    // Past the last step that can be left, so the arguments change together or not at all.
    codigo = l.Codigo;
    cantidad = l.Cantidad;
    importe = l.Importe;
    buscaDirecto = directo;
    descripcion = desc;
    udBase = ud;
    nroLote = lote;
    modoMensaje = modo;
    rs = trabajo;
    return encontrado;
}

} // namespace lookup

namespace lookup {

// Tries one column and, without a row, the other one. The text is compared as given, neither
// trimmed nor padded as article codes are, and a blank one is searched like any other.
bool ExisteCuenta(QString& codigo, ado::Recordset& rs, bool soloLectura, bool& porCodigoOpcional) {
    const vexalon2::Utiles utiles;
    const core::ErrorAnswer respuesta = [](const core::VbError& e) {
        return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("ExisteCuenta"));
    };
    ado::Recordset trabajo;
    // Gives two answers: the return value says whether the step was completed, `fila` whether
    // there is a row. Only the first being false ends the routine early.
    const auto abre = [&](bool opcional, bool& fila) {
        return core::runStep(
            [&] {
                QString sql = QStringLiteral("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE ") +
                              (opcional ? QStringLiteral("CodigoOpcional") : QStringLiteral("Codigo")) +
                              QStringLiteral(" =  ") + db::quoteText(codigo);
                db::gBaseDatos().AbrirRecordset(sql, trabajo, nullptr, soloLectura ? 0 : 2, soloLectura ? 1 : 3, -1,
                                                true);
                fila = !trabajo.Bof();
            },
            respuesta);
    };
    const auto codigoDeFila = [&] {
        return utiles.ValorCampo(trabajo.Fields(QStringLiteral("Codigo")).Value()).text();
    };
    bool fila = false;
    bool resultado = false;
    // Kept aside so that leaving from an error while the code is read changes nothing the caller
    // holds.
    QString nuevoCodigo = codigo;
    bool nuevoOpcional = porCodigoOpcional;
    if (!abre(porCodigoOpcional, fila))
        return false;
    if (fila) {
        resultado = true;
        if (!core::runStep([&] { nuevoCodigo = codigoDeFila(); }, respuesta))
            return false;
    } else {
        if (!abre(!porCodigoOpcional, fila))
            return false;
        if (fila) {
            resultado = true;
            // True when the second try went by CodigoOpcional: the typed text is then not the
            // account's code, which has to come from the row. In the opposite case the text
            // matched Codigo itself and stays as typed.
            if (!porCodigoOpcional) {
                nuevoOpcional = true;
                if (!core::runStep([&] { nuevoCodigo = codigoDeFila(); }, respuesta))
                    return false;
            }
        }
    }
    // Also reached when no account was found: `codigo` and the flag then keep their values, while
    // `rs` becomes the empty result.
    codigo = nuevoCodigo;
    porCodigoOpcional = nuevoOpcional;
    rs = trabajo;
    return resultado;
}

void ObtieneDatosDespacho(const QString& nroLote, QString& controladoPor, QString& idOrigen) {
    const vexalon2::Utiles utiles;
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    // The literal ends in one blank, '1520 ' for lot "1520". SQL Server's = ignores trailing
    // blanks, so it still matches the trimmed column.
    QString sql = QStringLiteral(" select * from stk_despachos where ltrim(rtrim(NroLote)) = ") +
                  db::quoteText(nroLote.trimmed() + u' ');
    base.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
    // Only the first row counts when several carry the same lot, and the statement sets no order
    // among them.
    if (!rs.Bof()) {
        const QString controlado = utiles.ValorCampo(rs.Fields(QStringLiteral("ControladoPor")).Value()).text().trimmed();
        if (!controlado.isEmpty())
            controladoPor = controlado;
        // The description is only the test; the value taken is IdOrigen, which may itself be blank
        // and then empties idOrigen.
        if (!utiles.ValorCampo(rs.Fields(QStringLiteral("Descripcion")).Value()).text().trimmed().isEmpty())
            idOrigen = utiles.ValorCampo(rs.Fields(QStringLiteral("IdOrigen")).Value()).text().trimmed();
    }
    base.CierraRecordset(rs);
}

} // namespace lookup
